// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How the value of a vCard property becomes text and back: the backslash
// escapes, the components of structured values (N, ADR, ORG), the
// quoted-printable encoding and the character sets of version 2.1 cards.
// Any thread; no shared state.
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace tallux {

// A text value as a card carries it: backslash, semicolon and comma escaped,
// every line break as "\n"; control characters other than tab are dropped.
QString escapeVCardText(QStringView text);

// The text of an escaped value. Version 2.1 knows only "\;"; later versions
// also "\\", "\,", "\n" and "\N". Any other backslash stays as it is.
QString unescapeVCardText(QStringView value, bool version21);

// The components of a structured value, split at every semicolon that is not
// escaped, each unescaped.
QStringList vCardComponents(QStringView value, bool version21);

// "=XX" becomes the byte XX; anything else, a stray "=" included, stays.
// Soft line breaks are the line reader's.
QByteArray decodeQuotedPrintable(QByteArrayView bytes);

// Decodes a value's bytes in the character set of its CHARSET parameter.
// Without one: UTF-8, or Windows-1252 when the bytes are no UTF-8 (8-bit
// cards of older programs). An unknown set is read as Latin-1.
QString decodeVCardCharset(QByteArrayView bytes, QByteArrayView charset);

} // namespace tallux
