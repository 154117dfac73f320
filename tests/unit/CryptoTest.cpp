// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Crypto.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// Reaches the raw-buffer operations, to build stored values by hand.
class RawCrypto : public CCrypto {
public:
    using CCrypto::decipherBuffer;
    using CCrypto::encipherBuffer;
};

// Enciphers framing bytes given by the test instead of letting encipherPassword frame a text, so
// that framings it would not write itself can be tried. The key has to be derived before
// encipherBuffer, and from the default phrase, because the tests decipher the result without
// naming one.
QString storedFromFraming(const QByteArray& framing) {
    RawCrypto crypto;
    QByteArray cipherText;
    EXPECT_TRUE(crypto.deriveKey(defaultPassPhrase()));
    EXPECT_TRUE(crypto.encipherBuffer(framing, cipherText));
    return QString::fromLatin1(cipherText.toHex());
}

} // namespace

TEST(PasswordProtection, RoundTripsTextsOfEveryLengthForm) {
    const QString cases[] = {
        QStringLiteral("a"), QStringLiteral("pässwörd ✓ 密码"),
        QString(254, u'x'),  QString(255, u'y'),    // first length that needs the 16-bit form
        QString(300, u'z'),  QString(0xFFFE, u'w'), // first length that needs the 32-bit form
    };
    for (const QString& plain : cases) {
        const QString stored = encipherPassword(plain);
        EXPECT_NE(stored, plain);
        EXPECT_EQ(stored, stored.toLower());
        // Sixteen hex digits make one block. A framing that fills its blocks exactly still gets
        // another for padding: "secret" takes 4 + 12 = 16 bytes and is stored as 24 bytes, or 48
        // digits.
        EXPECT_EQ(stored.size() % 16, 0) << "whole 8-byte blocks as hex";
        // decipherPassword replaces its argument, so it works on a copy.
        QString back = stored;
        ASSERT_TRUE(decipherPassword(back)) << plain.size();
        EXPECT_EQ(back, plain);
    }
}

// After the mark fffeff the length takes one byte up to 254. From 255 on, ff announces a 16-bit
// length, low byte first: 300 is 012c and becomes 2c01. From 0xFFFE on, a further ffff announces a
// 32-bit length, since that value no longer uses the 16-bit form.
TEST(PasswordProtection, FramingUsesTheLengthFormsAndTheUtf16Mark) {
    struct Case {
        int length;
        QByteArray prefix;
    } cases[] = {
        {3, QByteArray::fromHex("fffeff03")},
        {254, QByteArray::fromHex("fffefffe")},
        {255, QByteArray::fromHex("fffeffffff00")},
        {300, QByteArray::fromHex("fffeffff2c01")},
        {0xFFFE, QByteArray::fromHex("fffeffffffff"
                                     "feff0000")},
    };
    for (const Case& c : cases) {
        const QByteArray framed = CCrypto::frameString(QString(c.length, u'A'));
        EXPECT_TRUE(framed.startsWith(c.prefix))
            << c.length << " " << framed.left(12).toHex().toStdString();
        // Two bytes for each character and no terminator: three characters give 4 + 6 = 10 bytes.
        EXPECT_EQ(framed.size(), c.prefix.size() + 2 * c.length);
    }
}

TEST(PasswordProtection, SameTextGivesSameStoredTextAndEmptyStaysEmpty) {
    EXPECT_EQ(encipherPassword(QStringLiteral("secret")),
              encipherPassword(QStringLiteral("secret")));
    // An empty text skips the framing, which would otherwise give a block even for length 0, and
    // deciphering it counts as success.
    EXPECT_EQ(encipherPassword(QString()), QString());
    QString empty;
    EXPECT_TRUE(decipherPassword(empty));
    EXPECT_TRUE(empty.isEmpty());
}

TEST(PasswordProtection, StoredValuesOfEarlierVersionsStillDecipher) {
    // Written by this program before; settings files in use hold such values.
    QString stored = QStringLiteral("12df26e3304b12d27fe0b4ef5c38d3274d7be9e95c58d5fe");
    ASSERT_TRUE(decipherPassword(stored));
    EXPECT_EQ(stored, QStringLiteral("secret"));
}

TEST(PasswordProtection, EightBitFramingIsReadAsLegacyText) {
    // Length 4, then "caf\xe9" in the legacy code page, no UTF-16 mark.
    QString stored = storedFromFraming(QByteArray::fromHex("04636166e9"));
    ASSERT_TRUE(decipherPassword(stored));
    EXPECT_EQ(stored, QStringLiteral("café"));
}

// A failure has to leave the argument untouched, whichever step it happens in. The last case
// deciphers properly but announces five characters, ten bytes, where only four bytes follow.
TEST(PasswordProtection, ValuesThatDoNotDecipherAreLeftAsTheyAre) {
    const QString cases[] = {
        QStringLiteral("secret"),           // not hexadecimal
        QStringLiteral("0123456789abcdef"), // hexadecimal, wrong padding
        QStringLiteral("12df26e3304b12d27fe0b4ef5c38d3274d7be9e95c58d5f"), // one digit short
        storedFromFraming(QByteArray::fromHex("fffeff05410042")),          // length beyond the data
    };
    for (const QString& value : cases) {
        QString copy = value;
        EXPECT_FALSE(decipherPassword(copy)) << value.toStdString();
        EXPECT_EQ(copy, value);
    }
}

TEST(PasswordProtection, ThePassPhraseSelectsTheKey) {
    const QString stored = encipherPassword(QStringLiteral("secret"), QStringLiteral("other"));
    EXPECT_NE(stored, encipherPassword(QStringLiteral("secret")));
    QString withDefault = stored;
    // A wrong key may by chance produce valid padding and framing, so success alone is not ruled
    // out, only success that yields the original text.
    EXPECT_FALSE(decipherPassword(withDefault) && withDefault == u"secret");
    QString withOther = stored;
    ASSERT_TRUE(decipherPassword(withOther, QStringLiteral("other")));
    EXPECT_EQ(withOther, QStringLiteral("secret"));
}
