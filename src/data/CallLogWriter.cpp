// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/CallLogWriter.h"

#include "app/Address.h"
#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "data/CallLog.h"

#include <QDateTime>

#include <SQLiteCpp/Exception.h>

namespace tallux {

namespace {

// Keeps one log row per call, found again by its Call-ID, and passes written rows to the list
// hooks when there are any. The functions that take a CallLog do the work and let database
// exceptions through; those without one reach the process-wide log through writeToLog, which turns
// such an exception into a text for the user. recordCall has to come first, since the later
// setters find no row to change otherwise. Validation comes before each write and the hook after
// it, so the list does not show a change the database refused.
template <typename Change> void changeEntry(CallLog& log, const QString& callId, Change change) {
    std::unique_ptr<CallLogEntry> entry = log.repository().findByCallId(callId);
    if (!entry)
        return;
    change(*entry);
    if (!validateCallLogEntry(*entry))
        return;
    log.repository().update(*entry);
    if (CallLogListHooks* list = log.listHooks())
        list->entryUpdated(*entry);
}

// Runs a write on the process-wide log; a database failure ends there.
template <typename Write> QString writeToLog(const char* what, Write write) {
    CallLog* log = callLog();
    if (!log)
        return {};
    try {
        write(*log);
        return {};
    } catch (const SQLite::Exception& error) {
        qWarning("Call log: %s failed: %s", what, error.what());
        // The flag belongs to the log, not to one kind of write: after a failed recording, a
        // failed duration is only logged.
        if (log->writeFailureReported())
            return {};
        log->setWriteFailureReported();
        return translate(QStringLiteral("The call log cannot be written (%1). Calls go on, but "
                                        "may be missing from the call log."))
            .arg(QString::fromUtf8(error.what()));
    }
}

} // namespace

QString callLogNumber(const QString& remoteUri, const AccountRecord& account) {
    const ParsedUri uri = parseUri(remoteUri);
    QString number;
    if (!uri.user.isEmpty()) {
        number = uri.user;
        // The prefix is taken off once and only at the front: with prefix "9", user "9123" becomes
        // "123" and "1239" stays.
        if (!account.dialingPrefix.isEmpty() && number.startsWith(account.dialingPrefix))
            number.remove(0, account.dialingPrefix.size());
        // Parameters bring the host in even when it is the account's own domain, because they are
        // appended after it. A missing host without parameters adds nothing.
        if (!uri.parameters.isEmpty() || (!uri.host.isEmpty() && uri.host != account.domain))
            number += u'@' + uri.host + uri.parameters;
    } else {
        number = uri.host + uri.parameters;
    }
    return number + uri.extra;
}

void recordCall(CallLog& log, const AccountRecord& account, const QString& remoteUri,
                const QString& name, CallType type, const QString& callId, qint64 now) {
    const QString number = callLogNumber(remoteUri, account);
    ICallsRepository& repository = log.repository();
    // A known Call-ID means the call was reported before, so its row is brought up to date; time,
    // duration and info stay.
    if (std::unique_ptr<CallLogEntry> entry = repository.findByCallId(callId)) {
        bool changed = false;
        // Notes whether a value really differs, so that a repeated report with the same data costs
        // neither a disk write nor a list update.
        auto take = [&changed](auto& field, const auto& value) {
            if (field != value) {
                field = value;
                changed = true;
            }
        };
        take(entry->number, number);
        take(entry->name, name);
        take(entry->type, type);
        if (!changed || !validateCallLogEntry(*entry))
            return;
        repository.update(*entry);
        if (CallLogListHooks* list = log.listHooks())
            list->entryUpdated(*entry);
        return;
    }
    CallLogEntry entry;
    entry.callId = callId;
    entry.number = number;
    entry.name = name;
    entry.type = type;
    entry.time = now;
    if (!validateCallLogEntry(entry))
        return;
    // The hook needs the new row's id to be able to refer to it later, so the id is stored first;
    // with an id of 0 the list is not told.
    entry.id = repository.insert(entry);
    if (entry.id != 0)
        if (CallLogListHooks* list = log.listHooks())
            list->entryInserted(entry);
}

void setCallDuration(CallLog& log, int seconds, const QString& callId) {
    changeEntry(log, callId, [seconds](CallLogEntry& entry) { entry.duration = seconds; });
}

void setCallInfo(CallLog& log, const QString& text, const QString& callId) {
    changeEntry(log, callId, [&text](CallLogEntry& entry) { entry.info = text; });
}

void setCallEnd(CallLog& log, int seconds, const QString& text, const QString& callId) {
    // Both fields change in one pass through changeEntry, so they are validated together: if the
    // entry is refused, neither is stored.
    changeEntry(log, callId, [&](CallLogEntry& entry) {
        entry.duration = seconds;
        entry.info = text;
    });
}

QString recordCall(const QString& remoteUri, const QString& name, CallType type,
                   const QString& callId) {
    return writeToLog("recording a call", [&](CallLog& log) {
        recordCall(log, settingsStore().account, remoteUri, name, type, callId,
                   QDateTime::currentSecsSinceEpoch());
    });
}

QString setCallDuration(int seconds, const QString& callId) {
    return writeToLog("storing a call's duration",
                      [&](CallLog& log) { setCallDuration(log, seconds, callId); });
}

QString setCallInfo(const QString& text, const QString& callId) {
    return writeToLog("storing how a call ended",
                      [&](CallLog& log) { setCallInfo(log, text, callId); });
}

QString setCallEnd(int seconds, const QString& text, const QString& callId) {
    return writeToLog("storing how a call ended",
                      [&](CallLog& log) { setCallEnd(log, seconds, text, callId); });
}

} // namespace tallux
