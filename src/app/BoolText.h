// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Booleans as the program's files write them: "1" and "0".
#include <QString>

namespace tallux {

inline QString boolText(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}
inline const char* boolText8(bool value) {
    return value ? "1" : "0";
}
// Only "1" reads as true.
inline bool isTrueText(QStringView text) {
    return text == u"1";
}

} // namespace tallux
