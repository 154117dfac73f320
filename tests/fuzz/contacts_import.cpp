// SPDX-License-Identifier: GPL-2.0-or-later
// A contacts file the user imports: CSV with its column titles, or XML of the
// contact list's export format. The first byte picks the reader.
#include "FuzzInput.h"
#include "data/ContactsExchange.h"
#include "data/ContactsXmlImport.h"

using namespace tallux;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = (fuzz::silenceLogs(), true);
    (void)silenced;
    static fuzz::ScratchFile scratch("contacts.import");
    if (size == 0)
        return 0;
    const QString& path = scratch.write(fuzz::bytesOf(data + 1, size - 1));
    if (data[0] & 1)
        (void)readContactsXml(path);
    else
        (void)readContactsCsv(path, (data[0] & 2) != 0);
    return 0;
}
