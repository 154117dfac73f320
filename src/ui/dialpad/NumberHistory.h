// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The dial pad's number history: the ten numbers dialled last, newest first,
// kept in the settings file's section "Dialed" under the keys "0", "1"...
// Window thread only.
#include <QString>
#include <QStringList>

namespace tallux {

class NumberHistory {
public:
    static constexpr int kMaxEntries = 10;

    explicit NumberHistory(QString settingsFile) : m_file(std::move(settingsFile)) {}

    // The section's numbers in key order, up to the first missing key.
    void load();
    const QStringList& entries() const { return m_entries; }

    // Puts the number at the top: a new one pushes the oldest out of a full
    // list, a known one moves up. False when it was at the top already.
    bool add(const QString& number);
    // Deletes the section and writes the list again. False when the file
    // could not be written (or exists but could not be read: it is kept).
    bool save() const;

private:
    QString m_file;
    QStringList m_entries;
};

} // namespace tallux
