// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/EmbeddedLanguagePack.h"
#include "app/LanguagePack.h"
#include "app/Translate.h"

#include "QtPrinters.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace tallux;

namespace {

struct PackText {
    QString key;
    // Counted from 1, so that a failure trace names the line as an editor shows it.
    int line;
};

// The English keys of a pack text, in file order (entry lines only).
std::vector<PackText> packKeys(const QByteArray& text) {
    std::vector<PackText> keys;
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        // A lone "[" is too short to be a key line, while "[]" passes and gives an empty key.
        if (line.size() < 2 || !line.startsWith('[') || !line.endsWith(']'))
            continue;
        QByteArray key;
        for (qsizetype j = 1; j + 1 < line.size(); ++j) {
            // A backslash is dropped and the character after it kept, so "\[" gives "[". The bound
            // keeps the closing bracket out of this: in "[a\]" the backslash stays part of the
            // key.
            if (line[j] == '\\' && j + 2 < line.size())
                ++j;
            key.append(line[j]);
        }
        keys.push_back({QString::fromUtf8(key), i + 1});
    }
    return keys;
}

// printf conversions and Qt's %1 markers, in order.
QStringList placeholders(const QString& text) {
    // The printf branch is tried before the Qt one, so "%1d" is found whole, while "%1 d" gives
    // "%1".
    static const QRegularExpression marker(QStringLiteral(
        "%(?:%|[-+ #0]*[0-9]*(?:\\.[0-9]+)?(?:hh|h|ll|l)?[sdiuxXcfegp]|[1-9][0-9]?)"));
    QStringList found;
    for (const QRegularExpressionMatch& match : marker.globalMatch(text))
        found.append(match.captured());
    return found;
}

// The blanks at both ends of a text, around a bar.
QString outerSpaces(const QString& text) {
    qsizetype begin = 0;
    while (begin < text.size() && text[begin].isSpace())
        ++begin;
    qsizetype end = text.size();
    // Stopping at begin keeps a text of blanks only from being counted twice: three blanks give
    // three blanks and the bar.
    while (end > begin && text[end - 1].isSpace())
        --end;
    return text.left(begin) + u'|' + text.sliced(end);
}

} // namespace

TEST(EmbeddedLanguagePack, IsThePortugueseTranslation) {
    ASSERT_EQ(loadEmbeddedLanguagePack(), kLanguagePackLoaded);
    EXPECT_EQ(languagePackName(), QStringLiteral("PortugueseBR"));
    EXPECT_FALSE(languagePackRightToLeft());
    const struct {
        QString english;
        QString expected;
    } cases[] = {
        {QStringLiteral("Call"), QStringLiteral("Chamar")},
        {QStringLiteral("End Call"), QStringLiteral("Encerrar chamada")},
        {QStringLiteral("Contacts"), QStringLiteral("Contatos")},
        {QStringLiteral("Are you sure you want to delete?"),
         QStringLiteral("Tem certeza de que deseja excluir?")},
        {QStringLiteral("Wrong command: "), QStringLiteral("Comando incorreto: ")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(translate(c.english), c.expected) << c.english.toStdString();
    // The loaded pack is process-wide and would otherwise translate texts in later tests.
    freeLanguagePack();
}

// Every entry is reachable, appears once, and its translation keeps the
// placeholders in their order and the spaces at its ends.
TEST(EmbeddedLanguagePack, EntriesAreUsable) {
    const QByteArray text = embeddedLanguagePack();
    LanguagePack pack;
    ASSERT_EQ(parseLanguagePack(text, pack), kLanguagePackLoaded);
    const std::vector<PackText> keys = packKeys(text);
    // Both readings must find the same number of entries, or the checks below would pass over
    // some.
    EXPECT_EQ(keys.size(), pack.entries.size());

    QSet<QString> seen;
    for (const PackText& entry : keys) {
        SCOPED_TRACE(QStringLiteral("line %1: %2").arg(entry.line).arg(entry.key).toStdString());
        EXPECT_FALSE(seen.contains(entry.key)) << "entered twice";
        seen.insert(entry.key);
        const QString* translation = pack.find(entry.key);
        ASSERT_NE(translation, nullptr);
        EXPECT_FALSE(translation->trimmed().isEmpty());
        EXPECT_EQ(placeholders(*translation), placeholders(entry.key));
        EXPECT_EQ(outerSpaces(*translation), outerSpaces(entry.key));
    }
}
