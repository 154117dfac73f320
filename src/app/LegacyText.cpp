// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/LegacyText.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace tallux {

QString decodeCodePage(QByteArrayView bytes, const char* codePage) {
    iconv_t cd = iconv_open("UTF-16LE", codePage);
    if (cd == iconv_t(-1))
        return QString::fromLatin1(bytes.data(), bytes.size());

    QString result;
    result.reserve(bytes.size());
    std::vector<char> out(4096);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    while (inLeft > 0) {
        char* outPtr = out.data();
        size_t outLeft = out.size();
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        result.append(reinterpret_cast<const QChar*>(out.data()),
                      qsizetype((out.size() - outLeft) / 2));
        // A full buffer (E2BIG) just means another round, as iconv has already advanced the input.
        // Any other failure skips one byte, including a multi-byte character cut off at the end,
        // so the loop always ends.
        if (rc == size_t(-1) && errno != E2BIG) {
            // Undefined byte in this code page: mark it and go on.
            result.append(QChar::ReplacementCharacter);
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return result;
}

} // namespace tallux
