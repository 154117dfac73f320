// SPDX-License-Identifier: GPL-2.0-or-later
// A stored account password: hexadecimal cipher text from the settings file,
// deciphered under a pass phrase the file also supplies; and the framing
// inside the cipher text on its own, which random cipher text rarely reaches.
#include "FuzzInput.h"
#include "app/Crypto.h"

using namespace tallux;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = (fuzz::silenceLogs(), true);
    (void)silenced;
    const auto [first, rest] = fuzz::splitAt(fuzz::bytesOf(data, size), "\n");

    QString stored = QString::fromUtf8(first);
    const QString before = stored;
    if (!decipherPassword(stored) && stored != before)
        std::abort(); // a failure leaves the stored text as it was

    QString custom = QString::fromUtf8(first);
    decipherPassword(custom, QString::fromUtf8(rest));

    QString text;
    (void)CCrypto::unframeString(rest, text);
    return 0;
}
