/*
 * Splits and joins comma-separated lines, and reads and writes them as records on top of the text
 * file base class. The two directions mirror each other in their quoting, but splitting also
 * accepts looser input, such as quotes around fields that do not need them.
 */
#include "data/CCSVFile.h"

namespace tallux {

void splitCsvLine(QStringView line, QStringList& record) {
    record.clear();
    line = line.trimmed();
    const qsizetype size = line.size();
    qsizetype i = 0;
    while (i < size) {
        if (line[i] != u'"') {
            // Only a quote at the very start of a field opens quoting; in a field such as 5" the
            // quote is ordinary text.
            const qsizetype comma = line.indexOf(u',', i);
            const qsizetype end = comma < 0 ? size : comma;
            record.append(line.mid(i, end - i).toString());
            i = comma < 0 ? size : comma + 1;
            continue;
        }
        QString field;
        bool closed = false;
        for (++i; i < size; ++i) {
            if (line[i] != u'"') {
                field.append(line[i]);
            } else if (i + 1 < size && line[i + 1] == u'"') {
                field.append(u'"');
                ++i;
            } else {
                closed = true;
                break;
            }
        }
        // Input of "a ""b""",c yields the fields a "b" and c. Without a closing quote the field
        // takes the rest of the line, commas included.
        record.append(field);
        // Past the closing quote exactly one character goes, whatever it is.
        i = closed ? i + 2 : size;
    }
}

QString joinCsvRecord(const QStringList& record) {
    QString line;
    for (qsizetype n = 0; n < record.size(); ++n) {
        if (n > 0)
            line.append(u',');
        const QString& field = record[n];
        if (field.contains(u',') || field.contains(u'"')) {
            QString quoted = field;
            quoted.replace(u'"', QStringLiteral("\"\""));
            line.append(u'"').append(quoted).append(u'"');
        } else {
            line.append(field);
        }
    }
    line.append(u'\n');
    return line;
}

bool CCSVFile::readRecord(QStringList& record) {
    QString line;
    if (!readLine(line))
        return false;
    // A blank line gives an empty record and still returns true, so callers can tell it from the
    // end of the file.
    splitCsvLine(line, record);
    return true;
}

bool CCSVFile::writeRecord(const QStringList& record) {
    return writeText(joinCsvRecord(record));
}

} // namespace tallux
