// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The one CSV dialect of every import and export: a record is a line of
// comma-separated fields; fields holding a comma, a double quote, a line
// break, or spaces at either end are quoted with inner quotes doubled. A
// quoted field may run over several lines when its closing quote comes within
// kMaxQuotedSpan, right before a comma or the end of the record; any other
// reads as it always did, to the end of its line.
#include "data/TextFile.h"

#include <QStringList>

namespace tallux {

// How far a quoted field may run past the end of its first line: a file with
// a stray quote costs at most this much reading ahead per record.
inline constexpr qsizetype kMaxQuotedSpan = 64 * 1024; // characters
inline constexpr int kMaxQuotedLines = 1000;

class CsvFile : public TextFile {
public:
    // Reads one record into `record` (reused, resized to the fields found).
    // False at the end of the file.
    bool readRecord(QStringList& record);
    // Writes the fields as one record ended by a single LF.
    bool writeRecord(const QStringList& record);
    // Also forgets lines read ahead.
    void seekToStart();

private:
    bool nextLine(QString& line, QString& lineEnd);

    // Lines read ahead for a quoted field that did not close, to be read again.
    QStringList m_aheadLines;
    QStringList m_aheadEnds;
};

// The splitting and joining behind the two operations above. The text is
// trimmed first; a comma at its very end adds no empty field. The result of
// splitting is false when the text ends inside a quoted field.
bool splitCsvLine(QStringView line, QStringList& record);
QString joinCsvRecord(const QStringList& record);

} // namespace tallux
