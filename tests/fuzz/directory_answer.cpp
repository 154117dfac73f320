// SPDX-License-Identifier: GPL-2.0-or-later
// An answer of the remote directory server: its headers (CR LF separated,
// perhaps a CSV content type, perhaps Cache-Control), an empty line, then the
// body in CSV, JSON or one of the XML shapes. Read as the directory reads it.
#include "FuzzInput.h"
#include "data/DirectoryAnswer.h"

using namespace tallux;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = (fuzz::silenceLogs(), true);
    (void)silenced;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    // Headers end with their empty line, as the HTTP worker hands them over.
    const QByteArray kEnd = "\r\n\r\n";
    auto [headerBytes, body] = fuzz::splitAt(bytes, kEnd);
    if (body.isNull()) // no headers at all: the whole input is the body
        std::swap(headerBytes, body);
    else
        headerBytes += kEnd;
    const QString headers = QString::fromUtf8(headerBytes);

    const DirectoryAnswer answer =
        isCsvAnswer(headers) ? parseDirectoryCsv(body) : parseDirectoryBody(body);
    (void)answer;
    // Without a refresh in the body the header's decides, within its bounds.
    const int cached = cacheControlRefresh(headers);
    if (cached != -1 && (cached < 60 || cached > 86400))
        std::abort();
    return 0;
}
