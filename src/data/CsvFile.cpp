// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/CsvFile.h"

namespace tallux {

namespace {

bool needsQuotes(const QString& field) {
    if (field.isEmpty())
        return false;
    // Reading trims the ends of a record, so spaces there survive only quoted.
    if (field.front().isSpace() || field.back().isSpace())
        return true;
    for (QChar c : field)
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    return false;
}

// Where a record's quoting stands at the end of a stretch of its text.
enum class QuoteState { FieldStart, Plain, Quoted, AfterQuote };

// Follows the splitting rules below over `text`, from `state` on.
QuoteState followQuotes(QStringView text, QuoteState state) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (state) {
        case QuoteState::FieldStart:
            state = c == u'"'   ? QuoteState::Quoted
                    : c == u',' ? QuoteState::FieldStart
                                : QuoteState::Plain;
            break;
        case QuoteState::Plain:
            if (c == u',')
                state = QuoteState::FieldStart;
            break;
        case QuoteState::Quoted:
            if (c != u'"')
                break;
            if (i + 1 < text.size() && text[i + 1] == u'"')
                ++i;
            else
                state = QuoteState::AfterQuote;
            break;
        case QuoteState::AfterQuote:
            // One character after a closing quote goes, whatever it is.
            state = QuoteState::FieldStart;
            break;
        }
    }
    return state;
}

// The first double quote of a line that is not one of a pair: the end of a
// quoted field the line continues. -1 when there is none.
qsizetype closingQuote(QStringView line) {
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != u'"')
            continue;
        if (i + 1 < line.size() && line[i + 1] == u'"')
            ++i;
        else
            return i;
    }
    return -1;
}

} // namespace

bool splitCsvLine(QStringView line, QStringList& record) {
    record.clear();
    line = line.trimmed();
    const qsizetype size = line.size();
    qsizetype i = 0;
    while (i < size) {
        if (line[i] != u'"') {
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
        record.append(field);
        if (!closed)
            return false;
        // Past the closing quote exactly one character goes, whatever it is.
        i += 2;
    }
    return true;
}

QString joinCsvRecord(const QStringList& record) {
    QString line;
    for (qsizetype n = 0; n < record.size(); ++n) {
        if (n > 0)
            line.append(u',');
        const QString& field = record[n];
        if (needsQuotes(field)) {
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

bool CsvFile::nextLine(QString& line, QString& lineEnd) {
    if (m_aheadLines.isEmpty())
        return readLine(line, lineEnd);
    line = m_aheadLines.takeFirst();
    lineEnd = m_aheadEnds.takeFirst();
    return true;
}

bool CsvFile::readRecord(QStringList& record) {
    QString line;
    QString lineEnd;
    if (!nextLine(line, lineEnd))
        return false;
    QuoteState state = followQuotes(QStringView(line).trimmed(), QuoteState::FieldStart);
    if (state != QuoteState::Quoted) {
        splitCsvLine(line, record);
        return true;
    }
    // A quoted field runs on: its text keeps the line ends it spans. It must
    // close as a writer closes it, right before a comma or the record's end;
    // anything else is a stray quote in a file of single-line records.
    QString text = line;
    QStringList lines;
    QStringList ends{lineEnd};
    bool wellFormed = true;
    QString next;
    QString nextEnd;
    while (state == QuoteState::Quoted && lines.size() < kMaxQuotedLines &&
           text.size() - line.size() <= kMaxQuotedSpan && nextLine(next, nextEnd)) {
        text += ends.back() + next;
        lines.append(next);
        ends.append(nextEnd);
        const qsizetype close = closingQuote(next);
        if (close < 0)
            continue;
        const QStringView after = QStringView(next).mid(close + 1);
        if (after.trimmed().isEmpty()) {
            state = QuoteState::FieldStart;
        } else if (after.front() == u',') {
            state = followQuotes(after.mid(1), QuoteState::FieldStart);
        } else {
            wellFormed = false;
            break;
        }
    }
    if (state == QuoteState::Quoted || !wellFormed) {
        // The field ends with its line, as it always did, and the lines read
        // ahead come again.
        ends.removeFirst();
        m_aheadLines = lines + m_aheadLines;
        m_aheadEnds = ends + m_aheadEnds;
        splitCsvLine(line, record);
        return true;
    }
    splitCsvLine(text, record);
    return true;
}

bool CsvFile::writeRecord(const QStringList& record) {
    return writeText(joinCsvRecord(record));
}

void CsvFile::seekToStart() {
    m_aheadLines.clear();
    m_aheadEnds.clear();
    TextFile::seekToStart();
}

} // namespace tallux
