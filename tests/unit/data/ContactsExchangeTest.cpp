// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/ContactsExchange.h"
#include "data/ContactsFile.h"
#include "data/ContactsStore.h"
#include "data/ContactsXmlImport.h"

#include "DataTestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tallux;
using namespace tallux::test;

namespace {

// Every file lives in a temporary directory that is removed with the test. read() goes through a
// real in.csv, replacing the one before, so the tests cover opening and reading as well as
// parsing.
class ContactsExchange : public ::testing::Test {
protected:
    // Only builds the path and creates nothing, so it also serves for files that must be missing.
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // directoryMark is the directory flag for a row that has no Directory cell; a cell that is
    // there wins over it.
    ContactsCsv read(const QByteArray& bytes, bool directoryMark = false) {
        writeFile(path("in.csv"), bytes);
        return readContactsCsv(path("in.csv"), directoryMark);
    }
    QTemporaryDir dir;
};

// Fills each text with its own field name, so a value that lands in the wrong column shows up in a
// comparison. The comma and quotes force the CSV writer to quote and escape: name for 1 is name 1,
// "1".
Contact everyField(int n) {
    Contact c;
    // Walks the shared table of texts, so a text added there is covered by the round trips without
    // a change here.
    for (const ContactText& text : kContactTexts)
        c.*text.member =
            QStringLiteral("%1 %2, \"%3\"").arg(QLatin1String(text.field)).arg(n).arg(n);
    c.info = QStringLiteral("info %1").arg(n);
    // Different numbers give different flags: 1 sets neither presence nor directory, 2 only
    // presence, 3 only directory and 6 both.
    c.presence = n % 2 == 0;
    c.directory = n % 3 == 0;
    c.starred = true;
    return c;
}

} // namespace

TEST_F(ContactsExchange, ReadsAddressBookTitles) {
    // There is no number column, so the mobile phone becomes the number. The row with neither is
    // skipped, which leaves three records from four rows.
    const ContactsCsv csv = read("Given Name,Family Name,Mobile Phone,Notes\n"
                                 "Ann,Lee,0171 1,met at work\n"
                                 "Bob,,0171 2\n"
                                 ",,,no number at all\n"
                                 "Cy,Cy,0171 3,\"a, b\"\n");
    ASSERT_TRUE(csv.error.isEmpty());
    ASSERT_EQ(csv.records.size(), 3u);
    EXPECT_EQ(csv.records[0].name, QStringLiteral("Ann Lee"));
    EXPECT_EQ(csv.records[0].number, QStringLiteral("0171 1"));
    EXPECT_EQ(csv.records[0].mobile, QStringLiteral("0171 1"));
    EXPECT_EQ(csv.records[0].comment, QStringLiteral("met at work"));
    // Lists the columns the row supplied, in file order. The name and number worked out from them
    // are not listed.
    EXPECT_EQ(csv.records[0].fieldNames,
              (QStringList{QStringLiteral("firstname"), QStringLiteral("lastname"),
                           QStringLiteral("mobile"), QStringLiteral("comment")}));
    EXPECT_EQ(csv.records[1].name, QStringLiteral("Bob"));
    // A short row supplies only the cells it has.
    EXPECT_EQ(csv.records[1].fieldNames,
              (QStringList{QStringLiteral("firstname"), QStringLiteral("lastname"),
                           QStringLiteral("mobile")}));
    // Equal first and last names are joined to one Cy, not Cy Cy.
    EXPECT_EQ(csv.records[2].name, QStringLiteral("Cy"));
    EXPECT_EQ(csv.records[2].comment, QStringLiteral("a, b"));
    EXPECT_FALSE(csv.records[2].directory);
}

// When two titles mean the same field, the first column wins: phone,Primary Phone with 200,300
// gives number 200, and 300 is ignored. Without a number column the phone is used for both, so
// Home Phone 100 fills number and phone. For Directory only 1 means true; 0 and yes are false, and
// a missing cell takes the mark.
TEST_F(ContactsExchange, MatchesTitlesInAnyCaseAndTakesTheFirst) {
    struct Case {
        const char* csv;
        bool directoryMark;
        const char* number;
        const char* phone;
        bool directory;
    } cases[] = {
        {"NUMBER,name\n200,Bob\n", false, "200", "", false},
        {"phone,Primary Phone\n200,300\n", false, "200", "", false},
        {"Home Phone,Phone Number,Name\n100,200,X\n", false, "100", "100", false},
        {"Number,Directory\n200,1\n", false, "200", "", true},
        {"Number,Directory\n200,0\n", true, "200", "", false},
        {"Number,Directory\n200\n", true, "200", "", true},
        {"Number,Directory\n200,yes\n", false, "200", "", false},
    };
    for (const Case& c : cases) {
        const ContactsCsv csv = read(c.csv, c.directoryMark);
        ASSERT_EQ(csv.records.size(), 1u) << c.csv;
        EXPECT_EQ(csv.records[0].number, QString::fromLatin1(c.number)) << c.csv;
        EXPECT_EQ(csv.records[0].phone, QString::fromLatin1(c.phone)) << c.csv;
        EXPECT_EQ(csv.records[0].directory, c.directory) << c.csv;
    }
}

