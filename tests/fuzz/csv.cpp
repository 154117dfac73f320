// SPDX-License-Identifier: GPL-2.0-or-later
// The CSV dialect of the imports: a file read record by record (UTF-8,
// UTF-16 with or without mark, quoted fields across lines), and single lines
// split and joined again.
#include "FuzzInput.h"
#include "data/CsvFile.h"

#include <QStringList>

using namespace tallux;

namespace {

// More records than this from a small input would mean the reader loops.
constexpr int kMaxRecords = 1'000'000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = (fuzz::silenceLogs(), true);
    (void)silenced;
    static fuzz::ScratchFile scratch("import.csv");
    const QByteArray bytes = fuzz::bytesOf(data, size);

    CsvFile file;
    if (!file.open(scratch.write(bytes), TextFile::Mode::Read))
        std::abort();
    QStringList record;
    int records = 0;
    while (file.readRecord(record)) {
        if (++records > kMaxRecords)
            std::abort();
    }
    // A second pass after a seek reads the same number of records.
    file.seekToStart();
    int again = 0;
    while (file.readRecord(record))
        ++again;
    if (again != records)
        std::abort();
    file.close();

    QStringList fields;
    splitCsvLine(QString::fromUtf8(bytes), fields);
    (void)joinCsvRecord(fields);
    return 0;
}
