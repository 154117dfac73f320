// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The shortcut buttons as the settings file keeps them: one line per button
// in [Shortcuts], keys "0" to "11", "label;number;type;number 2;BLF;label 2".
// Reading is lenient with short lines from older versions; writing always
// gives every field. Any thread.
#include <QList>
#include <QString>

namespace tallux {

inline constexpr int kMaxShortcuts = 12;

struct Shortcut {
    QString label;
    QString number;
    QString label2;
    QString number2; // a toggle button exactly when not empty
    QString type = QStringLiteral("dtmf");
    bool blf = false;
    // Run time only: what presence says of the number.
    bool ringing = false;
    int presenceIcon = 7;      // the presence image index; 7 = unknown
    QString presenceText = {}; // by call state: the other party of the call shown

    bool operator==(const Shortcut&) const = default;
};

Shortcut parseShortcutLine(QStringView line);
QString formatShortcutLine(const Shortcut& shortcut);

// The [Shortcuts] section of a settings file: read up to the first missing
// key (at most twelve), written whole (the section is cleared first).
QList<Shortcut> loadShortcuts(const QString& filePath);
bool saveShortcuts(const QList<Shortcut>& shortcuts, const QString& filePath);

} // namespace tallux
