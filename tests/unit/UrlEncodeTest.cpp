// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/UrlEncode.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace tallux;

// Checks that urlEncode keeps letters, digits and !'()*~ and writes the other bytes tried as a
// percent sign with two lower-case hex digits, even the dot, hyphen and underscore.
TEST(UrlEncode, KeepsOnlyLettersDigitsAndTheMarksBeyondThem) {
    const struct {
        QString text;
        QString encoded;
    } cases[] = {
        {QStringLiteral("a.b-c_d"), QStringLiteral("a%2eb%2dc%5fd")},
        {QStringLiteral("AZaz09!'()*~"), QStringLiteral("AZaz09!'()*~")},
        {QStringLiteral("a b+c&d=e/f?g%h"), QStringLiteral("a%20b%2bc%26d%3de%2ff%3fg%25h")},
        {QStringLiteral("ä€"), QStringLiteral("%c3%a4%e2%82%ac")}, // UTF-8, lower-case digits
        {QStringLiteral("{x}"), QStringLiteral("%7bx%7d")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(urlEncode(c.text), c.encoded) << c.text.toStdString();
    // The length is given because the text begins with a zero byte. 0xff is not valid UTF-8, so
    // the bytes must be encoded as they stand.
    EXPECT_EQ(urlEncode(QByteArrayView("\0\xff", 2)), QStringLiteral("%00%ff"));
}
