// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/CallLogMigration.h"

#include "app/ProfileFile.h"
#include "app/SettingsStore.h"
#include "data/ICallsRepository.h"

#include <algorithm>

namespace tallux {

// Moves the calls kept in the settings file into the repository. migrateLegacyCalls loads the
// file, readLegacyCalls walks the numbered keys and has parseLegacyCall turn each value into an
// entry, and the sorted entries are inserted in one transaction. The settings file is changed only
// after the commit, so after a failed insert the next run finds the same entries again.
CallLogEntry parseLegacyCall(int keyIndex, const QString& value) {
    CallLogEntry entry;
    entry.number = value;
    entry.name = value;
    // Each step runs only when the field before it was closed by a ";".
    qsizetype begin = 0;
    // Without a closing ";" both the field and the start position stay as they were. For "100;Bob"
    // the number becomes "100", but the name is not closed and keeps its default, the whole value
    // "100;Bob".
    auto nextField = [&](QStringView& field) {
        const qsizetype end = value.indexOf(u';', begin);
        if (end < 0)
            return false;
        field = QStringView(value).mid(begin, end - begin);
        begin = end + 1;
        return true;
    };
    QStringView field;
    if (nextField(field)) {
        entry.number = field.toString();
        if (nextField(field)) {
            entry.name = field.toString();
            if (nextField(field)) {
                const int type = parseProfileInt(field);
                // A number that is no known call type must not be cast, so it counts as an
                // outgoing call.
                entry.type = isCallType(type) ? CallType(type) : CallType::Outgoing;
                if (nextField(field)) {
                    entry.time = parseProfileInt(field);
                    if (nextField(field)) {
                        entry.duration = parseProfileInt(field);
                        const qsizetype end = value.indexOf(u';', begin);
                        // A length of -1 makes mid() take everything up to the end of the value.
                        entry.info = value.mid(begin, end < 0 ? -1 : end - begin);
                    }
                }
            }
        }
    }
    // The legacy value holds no Call-ID, so one is made up: key 3 with time 1700000000 gives
    // "3-1700000000". The key index keeps two calls of the same second apart.
    entry.callId = QStringLiteral("%1-%2").arg(keyIndex).arg(int(entry.time));
    return entry;
}

std::vector<CallLogEntry> readLegacyCalls(const ProfileFile& settings) {
    std::vector<CallLogEntry> entries;
    for (int index = 0;; ++index) {
        const QString value = settings.read(u"Calls", QString::number(index), {}, 255);
        if (value.isEmpty())
            break;
        if (value != QStringLiteral("null"))
            entries.push_back(parseLegacyCall(index, value));
    }
    // Insertion follows this order, and the repository lists by id. Calls with equal times stay in
    // key order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CallLogEntry& a, const CallLogEntry& b) { return a.time < b.time; });
    return entries;
}

int migrateLegacyCalls(ICallsRepository& repository, const QString& settingsFilePath) {
    ProfileFile settings = ProfileFile::load(settingsFilePath);
    const bool hasSection = settings.hasSection(u"Calls");
    // A leftover key alone also starts the clean-up; the transaction is then empty and the result
    // is 0.
    const bool hasLastKey = settings.rawValue(u"Settings", u"callsLastKey").has_value();
    if (!hasSection && !hasLastKey)
        return 0;
    const std::vector<CallLogEntry> entries = readLegacyCalls(settings);
    // All or nothing: a log left half-filled would never be migrated again.
    repository.beginTransaction();
    try {
        for (const CallLogEntry& entry : entries)
            repository.insert(entry);
        repository.commit();
    } catch (...) {
        try {
            repository.rollback();
        } catch (...) {
            // The first failure is the one to report.
        }
        throw;
    }
    // The old log goes only once the new one holds it.
    settings.removeSection(u"Calls");
    settings.removeKey(u"Settings", u"callsLastKey");
    settings.save(settingsFilePath);
    return int(entries.size());
}

} // namespace tallux
