// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/dialpad/NumberHistory.h"

#include "app/ProfileFile.h"

namespace tallux {

namespace {

// Keeps dialled numbers in a newest-first list and mirrors it in one section of a profile file.
// load() fills the list and add() changes it in memory only, so a save() must follow for a change
// to last.
constexpr QStringView kSection = u"Dialed";
constexpr int kMaxNumberLength = 255;

} // namespace

void NumberHistory::load() {
    m_entries.clear();
    const ProfileFile file = ProfileFile::load(m_file);
    for (int index = 0;; ++index) {
        const QString key = QString::number(index);
        if (!file.rawValue(kSection, key))
            break;
        // An empty line is no number; the ones after it still count.
        if (const QString number = file.read(kSection, key, {}, kMaxNumberLength);
            !number.isEmpty())
            m_entries << number;
    }
}

bool NumberHistory::add(const QString& number) {
    // The match is on the exact text, so one number written in two ways makes two entries.
    const qsizetype at = m_entries.indexOf(number);
    if (at == 0)
        return false;
    if (at > 0) {
        m_entries.move(at, 0);
        return true;
    }
    if (m_entries.size() >= kMaxEntries)
        m_entries.removeLast();
    m_entries.prepend(number);
    return true;
}

bool NumberHistory::save() const {
    ProfileFile::FileState state;
    ProfileFile file = ProfileFile::load(m_file, &state);
    // What could not be read is never written over.
    if (state == ProfileFile::FileState::Unreadable)
        return false;
    // Removing the section first drops leftover keys. With key 1 empty, keys 0 and 2 load as two
    // entries and are written as 0 and 1; an old key 2 would otherwise be read back as a
    // duplicate.
    file.removeSection(kSection);
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        file.write(kSection, QString::number(i), m_entries[i]);
    return file.save(m_file);
}

} // namespace tallux
