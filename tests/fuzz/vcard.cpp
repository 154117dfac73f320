// SPDX-License-Identifier: GPL-2.0-or-later
// A vCard file the user imports, read from its bytes; what was read is then
// written as a card file again, so that the writer's escaping and folding
// meet every text the reader can make.
#include "FuzzInput.h"
#include "data/VCardReader.h"
#include "data/VCardWriter.h"

#include <vector>

using namespace tallux;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = (fuzz::silenceLogs(), true);
    (void)silenced;
    const ContactsCsv read = parseContactsVCard(fuzz::bytesOf(data, size));
    std::vector<const Contact*> contacts;
    for (const ContactWithFields& record : read.records)
        contacts.push_back(&record);
    (void)contactsVCard(contacts);
    return 0;
}