// Each input must give the same error and no records, whether it lacks a usable title or is not
// text at all. The 50 MB line checks that size alone does not change the answer.
TEST_F(ContactsExchange, RefusesWhatItCannotUse) {
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"no number column", "Name,E-mail Address\nBob,bob@example.org\n"},
        {"empty", QByteArray()},
        {"binary", noise(128 * 1024, 9)},
        {"one huge line", QByteArray(50 * 1024 * 1024, 'n')},
    };
    for (const Case& c : cases) {
        const ContactsCsv csv = read(c.bytes);
        EXPECT_EQ(csv.error, QStringLiteral("The received data cannot be recognized")) << c.name;
        EXPECT_TRUE(csv.records.empty()) << c.name;
    }
    // A file that cannot be opened has its own message, so the user can tell it from one with
    // unusable content.
    EXPECT_EQ(readContactsCsv(path("missing.csv"), false).error,
              QStringLiteral("Cannot open file"));
}

TEST_F(ContactsExchange, ReadsLargeAndTruncatedFiles) {
    // 50 MB: 50 000 rows of 1 kB, the last one cut in the middle of a quote.
    QByteArray big = "Number,Name,Comment\n";
    const QByteArray padding(1000, 'c');
    for (int n = 0; n < 50000; ++n)
        big += QByteArray::number(n) + ",Name " + QByteArray::number(n) + "," + padding + '\n';
    // The quote is never closed, so the end of the file ends the field and the comma stays part of
    // the name.
    big += "last,\"Unclosed, name";
    const ContactsCsv csv = read(big);
    // The 50 000 full rows plus the cut one, which is kept because it has a number.
    ASSERT_EQ(csv.records.size(), 50001u);
    EXPECT_EQ(csv.records[49999].comment.size(), 1000);
    EXPECT_EQ(csv.records.back().name, QStringLiteral("Unclosed, name"));
}

TEST_F(ContactsExchange, CsvExportReadsBackWithEveryField) {
    const Contact first = everyField(1);
    const Contact second = everyField(6);
    ASSERT_TRUE(exportContactsCsv({&first, &second}, path("out.csv")));
    const QByteArray bytes = readFile(path("out.csv"));
    // The file starts with the UTF-8 byte order mark. Quotes inside a field are doubled, so name
    // 1, "1" is written as "name 1, ""1""".
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"
                                 "Name,Number,First Name,Last Name,Phone Number,Mobile Number,"
                                 "E-mail Address,Address,City,State,Postal Code,Comment,Id,"
                                 "Organization,Home Number,Info,Presence,Directory,Starred\n"
                                 "\"name 1, \"\"1\"\"\","));
    // Info has no comma or quote and stays bare. The three flags are all 1 because 6 divides by
    // both 2 and 3.
    EXPECT_TRUE(bytes.endsWith(",\"homephone 6, \"\"6\"\"\",info 6,1,1,1\n"));

    const ContactsCsv csv = readContactsCsv(path("out.csv"), false);
    ASSERT_EQ(csv.records.size(), 2u);
    // The cast compares only the contact part and leaves out the list of field names that a record
    // read from a file adds.
    EXPECT_EQ(static_cast<const Contact&>(csv.records[0]), first);
    EXPECT_EQ(static_cast<const Contact&>(csv.records[1]), second);
    // One name for each of the 19 titles in the header above; the export writes every column, even
    // for flags that are off.
    EXPECT_EQ(csv.records[0].fieldNames.size(), 19);
}

