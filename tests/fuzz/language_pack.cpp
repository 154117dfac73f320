// SPDX-License-Identifier: GPL-2.0-or-later
// A language pack file: its header lines, then English texts and their
// translations; looked up as the program's texts are.
#include "FuzzInput.h"
#include "app/LanguagePack.h"

using namespace tallux;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = (fuzz::silenceLogs(), true);
    (void)silenced;
    LanguagePack pack;
    if (parseLanguagePack(fuzz::bytesOf(data, size), pack) != kLanguagePackLoaded)
        return 0;
    for (const char* english : {"Call", "Hang up", "Do you want to update now?", ""})
        (void)pack.find(QString::fromLatin1(english));
    return 0;
}
