// SPDX-License-Identifier: GPL-2.0-or-later
// Every English text that the sources hand to translate() as a literal must
// have an entry in the embedded language pack.
#include "app/EmbeddedLanguagePack.h"
#include "app/LanguagePack.h"

#include "QtPrinters.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <utility>

using namespace tallux;

namespace {

// Finds calls of the form translate(QStringLiteral(...)) in source text, decodes their literals
// and looks the results up in the embedded pack. SourceReader searches for the name, then moves
// one shared position through the tokens, the literals and their escapes. A call of another form
// is dropped, while a failure after the inner parenthesis gives a record marked unreadable, which
// the second test reports like a missing entry. The first test pins down the reader with small
// snippets; the second runs it over the source tree.
struct TranslatedText {
    QString text;
    int line = 0;
    bool readable = true; // false: the argument is not made of plain literals
};

// Covers ASCII only and does not depend on the locale. It decides where a name begins and ends.
bool isIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Gives -1 for anything but a hex digit, which the callers use to find the end of an escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads C++ source text the way the compiler sees translate(QStringLiteral(...)):
// adjacent literals are joined, comments and line breaks between them
// skipped, and escape sequences decoded (the literals hold UTF-8).
class SourceReader {
public:
    // Only a view is kept, so the source bytes must outlive the reader.
    explicit SourceReader(QByteArrayView source) : m_src(source) {}

    std::vector<TranslatedText> translatedTexts() {
        std::vector<TranslatedText> texts;
        const QByteArrayView name("translate");
        // The search goes on right after the last match and not at m_pos, so a failed or
        // unreadable call cannot hide a later one.
        for (qsizetype at = m_src.indexOf(name); at >= 0; at = m_src.indexOf(name, at + 1)) {
            // Refuses names that merely end in the word, such as mytranslate. Longer names such as
            // translateMenu fail at the "(" below.
            if (at > 0 && isIdentifierChar(m_src[at - 1]))
                continue;
            m_pos = at + name.size();
            if (!skipToken("(") || !skipToken("QStringLiteral") || !skipToken("("))
                continue;
            TranslatedText text;
            text.line = int(m_src.first(at).count('\n')) + 1;
            text.readable = readLiterals(text.text);
            texts.push_back(text);
        }
        return texts;
    }

private:
    bool atEnd() const { return m_pos >= m_src.size(); }

    void skipSpaceAndComments() {
        while (!atEnd()) {
            const QByteArrayView rest = m_src.sliced(m_pos);
            if (rest.startsWith("//")) {
                const qsizetype end = m_src.indexOf('\n', m_pos);
                // Stops at the line feed, which the next pass skips as a blank. A comment that
                // never ends takes the rest of the source.
                m_pos = end < 0 ? m_src.size() : end;
            } else if (rest.startsWith("/*")) {
                const qsizetype end = m_src.indexOf("*/", m_pos + 2);
                // The cast matters where char is signed: bytes of 0x80 and above would be negative
                // and count as blanks.
                m_pos = end < 0 ? m_src.size() : end + 2;
            } else if (quint8(m_src[m_pos]) <= ' ') {
                ++m_pos;
            } else {
                return;
            }
        }
    }

    bool skipToken(QByteArrayView token) {
        skipSpaceAndComments();
        // At the end of the source the slice is empty and matches no token.
        if (!m_src.sliced(m_pos).startsWith(token))
            return false;
        m_pos += token.size();
        // A token that ends in an identifier character must be a whole word, so QStringLiteralX is
        // refused, while "(" may be followed by anything. The position has then moved past the
        // token, which does no harm because the next match sets it anew.
        return !isIdentifierChar(token.back()) || atEnd() || !isIdentifierChar(m_src[m_pos]);
    }

