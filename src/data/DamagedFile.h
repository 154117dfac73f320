#pragma once
// Keeping a damaged data file out of harm's way, so that starting afresh never
// overwrites what the user had. Window thread only.
#include <QString>

namespace tallux {

// Renames `path` to "<path>.bad-<yyyyMMdd-HHmmss>" (a counter is added when
// that name is taken); when renaming is refused, copies it there and removes
// the original. Gives the new path, or empty when the file stays where it is.
QString moveAside(const QString& path);

} // namespace tallux
