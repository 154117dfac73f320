// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/CallLogExchange.h"

#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "data/CsvFile.h"
#include "data/ICallsRepository.h"
#include "platform/FileReplacement.h"

#include <QDateTime>
#include <QTimeZone>

#include <pugixml.hpp>

#include <limits>
#include <sstream>

namespace tallux {

namespace {

// An error message must stay showable even for a row of many megabytes.
constexpr qsizetype kMaxCellsInError = 1000;

std::vector<std::unique_ptr<CallLogEntry>> matchingEntries(ICallsRepository& repository,
                                                           const QString& filter) {
    std::vector<std::unique_ptr<CallLogEntry>> entries = repository.findAll(0);
    // Removing entries keeps the others in the order the repository gave them, which is the order
    // of the exported rows.
    std::erase_if(entries, [&filter](const std::unique_ptr<CallLogEntry>& entry) {
        return !callLogEntryMatches(*entry, filter);
    });
    return entries;
}

// Seconds since 1970 in full: calls after January 2038 keep their time.
QString timestampText(qint64 time) {
    return QString::number(time);
}

// White space, an optional sign and digits; anything else ends the number.
int readDecimal(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    return parseProfileInt(text.mid(i));
}

// The same for 64-bit values; beyond their range the nearest limit.
qint64 readDecimal64(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    // One sign at most is taken, and the index moves past it whether it is plus or minus: " -42x"
    // gives -42, while "--5" stops at the second sign and gives 0. Text without digits gives 0 as
    // well.
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    constexpr quint64 kLimit = quint64(std::numeric_limits<qint64>::max());
    quint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + quint64(text[i].unicode() - u'0');
        if (value > kLimit)
            return negative ? std::numeric_limits<qint64>::min()
                            : std::numeric_limits<qint64>::max();
    }
    return negative ? -qint64(value) : qint64(value);
}

// The Type cell: the word the exports write, or a number as older files have.
CallType readCallType(QStringView text) {
    const QStringView word = text.trimmed();
    // Runs through the codes from 0 up to the first that is no call type, so the codes must stay
    // without gaps for their words to be found. Letter case does not matter. A number is not
    // checked here; validateCallLogEntry refuses an unknown code.
    for (int type = 0; isCallType(type); ++type)
        if (word.compare(callTypeWord(CallType(type)), Qt::CaseInsensitive) == 0)
            return CallType(type);
    return CallType(readDecimal(text));
}

// Gives -1 for a title that is not there. Titles must match exactly, but their order in the file
// is free.
int columnOf(const QStringList& header, const char* title) {
    return int(header.indexOf(QLatin1String(title)));
}

QString cell(const QStringList& row, int column) {
    // An absent optional column and a row shorter than the header both read as an empty cell, so
    // callers need no range check of their own.
    return column >= 0 && column < row.size() ? row[column] : QString();
}

// Rolls the import back unless it was committed, also when SQLite throws.
class ImportTransaction {
public:
    // When beginTransaction throws, the object was never constructed and its destructor does not
    // run, so nothing is rolled back that was not begun.
    explicit ImportTransaction(ICallsRepository& repository) : m_repository(repository) {
        m_repository.beginTransaction();
    }
    ~ImportTransaction() {
        if (!m_done) {
            // The destructor may run while an SQLite exception is on its way up; a second one
            // leaving it would end the program.
            try {
                m_repository.rollback();
            } catch (...) {
                // Already failing; the first error is the one that counts.
            }
        }
    }
    void commit() {
        m_repository.commit();
        // Set only after the commit succeeded: if commit throws, the destructor still rolls back.
        m_done = true;
    }
    void rollback() {
        // Set before the call, the other way round from commit, so that a rollback that throws is
        // not tried again by the destructor.
        m_done = true;
        m_repository.rollback();
    }

private:
    ICallsRepository& m_repository;
    bool m_done = false;
};

} // namespace