    // Collects the bytes of adjacent literals and decodes them together at the closing
    // parenthesis, the only place where text is set. An empty literal counts as readable, but no
    // literal at all does not.
    bool readLiterals(QString& text) {
        QByteArray bytes;
        bool any = false;
        for (;;) {
            skipSpaceAndComments();
            if (atEnd())
                return false;
            if (m_src[m_pos] == ')') {
                text = QString::fromUtf8(bytes);
                return any;
            }
            // Anything but a quote here, such as a constant's name, makes the argument unreadable.
            if (m_src[m_pos] != '"' || !readLiteral(bytes))
                return false;
            any = true;
        }
    }

    // Expects the position on the opening quote and leaves it after the closing one. A raw line
    // feed or the end of the source means that the literal was never closed.
    bool readLiteral(QByteArray& bytes) {
        ++m_pos; // the opening quote
        while (!atEnd()) {
            const char c = m_src[m_pos++];
            if (c == '"')
                return true;
            if (c == '\n')
                return false;
            if (c != '\\') {
                bytes.append(c);
            } else if (!readEscape(bytes)) {
                return false;
            }
        }
        return false;
    }

    // Called with the position just after the backslash. It may append a byte and still return
    // false, but the caller then discards the bytes.
    bool readEscape(QByteArray& bytes) {
        static constexpr std::pair<char, char> kSimple[] = {
            {'n', '\n'}, {'t', '\t'},  {'r', '\r'},  {'a', '\a'}, {'b', '\b'}, {'f', '\f'},
            {'v', '\v'}, {'\\', '\\'}, {'\'', '\''}, {'"', '"'},  {'?', '?'}};
        if (atEnd())
            return false;
        const char c = m_src[m_pos++];
        for (const auto& [escape, value] : kSimple) {
            if (c == escape) {
                bytes.append(value);
                return true;
            }
        }
        switch (c) {
        case 'x': {
            int value = 0;
            int digits = 0;
            // Takes as many hex digits as follow and keeps the low eight bits. For \x41 the value
            // goes from 4 to 4 * 16 + 1 = 65, the letter A.
            for (; !atEnd() && hexValue(m_src[m_pos]) >= 0; ++m_pos, ++digits)
                value = (value << 4 | hexValue(m_src[m_pos])) & 0xFF;
            bytes.append(char(value));
            return digits > 0;
        }
        case 'u':
        case 'U': {
            const int digits = c == 'u' ? 4 : 8;
            char32_t codePoint = 0;
            for (int i = 0; i < digits; ++i, ++m_pos) {
                if (atEnd() || hexValue(m_src[m_pos]) < 0)
                    return false;
                codePoint = codePoint << 4 | char32_t(hexValue(m_src[m_pos]));
            }
            bytes.append(QString::fromUcs4(&codePoint, 1).toUtf8());
            return true;
        }
        default:
            if (c >= '0' && c <= '7') {
                int value = c - '0';
                // At most three octal digits belong to the escape: \0101 is read as 010, a
                // backspace, followed by a plain "1".
                for (int i = 1; i < 3 && !atEnd() && m_src[m_pos] >= '0' && m_src[m_pos] <= '7';
                     ++i)
                    value = value * 8 + (m_src[m_pos++] - '0');
                bytes.append(char(value));
                return true;
            }
            return false; // not an escape the language knows
        }
    }

    QByteArrayView m_src;
    qsizetype m_pos = 0;
};

// Turns the records into plain strings, so that the test can compare whole lists.
QStringList describe(const std::vector<TranslatedText>& texts) {
    QStringList list;
    for (const TranslatedText& text : texts)
        list.append(text.readable ? text.text : QStringLiteral("(unreadable)"));
    return list;
}

// The text as a C literal, so that line breaks and tabs show.
QString quoted(const QString& text) {
    // Backslashes are doubled first; done later, this would also double those added for quotes and
    // line breaks.
    QString out = text;
    out.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'"', QStringLiteral("\\\""))
        .replace(u'\n', QStringLiteral("\\n"))
        .replace(u'\r', QStringLiteral("\\r"))
        .replace(u'\t', QStringLiteral("\\t"));
    return u'"' + out + u'"';
}

} // namespace

