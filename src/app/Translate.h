#pragma once
#include <QString>

namespace tallux {

// Every text shown to the user passes through here. Without a loaded
// language pack the English text is returned as it is.
QString translate(const QString& english);

} // namespace tallux
