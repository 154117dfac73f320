// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/LanguagePack.h"
#include "app/MurmurHash2.h"
#include "app/Translate.h"

#include "QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// The UTF-8 byte order mark. A pack that starts with it is read as UTF-8; without it the header's
// locale selects the code page.
const QByteArray kBom("\xEF\xBB\xBF");

// Each test loads packs into the process-wide table and leaves it empty.
class LanguagePackFile : public ::testing::Test {
protected:
    void TearDown() override { freeLanguagePack(); }

    // Each call gets a file name of its own, so a test can load several packs. The file is closed
    // on return, and its bytes are on disk before a loader opens it.
    QString write(const QByteArray& bytes) {
        const QString path = m_dir.filePath(QStringLiteral("pack%1.txt").arg(++m_count));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    LanguagePackResult load(const QByteArray& bytes) { return loadLanguagePack(write(bytes)); }

    QTemporaryDir m_dir;
    int m_count = 0;
};

} // namespace

TEST_F(LanguagePackFile, TranslatesEntriesByTheFileRules) {
    // Joins many rules in one file. A blank line does not end the header, and a value may hold
    // further colons. Blank and comment lines inside a translation are dropped, and the remaining
    // lines are joined by a line feed. Lines may end in CR LF or in LF alone. Escapes work in keys
    // and in translations; a backslash before a space keeps a blank that would otherwise be cut
    // off the end of the line.
    const QByteArray pack = kBom + "Language Pack\r\n"
                                   "; a comment in the header\r\n"
                                   "Language: Testish\r\n"
                                   "Authors: someone: with a colon\r\n"
                                   "\r\n"
                                   "RTL: 0\r\n"
                                   "[Call]\r\n"
                                   "Chamar\r\n"
                                   "[Call]\r\n"
                                   "Ligar\r\n"
                                   "[No Translation]\r\n"
                                   "[Ready]\r\n"
                                   "Pronto\r\n"
                                   "\r\n"
                                   "  ; a comment between translation lines\r\n"
                                   "para chamar\r\n"
                                   "[Tab]\r\n"
                                   "A\\tB\r\n"
                                   "[Line ends]\n"
                                   "one\\r\\ntwo\n"
                                   "[Escaped \\[x\\]]\r\n"
                                   "C:\\\\dir\\\\new\r\n"
                                   "[Trailing space ]\r\n"
                                   "espa\xC3\xA7o\\ \r\n"
                                   "[Exception]\r\n"
                                   "Exce\xC3\xA7\xC3\xA3o\r\n"
                                   "[Caf\xC3\xA9]\r\n"
                                   "Cafezinho\r\n"
                                   "[Last Without]\r\n";
    ASSERT_EQ(load(pack), kLanguagePackLoaded);
    EXPECT_EQ(languagePackName(), QStringLiteral("Testish"));
    EXPECT_FALSE(languagePackRightToLeft());

    // A text comes back unchanged when its case differs, when its entry has no translation, or
    // when it is outside ASCII. "Café" stays as it is although the pack has an entry for it.
    const struct {
        QString english;
        QString expected;
    } cases[] = {
        {QStringLiteral("Call"), QStringLiteral("Chamar")}, // the first of two equal keys
        {QStringLiteral("call"), QStringLiteral("call")},
        {QStringLiteral("No Translation"), QStringLiteral("No Translation")},
        {QStringLiteral("Ready"), QStringLiteral("Pronto\npara chamar")},
        {QStringLiteral("Tab"), QStringLiteral("A\tB")},
        {QStringLiteral("Line ends"), QStringLiteral("one\r\ntwo")},
        {QStringLiteral("Escaped [x]"), QStringLiteral("C:\\dir\\new")},
        {QStringLiteral("Trailing space "), QStringLiteral("espa\u00E7o ")},
        {QStringLiteral("Exception"), QStringLiteral("Exce\u00E7\u00E3o")},
        {QStringLiteral("Caf\u00E9"), QStringLiteral("Caf\u00E9")},
        // The low byte of U+0143 is "C": outside ASCII nothing may match.
        {QStringLiteral("\u0143all"), QStringLiteral("\u0143all")},
        {QStringLiteral("Last Without"), QStringLiteral("Last Without")},
        {QStringLiteral("Not in the pack"), QStringLiteral("Not in the pack")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(translate(c.english), c.expected) << c.english.toStdString();

    // Freeing the pack takes its name away as well as its entries.
    freeLanguagePack();
    EXPECT_EQ(translate(QStringLiteral("Call")), QStringLiteral("Call"));
    EXPECT_EQ(languagePackName(), QString());
}

TEST_F(LanguagePackFile, ReadsAPackWithoutMarkInTheCodePageOfItsLocale) {
    // The locale is a hexadecimal language number, with or without 0x. The same kind of byte gives
    // other letters in each code page: F0 is "р" for Russian and "ğ" for Turkish. When the locale
    // is absent, unknown or not a number, Windows-1252 is used, which the byte 80 shows by
    // becoming "€"; in Latin-1 it would be a control character.
    const struct {
        const char* name;
        bool mark;
        QByteArray header;
        QByteArray translation;
        QString expected;
    } cases[] = {
        {"Russian", false, "Locale: 0419", "\xCF\xF0\xE8\xE2\xE5\xF2", QStringLiteral("Привет")},
        {"hex prefix", false, "Locale: 0x0419", "\xCF\xF0\xE8\xE2\xE5\xF2",
         QStringLiteral("Привет")},
        {"Polish", false, "Locale: 0415", "\xB3\xF3\xBF\xBF", QStringLiteral("łóżż")},
        {"Greek", false, "Locale: 0408", "\xC3\xE5\xE9\xDC", QStringLiteral("Γειά")},
        {"Turkish", false, "Locale: 041F", "\xFE\xF0", QStringLiteral("şğ")},
        {"Japanese", false, "Locale: 0411", "\x93\xFA\x96\x7B", QStringLiteral("日本")},
        {"no locale", false, "", "\xE9\x80", QStringLiteral("é€")},
        {"unknown locale", false, "Locale: 7FFF", "\xE9", QStringLiteral("é")},
        {"not a number", false, "Locale: Russian", "\xE9", QStringLiteral("é")},
        {"mark wins over locale", true, "Locale: 0419", "\xD0\x9F\xD1\x80\xD0\xB8",
         QStringLiteral("При")},
    };
    for (const auto& c : cases) {
        const QByteArray pack = (c.mark ? kBom : QByteArray()) + "Language Pack\r\n" + c.header +
                                "\r\n[Greeting]\r\n" + c.translation + "\r\n";
        ASSERT_EQ(load(pack), kLanguagePackLoaded) << c.name;
        EXPECT_EQ(translate(QStringLiteral("Greeting")), c.expected) << c.name;
    }

    // The language name is read in the same code page as the translations.
    ASSERT_EQ(load("Language Pack\r\nLanguage: \xD0\xF3\xF1\xF1\xEA\xE8\xE9\r\nLocale: 0419\r\n"),
              kLanguagePackLoaded);
    // The Language line stands before the Locale line in this pack, so the name can be decoded
    // only once the whole header has been read.
    EXPECT_EQ(languagePackName(), QStringLiteral("Русский"));
}

TEST_F(LanguagePackFile, ReadsTheHeaderValues) {
    const QByteArray longName(80, 'n');
    // 31 two-byte letters and one more: the 63-byte cut must not split it.
    const QByteArray longUtf8 = QByteArray("\xC3\xA9").repeated(32);
    const struct {
        const char* name;
        QByteArray header;
        QString language;
        bool rightToLeft;
    } cases[] = {
        {"right to left", "Language: Arabic\r\nRTL: 1\r\n", QStringLiteral("Arabic"), true},
        {"spaces around values", "  Language  :  Hebrew  \r\nRTL:1\r\n", QStringLiteral("Hebrew"),
         true},
        {"only 1 is right to left", "RTL: 2\r\n", QString(), false},
        {"names have exact case", "language: Lower\r\nrtl: 1\r\n", QString(), false},
        {"the last value counts", "RTL: 1\r\nRTL: 0\r\n", QString(), false},
        {"63 bytes of a name", "Language: " + longName + "\r\n", QString(63, u'n'), false},
        {"63 bytes of UTF-8", "Language: " + longUtf8 + "\r\n", QString(31, u'\u00E9'), false},
    };
    // Header names that do not match exactly, such as "rtl", are passed over without an error: the
    // pack still loads, with an empty name and left to right.
    for (const auto& c : cases) {
        ASSERT_EQ(load(kBom + "Language Pack\r\n" + c.header + "[A]\r\nB\r\n"), kLanguagePackLoaded)
            << c.name;
        EXPECT_EQ(languagePackName(), c.language) << c.name;
        EXPECT_EQ(languagePackRightToLeft(), c.rightToLeft) << c.name;
    }
}

TEST_F(LanguagePackFile, ReportsFilesItCannotUse) {
    // The title must be the first line and match in case, though blanks and control characters
    // around it are ignored. A header line without a colon refuses the whole pack, including
    // entries that would have been good.
    const struct {
        const char* name;
        QByteArray bytes;
        LanguagePackResult expected;
    } cases[] = {
        {"empty file", "", kLanguagePackNotAPack},
        {"only the mark", kBom, kLanguagePackNotAPack},
        {"other first line", "Language Pak\r\n[Call]\r\nChamar\r\n", kLanguagePackNotAPack},
        {"first line in other case", "language pack\r\n[Call]\r\nChamar\r\n",
         kLanguagePackNotAPack},
        {"entry before the title", "[Call]\r\nLanguage Pack\r\nChamar\r\n", kLanguagePackNotAPack},
        {"header line without colon",
         "Language Pack\r\nLanguage: X\r\nRTL 1\r\n[Call]\r\nChamar\r\n",
         kLanguagePackHeaderNoColon},
        {"title padded by blanks and controls",
         kBom + " \t Language Pack \x01\r\n[Call]\r\nChamar\r\n", kLanguagePackLoaded},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(load(c.bytes), c.expected) << c.name;
        // After a refused load no entry may be in use, so "Call" has to come back in English.
        const QString expected =
            c.expected == kLanguagePackLoaded ? QStringLiteral("Chamar") : QStringLiteral("Call");
        EXPECT_EQ(translate(QStringLiteral("Call")), expected) << c.name;
    }

    // A good pack is loaded first to show that a failed load does not keep the old one: "Call" is
    // untranslated afterwards.
    ASSERT_EQ(load(kBom + "Language Pack\r\n[Call]\r\nChamar\r\n"), kLanguagePackLoaded);
    EXPECT_EQ(loadLanguagePack(m_dir.filePath(QStringLiteral("missing.txt"))),
              kLanguagePackCannotOpen);
    EXPECT_EQ(translate(QStringLiteral("Call")), QStringLiteral("Call"));
    // A folder exists but cannot be read as a file, and gives the same result as a missing one.
    EXPECT_EQ(loadLanguagePack(m_dir.path()), kLanguagePackCannotOpen);
}

TEST_F(LanguagePackFile, SurvivesMalformedInput) {
    // With its two brackets the key line is 100000 bytes long, as long as the translation text
    // below.
    const QByteArray longKey(99998, 'k');
    const QByteArray longText(100000, 'x');
    // Bytes that are not valid UTF-8 each become a replacement character. A backslash at the end
    // of a line has nothing to escape and stays. The lines "[" and "]" are no keys, so they
    // continue the translation above them, and the entry "After" shows that reading goes on
    // normally.
    const QByteArray pack = kBom +
                            "Language Pack\r\n"
                            "[Bad]\r\n"
                            "\xFF\xFE ok \xC3\r\n"
                            "[Bad key \xFF]\r\n"
                            "ignored\r\n"
                            "[" +
                            longKey + "]\r\n" + "long key\r\n" + "[Long]\r\n" + longText +
                            "\r\n"
                            "[Backslash]\r\n"
                            "end\\\r\n"
                            "[\r\n"
                            "]\r\n"
                            "[After]\r\n"
                            "depois\r\n";
    ASSERT_EQ(load(pack), kLanguagePackLoaded);
    const struct {
        QString english;
        QString expected;
    } cases[] = {
        {QStringLiteral("Bad"), QStringLiteral("\uFFFD\uFFFD ok \uFFFD")},
        {QString::fromLatin1(longKey), QStringLiteral("long key")},
        {QStringLiteral("Long"), QString::fromLatin1(longText)},
        {QStringLiteral("Backslash"), QStringLiteral("end\\\n[\n]")},
        {QStringLiteral("After"), QStringLiteral("depois")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(translate(c.english), c.expected) << c.english.left(40).toStdString();

    const QByteArray longLine(100000, 'L');
    // The same long line fails in a different way by its place: as the first line it is not the
    // title, and as the second it is a header line without a colon.
    EXPECT_EQ(load(longLine + "\r\n"), kLanguagePackNotAPack);
    EXPECT_EQ(load("Language Pack\r\n" + longLine + "\r\n"), kLanguagePackHeaderNoColon);
    // As a header value the long line is accepted and cut to 63 bytes. The last line of this pack
    // has no line end and is read all the same.
    EXPECT_EQ(load("Language Pack\r\nLanguage: " + longLine + "\r\n[A]\r\nB"), kLanguagePackLoaded);
    EXPECT_EQ(languagePackName(), QString(63, u'L'));
    EXPECT_EQ(translate(QStringLiteral("A")), QStringLiteral("B"));
}

TEST_F(LanguagePackFile, KeysWithEqualHashesShareTheEarlierTranslation) {
    // Two different keys whose hashes collide (found by search).
    const QString first = QStringLiteral("Key 2095");
    const QString second = QStringLiteral("Key 149354");
    // The rest of the test means something only while these hashes collide, so a change to the
    // hash stops it here.
    ASSERT_EQ(languagePackHash(first.toLatin1()), languagePackHash(second.toLatin1()));

    // The lookup compares hashes and not the key texts. "Key 149354" comes first in the file, so
    // its translation also answers for "Key 2095", whose own entry is never reached.
    ASSERT_EQ(load("Language Pack\r\n[Key 149354]\r\nsecond\r\n[Key 2095]\r\nfirst\r\n"),
              kLanguagePackLoaded);
    EXPECT_EQ(translate(first), QStringLiteral("second"));
    EXPECT_EQ(translate(second), QStringLiteral("second"));
}

TEST_F(LanguagePackFile, FindsEveryEntryOfALargePack) {
    QByteArray pack = "Language Pack\n";
    for (int i = 0; i < 3000; ++i)
        pack += "[Text " + QByteArray::number(i) + "]\nTexto " + QByteArray::number(i) + "\n";
    ASSERT_EQ(load(pack), kLanguagePackLoaded);
    for (int i = 0; i < 3000; ++i) {
        // Stops at the first miss, so that a broken lookup does not report thousands of failures.
        ASSERT_EQ(translate(QStringLiteral("Text %1").arg(i)), QStringLiteral("Texto %1").arg(i))
            << i;
    }
    // One number past the last entry, to show that a large table still gives no false match.
    EXPECT_EQ(translate(QStringLiteral("Text 3000")), QStringLiteral("Text 3000"));
}

TEST(MurmurHash2, MatchesTheReferenceFunction) {
    // Values of the reference function, seeded with the length as packs use it;
    // the lengths cover every tail size.
    const struct {
        const char* text;
        std::uint32_t hash;
    } cases[] = {
        {"", 0x0u},
        {"a", 0x2550b18cu},
        {"ab", 0x849d2f9du},
        {"abc", 0xdd8a588au},
        {"abcd", 0x642ad6b6u},
        {"End Call", 0x73772dc1u},
        {"Hello, world!", 0xb244b6b0u},
    };
    for (const auto& c : cases) {
        const QByteArrayView text(c.text);
        // The function starts from the seed combined with the length by exclusive or, so this seed
        // makes the start value zero. The empty text has nothing to mix in and keeps 0x0.
        EXPECT_EQ(murmurHash2(text, std::uint32_t(text.size())), c.hash) << c.text;
    }
}