// Line breaks and spaces at the ends of fields once cut a contact in two.
TEST_F(ContactsExchange, MultiLineFieldsSurviveExportAndImport) {
    Contact twoLines = everyField(1);
    twoLines.comment = QStringLiteral("Call after six\nnever on Sundays");
    Contact edges = everyField(2);
    // Spaces at both ends must come back untrimmed, and so must the Windows line break at the end
    // of the comment below.
    edges.name = QStringLiteral("  Padded name  ");
    edges.comment = QStringLiteral("windows\r\nbreak, and \"quotes\"\r\n");
    edges.address = QStringLiteral("Main Street 1\n10115 Berlin");
    // Follows the contacts with line breaks, so a break taken for the end of a row would push this
    // one out of third place.
    const Contact after = everyField(3);
    ASSERT_TRUE(exportContactsCsv({&twoLines, &edges, &after}, path("out.csv")));

    const ContactsCsv csv = readContactsCsv(path("out.csv"), false);
    ASSERT_TRUE(csv.error.isEmpty());
    ASSERT_EQ(csv.records.size(), 3u);
    EXPECT_EQ(static_cast<const Contact&>(csv.records[0]), twoLines);
    EXPECT_EQ(static_cast<const Contact&>(csv.records[1]), edges);
    EXPECT_EQ(static_cast<const Contact&>(csv.records[2]), after);
}

TEST_F(ContactsExchange, XmlExportIsTheContactsFile) {
    const Contact first = everyField(2);
    ASSERT_TRUE(exportContactsXml({&first}, path("out.xml")));
    EXPECT_EQ(readFile(path("out.xml")), contactsXml({&first}));
    // The directory does not exist; an export reports failure and does not create it.
    EXPECT_FALSE(exportContactsXml({&first}, path("missing/out.xml")));
    EXPECT_FALSE(exportContactsCsv({&first}, path("missing/out.csv")));
}

TEST_F(ContactsExchange, ImportingTwiceChangesNothingTheSecondTime) {
    ContactsStore store(dir.path() + u'/', path("tallux.ini"));
    store.loadContacts();
    const QByteArray file = "Name,Number,City\nAnn,100,Berlin\nBob,200,\n";
    std::vector<ContactWithFields> records = read(file).records;
    store.mergeContacts(records, false);
    ASSERT_EQ(store.contacts().size(), 2u);
    const QByteArray saved = readFile(path("Contacts.xml"));
    // With the file gone, its return would show that the second merge saved. The merge must find
    // both contacts unchanged and write nothing.
    QFile::remove(path("Contacts.xml"));

    records = read(file).records;
    store.mergeContacts(records, false);
    EXPECT_EQ(store.contacts().size(), 2u);
    EXPECT_FALSE(QFile::exists(path("Contacts.xml")));
    EXPECT_TRUE(saved.contains("city=\"Berlin\""));
}

// The organization and home number came after the XML export's first
// version: an export without them leaves them as they are.
TEST_F(ContactsExchange, AnOlderXmlExportLeavesTheLaterTextsAlone) {
    ContactsStore store(dir.path() + u'/', path("tallux.ini"));
    store.loadContacts();
    Contact ann;
    ann.name = QStringLiteral("Ann");
    ann.number = QStringLiteral("100");
    ann.city = QStringLiteral("Berlin");
    ann.organization = QStringLiteral("Lee & Co");
    ann.homephone = QStringLiteral("555");
    store.addContact(ann, false, true);
    // An ASSERT inside the lambda leaves only the lambda, not the test, and it needs a lambda that
    // returns nothing.
    auto import = [&](const QByteArray& xml) {
        writeFile(path("in.xml"), "<?xml version=\"1.0\"?>\r\n<contacts>" + xml + "</contacts>\n");
        ContactsCsv read = readContactsXml(path("in.xml"));
        ASSERT_TRUE(read.error.isEmpty());
        store.mergeContacts(read.records, false);
    };
    import("<contact name=\"Ann\" number=\"100\" />");
    // Ann was matched with the stored contact and not added a second time.
    ASSERT_EQ(store.contacts().size(), 1u);
    // Read again after the second import, so the test relies on a merge changing the stored
    // contact in place.
    const Contact& merged = *store.contacts().front();
    EXPECT_EQ(merged.city, QString()) << "a text every version wrote is supplied";
    EXPECT_EQ(merged.organization, QStringLiteral("Lee & Co"));
    EXPECT_EQ(merged.homephone, QStringLiteral("555"));

    import("<contact name=\"Ann\" number=\"100\" organization=\"Ann AG\" homephone=\"\" />");
    EXPECT_EQ(merged.organization, QStringLiteral("Ann AG"));
    // An empty attribute counts as supplied and clears 555, whereas the missing attribute in the
    // first import kept it.
    EXPECT_EQ(merged.homephone, QString());
}
