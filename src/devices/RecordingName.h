// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where a call's recording goes: "<date>-<time>-<party>-<direction>-<account>"
// in the recording folder. Pure functions: any thread.
#include <QDateTime>
#include <QString>

namespace tallux {

// "20240302-140305-200-outgoing-Office": the local time, the remote party's
// user part, "incoming" or "outgoing", and the account's label (or the
// user part of the call's own address). Characters that file systems or
// shells treat specially (/ \ ? % * : | " < > . and space) become "_".
// The party and the account keep at most kMaxNamePartBytes bytes each (as
// UTF-8), so the name with its extension stays within 200 bytes, whatever
// a caller puts in its identity.
inline constexpr qsizetype kMaxNamePartBytes = 80;
QString recordingFileName(const QDateTime& when, const QString& remoteUser, bool incoming,
                          const QString& account);

// The folder for `recordingPath`: as it is when absolute, else inside
// `base` (the program's data folder); no trailing "/".
QString recordingFolder(const QString& recordingPath, const QString& base);

} // namespace tallux
