// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Keeping a damaged data file out of harm's way, so that starting afresh never
// overwrites what the user had. Window thread only.
#include <QString>
#include <QStringList>

namespace tallux {

// Renames `path` to "<path>.bad-<yyyyMMdd-HHmmss>" (a counter is added when
// that name is taken); when renaming is refused, copies it there and removes
// the original. Files named `path` plus one of `companionEndings` go along to
// the new name plus the same ending (a database's journals, which a later
// repair needs). Gives the new path, or empty when everything stays where it
// is.
QString moveAside(const QString& path, const QStringList& companionEndings = {});

} // namespace tallux
