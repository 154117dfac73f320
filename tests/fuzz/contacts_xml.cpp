// SPDX-License-Identifier: GPL-2.0-or-later
// The program's own "Contacts.xml", as another copy of it or a hand edit may
// have left it.
#include "FuzzInput.h"
#include "data/ContactsFile.h"

using namespace tallux;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = (fuzz::silenceLogs(), true);
    (void)silenced;
    const ContactsFileContent content = parseContactsXml(fuzz::bytesOf(data, size));
    if (content.status != ContactsFileContent::Read && !content.contacts.empty())
        std::abort();
    // What was read can be written again.
    std::vector<const Contact*> contacts;
    for (const Contact& contact : content.contacts)
        contacts.push_back(&contact);
    (void)contactsXml(contacts);
    return 0;
}
