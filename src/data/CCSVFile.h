#pragma once
// The one CSV dialect of every import and export: a record is one line of
// comma-separated fields; fields holding a comma or a double quote are quoted
// with inner quotes doubled; records never span lines.
#include "data/CStdioFileEx.h"

#include <QStringList>

namespace tallux {

class CCSVFile : public CStdioFileEx {
public:
    // Reads one line into `record` (reused, resized to the fields found).
    // False at the end of the file.
    bool readRecord(QStringList& record);
    // Writes the fields as one line ended by a single LF.
    bool writeRecord(const QStringList& record);
};

// The splitting and joining behind the two operations above. The line is
// trimmed first; a comma at its very end adds no empty field.
void splitCsvLine(QStringView line, QStringList& record);
QString joinCsvRecord(const QStringList& record);

} // namespace tallux
