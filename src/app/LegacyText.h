// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
#include <QByteArrayView>
#include <QString>

namespace tallux {

// The 8-bit code page that stands for the legacy "ANSI" code page of older
// files: Windows-1252 (Western European).
inline constexpr const char* kLegacyCodePage = "CP1252";

// Converts 8-bit text in the named code page (an iconv name such as "CP1251")
// to UTF-16. Bytes the code page does not define become U+FFFD; an unknown
// code page falls back to Latin-1, so text is never lost.
QString decodeCodePage(QByteArrayView bytes, const char* codePage);

inline QString decodeLegacy8Bit(QByteArrayView bytes) {
    return decodeCodePage(bytes, kLegacyCodePage);
}

} // namespace tallux
