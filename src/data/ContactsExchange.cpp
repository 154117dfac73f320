// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/ContactsExchange.h"

#include "app/BoolText.h"
#include "app/Translate.h"
#include "data/ContactsFile.h"
#include "data/CsvFile.h"

namespace tallux {

namespace {

// Reads contacts from CSV and writes them as CSV or XML. The enum values index both kColumns and
// the per-file array of column positions, and those below Info also index kContactTexts, so the
// three orders must stay in step. Reading first maps the header row to positions, then fills one
// record per row and keeps those that normalizeContact accepts. Exporting writes the titles and
// the values in the same order as the enum, so an exported file can be read back.
enum Field {
    Name,
    Number,
    FirstName,
    LastName,
    Phone,
    Mobile,
    Email,
    Address,
    City,
    State,
    Zip,
    Comment,
    Id,
    Organization,
    HomePhone,
    Info,
    Presence,
    Directory,
    Starred,
    FieldCount,
};

// Only the count is checked here, 15 on both sides. Swapping two names in one list would still
// compile and put texts into the wrong members.
static_assert(Info == int(kContactTexts.size()), "the texts come first, in stored order");

struct Column {
    const char* field; // the stored field name
    std::initializer_list<const char*> titles;
};

// Titles of our own export first, then those of common address books.
const Column kColumns[FieldCount] = {
    {"name", {"Name"}},
    {"number", {"Number", "Primary Phone", "phone"}},
    {"firstname", {"First Name", "Given Name", "first_name"}},
    {"lastname", {"Last Name", "Family Name", "last_name"}},
    {"phone", {"Phone Number", "Home Phone", "Phone 2 - Value", "home_number"}},
    {"mobile", {"Mobile Number", "Mobile Phone", "Phone 1 - Value", "mobile_number"}},
    {"email", {"E-mail Address", "E-mail 1 - Value", "email"}},
    {"address", {"Address", "Home Address"}},
    {"city", {"City", "Home City"}},
    {"state", {"State", "Home State"}},
    {"zip", {"Postal Code", "Home Postal Code"}},
    {"comment", {"Comment", "Notes"}},
    {"id", {"Id"}},
    {"organization", {"Organization", "Company", "Organization 1 - Name"}},
    {"homephone", {"Home Number"}},
    {"info", {"Info"}},
    {"presence", {"Presence"}},
    {"directory", {"Directory"}},
    {"starred", {"Starred"}},
};

// The leftmost matching header cell wins, not the first title in the table: for the number, a
// header of "phone" then "Number" gives 0, because "phone" is among its titles too. The comparison
// ignores case but needs the whole cell to match.
int findColumn(const QStringList& header, const Column& column) {
    for (qsizetype n = 0; n < header.size(); ++n)
        for (const char* title : column.titles)
            if (header[n].compare(QLatin1String(title), Qt::CaseInsensitive) == 0)
                return int(n);
    return -1;
}

// For the texts and Info only; the three flags have to be handled before, as they would end up at
// the info text.
QString* textOf(Contact& contact, int field) {
    return field < Info ? &(contact.*kContactTexts[size_t(field)].member) : &contact.info;
}

} // namespace

ContactsCsv readContactsCsv(const QString& path, bool directoryMark) {
    CsvFile file;
    if (!file.open(path, TextFile::Mode::Read))
        return {{}, translate(QStringLiteral("Cannot open file"))};
    return readContactsCsv(file, directoryMark);
}

ContactsCsv readContactsCsv(CsvFile& file, bool directoryMark) {
    ContactsCsv result;
    QStringList row;
    file.readRecord(row);
    int columns[FieldCount];
    for (int field = 0; field < FieldCount; ++field)
        columns[field] = findColumn(row, kColumns[field]);
    // Without one of these three columns normalizeContact would refuse every row, so the file is
    // rejected as a whole instead of giving an empty list.
    if (columns[Number] < 0 && columns[Phone] < 0 && columns[Mobile] < 0) {
        result.error = translate(QStringLiteral("The received data cannot be recognized"));
        return result;
    }
    while (file.readRecord(row)) {
        ContactWithFields record;
        // Only a default: a Directory cell in the row overrides it below.
        record.directory = directoryMark;
        for (int field = 0; field < FieldCount; ++field) {
            const int column = columns[field];
            // A short row leaves its missing fields at their defaults and out of fieldNames. An
            // empty cell is different: it counts as supplied.
            if (column < 0 || column >= row.size())
                continue;
            const QString& value = row[column];
            switch (field) {
            case Presence:
                record.presence = isTrueText(value);
                break;
            case Directory:
                record.directory = isTrueText(value);
                break;
            case Starred:
                record.starred = isTrueText(value);
                break;
            default:
                *textOf(record, field) = value;
            }
            record.fieldNames.append(QLatin1String(kColumns[field].field));
        }
        // A number or name filled in here is not added to fieldNames, which goes on listing only
        // what the row itself held.
        if (normalizeContact(record))
            result.records.push_back(std::move(record));
    }
    return result;
}

bool exportContactsCsv(const std::vector<const Contact*>& contacts, const QString& path) {
    CsvFile file;
    if (!file.open(path, TextFile::Mode::Write))
        return false;
    // These titles must follow the order of the values appended below: the stored texts, then
    // info, presence, directory and starred. Each is a title that kColumns accepts for its field.
    file.writeRecord(
        {QStringLiteral("Name"), QStringLiteral("Number"), QStringLiteral("First Name"),
         QStringLiteral("Last Name"), QStringLiteral("Phone Number"),
         QStringLiteral("Mobile Number"), QStringLiteral("E-mail Address"),
         QStringLiteral("Address"), QStringLiteral("City"), QStringLiteral("State"),
         QStringLiteral("Postal Code"), QStringLiteral("Comment"), QStringLiteral("Id"),
         QStringLiteral("Organization"), QStringLiteral("Home Number"), QStringLiteral("Info"),
         QStringLiteral("Presence"), QStringLiteral("Directory"), QStringLiteral("Starred")});
    QStringList row;
    for (const Contact* contact : contacts) {
        row.clear();
        for (const ContactText& text : kContactTexts)
            row.append(contact->*text.member);
        row << contact->info << boolText(contact->presence) << boolText(contact->directory)
            << boolText(contact->starred);
        file.writeRecord(row);
    }
    // The outcome is known only once the file is closed, so this result decides whether the export
    // succeeded.
    return file.close();
}

bool exportContactsXml(const std::vector<const Contact*>& contacts, const QString& path) {
    return writeContactsFile(path, contacts);
}

} // namespace tallux
