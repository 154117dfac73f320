// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
#include <QByteArrayView>
#include <QString>

namespace tallux {

// Percent-encoding of the values that event actions and the update check put
// into URLs: ASCII letters, digits and ! ' ( ) * ~ stay, every other byte
// becomes "%" and two lower-case hexadecimal digits (dot, dash and
// underscore included).
QString urlEncode(QByteArrayView utf8);

// The UTF-8 bytes of a text, encoded as above.
inline QString urlEncode(const QString& text) {
    return urlEncode(QByteArrayView(text.toUtf8()));
}

} // namespace tallux
