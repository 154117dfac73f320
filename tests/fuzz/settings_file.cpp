// SPDX-License-Identifier: GPL-2.0-or-later
// The settings file as the program finds it on disk: UTF-16LE with its mark,
// or legacy 8-bit text, read into the document, the [Settings] keys and the
// first accounts (their passwords deciphered).
#include "FuzzInput.h"
#include "app/AccountRecord.h"
#include "app/LegacyText.h"
#include "app/ProfileFile.h"
#include "app/SettingsStore.h"

using namespace tallux;

namespace {

// Code pages the 8-bit conversion meets: single-byte, multi-byte, and one
// iconv does not know (read as Latin-1).
constexpr const char* kCodePages[] = {kLegacyCodePage, "CP1251", "CP932",
                                      "CP936",         "UTF-8",  "no-such-code-page"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = (fuzz::silenceLogs(), true);
    (void)silenced;
    static fuzz::ScratchFile file("tallux.ini");
    const QByteArray bytes = fuzz::bytesOf(data, size);

    const ProfileFile doc = ProfileFile::fromBytes(bytes);
    for (const QString& section : doc.sections()) {
        for (const QString& key : doc.keys(section))
            (void)doc.read(section, key);
    }
    (void)doc.text();

    if (!bytes.isEmpty()) {
        const char* codePage = kCodePages[std::uint8_t(bytes[0]) % std::size(kCodePages)];
        (void)decodeCodePage(QByteArrayView(bytes).sliced(1), codePage);
    }

    SettingsStore store;
    store.readSettings(file.write(bytes));
    for (int number : {kLegacyAccount, 0, 1, 2}) {
        AccountRecord account;
        // Reading an account may store its password enciphered again.
        store.loadAccount(number, account, file.path());
    }
    return 0;
}
