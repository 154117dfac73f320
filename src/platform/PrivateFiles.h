// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Files and folders that only their owner may open: the data folders, the
// settings file, the contact list, the databases, the log and recordings hold
// account passwords, numbers and conversations. Any thread.
#include <QFileDevice>
#include <QString>

namespace tallux {

// Read and write for the owner, nothing for anyone else (0600).
inline constexpr QFileDevice::Permissions kOwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Creates the folder with any missing parents and leaves it (the last part
// only) open to its owner alone (0700), also when it already existed.
// False when it cannot be created.
bool makePrivateFolder(const QString& path);

// Creates an empty file open to its owner alone (0600) when there is none;
// an existing regular file loses every right of group and others. Called
// before another library (SQLite, the SIP stack's log) opens the file, which
// then keeps that mode. False when the file can neither be created nor its
// mode changed.
bool makePrivateFile(const QString& path);

} // namespace tallux
