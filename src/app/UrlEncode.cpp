// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/UrlEncode.h"

namespace tallux {

namespace {

// Turns bytes into URL-ready text one at a time: urlEncode copies the characters this test accepts
// and writes the others as hexadecimal escapes.
bool keptAsIs(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '!' ||
           c == '\'' || c == '(' || c == ')' || c == '*' || c == '~';
}

} // namespace

QString urlEncode(QByteArrayView utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    QString encoded;
    encoded.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (keptAsIs(c)) {
            encoded += QLatin1Char(c);
        } else {
            // Where char is signed, a byte such as 0xC3 is negative and would index outside kHex;
            // unsigned, it gives "%c3".
            const auto byte = static_cast<unsigned char>(c);
            encoded += u'%';
            encoded += QLatin1Char(kHex[byte >> 4]);
            encoded += QLatin1Char(kHex[byte & 0x0F]);
        }
    }
    return encoded;
}

} // namespace tallux