QString callLogUtcTime(qint64 time) {
    return QDateTime::fromSecsSinceEpoch(time, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QString callLogLocalTime(qint64 time) {
    return QDateTime::fromSecsSinceEpoch(time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool exportCallLogCsv(ICallsRepository& repository, const QString& filter, const QString& path) {
    const auto entries = matchingEntries(repository, filter);
    CsvFile file;
    if (!file.open(path, TextFile::Mode::Write))
        return false;
    // importCallLogCsv finds its columns by these titles, so a change here must be made there too.
    // It takes the time from "Timestamp" alone; "UTC Time" and "Local Time" are for people reading
    // the file.
    file.writeRecord({QStringLiteral("ID"), QStringLiteral("Type"), QStringLiteral("Name"),
                      QStringLiteral("Number"), QStringLiteral("Timestamp"),
                      QStringLiteral("UTC Time"), QStringLiteral("Local Time"),
                      QStringLiteral("Duration"), QStringLiteral("Info")});
    for (const auto& entry : entries)
        file.writeRecord({entry->callId, callTypeWord(entry->type), entry->name, entry->number,
                          timestampText(entry->time), callLogUtcTime(entry->time),
                          callLogLocalTime(entry->time), QString::number(entry->duration),
                          entry->info});
    return file.close();
}

bool exportCallLogXml(ICallsRepository& repository, const QString& filter, const QString& path) {
    const auto entries = matchingEntries(repository, filter);
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("calls");
    for (const auto& entry : entries) {
        pugi::xml_node call = root.append_child("call");
        // The temporary UTF-8 bytes live only to the end of the statement. That is enough, because
        // pugixml copies the text into the document.
        call.append_attribute("id") = entry->callId.toUtf8().constData();
        call.append_attribute("type") = callTypeWord(entry->type).toUtf8().constData();
        call.append_attribute("name") = entry->name.toUtf8().constData();
        call.append_attribute("number") = entry->number.toUtf8().constData();
        call.append_attribute("timestamp") = timestampText(entry->time).toUtf8().constData();
        call.append_attribute("utcTime") = callLogUtcTime(entry->time).toUtf8().constData();
        call.append_attribute("localTime") = callLogLocalTime(entry->time).toUtf8().constData();
        call.append_attribute("duration") = entry->duration;
        call.append_attribute("info") = entry->info.toUtf8().constData();
    }
    std::ostringstream text;
    // Without format_no_declaration pugixml would write a declaration of its own, and the file
    // would have two once the line below is put in front. The whole text is built in memory before
    // replaceFile touches the disk.
    document.save(text, "\t", pugi::format_default | pugi::format_no_declaration,
                  pugi::encoding_utf8);
    const QByteArray bytes = QByteArray("<?xml version=\"1.0\"?>\r\n") +
                             QByteArray::fromStdString(std::move(text).str());
    return replaceFile(path, bytes);
}

CallLogImport importCallLogCsv(ICallsRepository& repository, const QString& path) {
    CallLogImport result;
    CsvFile file;
    if (!file.open(path, TextFile::Mode::Read))
        return result;
    result.opened = true;
    // Begun only once the file is open. From here on, each way out either commits or rolls back,
    // the destructor covering exceptions.
    ImportTransaction transaction(repository);

    QStringList row;
    if (!file.readRecord(row)) {
        transaction.commit(); // an empty file imports nothing and says nothing
        return result;
    }
    const int idColumn = columnOf(row, "ID");
    const int typeColumn = columnOf(row, "Type");
    const int nameColumn = columnOf(row, "Name");
    const int numberColumn = columnOf(row, "Number");
    const int timeColumn = columnOf(row, "Timestamp");
    const int durationColumn = columnOf(row, "Duration");
    const int infoColumn = columnOf(row, "Info");
    // "Duration" and "Info" are not tested, so a file without them is still accepted.
    if (idColumn < 0 || typeColumn < 0 || nameColumn < 0 || numberColumn < 0 || timeColumn < 0) {
        transaction.rollback();
        result.error = translate(QStringLiteral("The received data cannot be recognized"));
        return result;
    }

    for (int line = 2; file.readRecord(row); ++line) {
        CallLogEntry entry;
        entry.callId = cell(row, idColumn);
        entry.type = readCallType(cell(row, typeColumn));
        entry.name = cell(row, nameColumn);
        entry.number = cell(row, numberColumn);
        // A cell that holds no number becomes 0, which the validation below refuses as an invalid
        // timestamp.
        entry.time = readDecimal64(cell(row, timeColumn));
        entry.duration = readDecimal(cell(row, durationColumn));
        entry.info = cell(row, infoColumn);
        QString message;
        // Comes before the search for the Call-ID, so a faulty row stops the import even when the
        // log already has that call.
        if (!validateCallLogEntry(entry, &message)) {
            transaction.rollback();
            QString cells = row.join(u',');
            if (cells.size() > kMaxCellsInError)
                cells = cells.left(kMaxCellsInError) + QStringLiteral("...");
            result.error = translate(QStringLiteral("Error in line ")) + QString::number(line) +
                           QStringLiteral("\r\n\r\n") + message + QStringLiteral("\r\n\r\n") +
                           cells;
            // The rollback also took back the rows added before this one, so the counts must not
            // report them.
            result.added = 0;
            result.skipped = 0;
            return result;
        }
        // Also finds rows inserted earlier in this import, so a Call-ID repeated within the file
        // does not run into the unique index. Rows A, B, A with a log that has neither give 2
        // added and 1 skipped.
        if (repository.findByCallId(entry.callId)) {
            ++result.skipped;
            continue;
        }
        repository.insert(entry);
        ++result.added;
    }
    transaction.commit();
    return result;
}

} // namespace tallux
