// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/ShortcutLine.h"

#include "app/ProfileFile.h"

namespace tallux {

namespace {

// Converts shortcut buttons between records and semicolon-separated lines of a settings file.
// Loading parses the numbered keys in order, and saving rebuilds the whole section, so a button's
// position in the list becomes its key.
const QString kSection = QStringLiteral("Shortcuts");
constexpr int kLineLength = 1023;

// Types stored as numbers by older versions.
QString currentType(const QString& type) {
    static const QString kOld[] = {QStringLiteral("call"), QStringLiteral("video"),
                                   QStringLiteral("message"), QStringLiteral("dtmf"),
                                   QStringLiteral("transfer")};
    bool number = false;
    const int old = type.toInt(&number);
    // The old number is the index into kOld: "3" becomes "dtmf". The length test leaves "03" as it
    // is, though toInt accepts it.
    return number && old >= 0 && old < 5 && type.size() == 1 ? kOld[old] : type;
}

} // namespace

Shortcut parseShortcutLine(QStringView line) {
    Shortcut shortcut;
    // Splitting keeps empty parts, so even an empty line yields one field and fields[0] exists.
    const QList<QStringView> fields = line.split(u';');
    shortcut.label = fields[0].toString();
    // "a;5" has two fields, so only the label "a" is kept and the type stays "dtmf".
    if (fields.size() < 3)
        return shortcut; // a number counts only when a second ";" follows it
    shortcut.number = fields[1].toString();
    shortcut.type = currentType(fields[2].toString());
    if (fields.size() < 4)
        return shortcut;
    // A four-field line must return here, because fields[4] below would be past its end.
    if (fields.size() == 4) {
        shortcut.number2 = fields[3].toString();
        return shortcut;
    }
    shortcut.number2 = fields[3].toString();
    shortcut.blf = fields[4] == u"1";
    if (fields.size() > 5)
        shortcut.label2 = fields[5].toString();
    return shortcut;
}

QString formatShortcutLine(const Shortcut& s) {
    return QStringList{
        s.label, s.number, s.type, s.number2, s.blf ? QStringLiteral("1") : QStringLiteral("0"),
        s.label2}
        .join(u';');
}

QList<Shortcut> loadShortcuts(const QString& filePath) {
    const ProfileFile doc = ProfileFile::load(filePath);
    QList<Shortcut> shortcuts;
    for (int i = 0; i < kMaxShortcuts; ++i) {
        const QString key = QString::number(i);
        // A gap ends the list: with keys 0, 1 and 3, two shortcuts load.
        if (!doc.rawValue(kSection, key))
            break;
        shortcuts << parseShortcutLine(doc.read(kSection, key, {}, kLineLength));
    }
    return shortcuts;
}

bool saveShortcuts(const QList<Shortcut>& shortcuts, const QString& filePath) {
    ProfileFile doc = ProfileFile::load(filePath);
    // Without this, saving three shortcuts over five would leave keys 3 and 4 to be loaded again.
    doc.removeSection(kSection);
    for (qsizetype i = 0; i < std::min<qsizetype>(shortcuts.size(), kMaxShortcuts); ++i)
        doc.write(kSection, QString::number(i), formatShortcutLine(shortcuts[i]));
    return doc.save(filePath);
}

} // namespace tallux