// The raw strings hand the escapes to the reader undecoded, while the compiler decodes those in
// the expected texts, so both ways are compared.
TEST(TranslatedTexts, AreReadAsTheCompilerReadsThem) {
    const struct {
        const char* source;
        QStringList expected;
    } cases[] = {
        {R"(f(translate(QStringLiteral("Call")));)", {QStringLiteral("Call")}},
        {"x = translate(QStringLiteral(\n"
         "        \"Do you want to delete? This \" // why\n"
         "        \"cannot be undone.\" /* more */ ));",
         {QStringLiteral("Do you want to delete? This cannot be undone.")}},
        {R"(translate(QStringLiteral("A\tB \"q\" back\\slash \x41\101\0101 caf\u00e9 \303\251 \?")))",
         {QStringLiteral("A\tB \"q\" back\\slash AA\b1 caf\u00E9 \u00E9 ?")}},
        {R"(tallux::translate ( QStringLiteral ( "spaced" ) ))", {QStringLiteral("spaced")}},
        {R"(translate(QStringLiteral("one")) + translate(QStringLiteral("two")))",
         {QStringLiteral("one"), QStringLiteral("two")}},
        {R"(translate(QStringLiteral(""))))", {QString()}},
        {R"(QString translate(const QString& english);)", {}},
        {R"(translate(statusText); translateMenu(QStringLiteral("Menu"));)", {}},
        {R"(mytranslate(QStringLiteral("No")); translate(QStringLiteralX("No")))", {}},
        {R"(translate(QStringLiteral(kText)))", {QStringLiteral("(unreadable)")}},
        {R"(translate(QStringLiteral("open
)",
         {QStringLiteral("(unreadable)")}},
        {R"(translate(QStringLiteral("bad \q")))", {QStringLiteral("(unreadable)")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(SourceReader(c.source).translatedTexts()), c.expected) << c.source;

    // The second call follows an empty line, which must be counted as well.
    const std::vector<TranslatedText> texts =
        SourceReader("a\nb translate(QStringLiteral(\"x\"))\n\ntranslate(QStringLiteral(\"y\"))")
            .translatedTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].line, 2);
    EXPECT_EQ(texts[1].line, 4);
}

TEST(TranslatedTexts, HaveAnEntryInTheEmbeddedPack) {
    LanguagePack pack;
    // Without a loaded pack the lookups below would mean nothing, so the test stops here.
    ASSERT_EQ(parseLanguagePack(embeddedLanguagePack(), pack), kLanguagePackLoaded);

    const QDir sourceDir(QStringLiteral(TALLUX_SOURCE_DIR));
    // Gathers all the gaps, so that one run reports them together.
    QStringList missing;
    int found = 0;
    QDirIterator files(sourceDir.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        // Kept in a variable because the reader only views these bytes; the texts it returns own
        // their data.
        const QByteArray source = file.readAll();
        for (const TranslatedText& text : SourceReader(source).translatedTexts()) {
            ++found;
            const QString where =
                QStringLiteral("%1:%2: ").arg(sourceDir.relativeFilePath(path)).arg(text.line);
            if (!text.readable)
                missing.append(where + QStringLiteral("argument is not a string literal"));
            else if (!pack.find(text.text))
                missing.append(where + quoted(text.text));
        }
    }
    missing.sort();
    // Without this check, a wrong folder or a reader that finds nothing would pass as "nothing
    // missing".
    EXPECT_GT(found, 0) << "no translate(QStringLiteral(...)) found under " TALLUX_SOURCE_DIR;
    EXPECT_TRUE(missing.isEmpty()) << "Texts without an entry in res/lang/PortugueseBR.txt:\n"
                                   << missing.join(u'\n').toStdString();
}
