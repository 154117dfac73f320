// SPDX-License-Identifier: GPL-2.0-or-later
// vCard files: a table of contacts written and read back, cards as address
// books of versions 2.1, 3.0 and 4.0 write them, the rules of lines, escapes
// and numbers, what is refused, and the merge of an import into the store.
#include "data/ContactsStore.h"
#include "data/VCardReader.h"
#include "data/VCardWriter.h"

#include "../QtPrinters.h"
#include "DataTestFiles.h"

#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tallux;
using namespace tallux::test;

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString vCardFixture(const char* name) {
    return QStringLiteral(TALLUX_FIXTURES "/vcard/") + QString::fromLatin1(name);
}

// A record's texts that are not empty, as field=value, then the fields its
// card supplied.
QString summary(const ContactWithFields& record) {
    // The brackets show what the card gave, the texts what the record ends up with. A card with
    // nothing but TEL:1 reads name=1|number=1 [number]: the name was filled in from the number and
    // is therefore not listed.
    QStringList texts;
    for (const ContactText& field : kContactTexts)
        if (!(record.*field.member).isEmpty())
            texts << QLatin1String(field.field) + u'=' + record.*field.member;
    return texts.join(u'|') + QStringLiteral(" [") + record.fieldNames.join(u',') + u']';
}

QStringList summaries(const ContactsCsv& read) {
    QStringList lines;
    for (const ContactWithFields& record : read.records)
        lines << summary(record);
    return lines;
}

Contact contact(const char* name, const char* number) {
    Contact c;
    c.name = text(name);
    c.number = text(number);
    return c;
}

// Every text a card carries, with the characters that need escaping,
// multi-octet characters and lines long enough to fold.
std::vector<Contact> contactsTable() {
    std::vector<Contact> table;
    Contact full = contact("Zoë Ærøskøbing-Łukasiewicz", "+47 900 00 000");
    full.firstname = text("Zoë");
    full.lastname = text("Ærøskøbing-Łukasiewicz");
    full.organization = text("Ærø; Partners, \\ Co");
    full.phone = text("+47 22 00 00 00");
    // The mobile number equals the contact's number, and the writer puts both into one TEL line,
    // marked as cell and preferred; the reader has to fill both fields from it.
    full.mobile = full.number;
    full.homephone = text("+47 22 11 11 11");
    full.email = text("zoe@example.no");
    full.address = text("Main St 1\nBack door");
    full.city = text("São Paulo");
    full.state = text("SP");
    full.zip = text("01000-000");
    // Twelve pieces of 29 or 30 octets come to about 350 before escaping, so this comment runs
    // over several folds. It also ends in a line break, which must survive the way back.
    for (int n = 0; n < 12; ++n)
        full.comment += text("Grüße, 日本語; \\ line %1\n").arg(n);
    table.push_back(full);

    // Only what every contact has.
    table.push_back(contact("Bob", "200"));

    // A number that is none of the typed ones, with the characters of an address.
    Contact sip = contact("Carl", "sip:300@example.org;transport=tcp");
    sip.phone = text("+49 30 1");
    sip.mobile = text("+49 171 2");
    table.push_back(sip);

    // Separators in every kind of value; the same number in two fields.
    Contact separators = contact("Lee; Ann, \\ Jr.", "100,,23");
    separators.firstname = text("Ann, Marie");
    separators.lastname = text("Lee;Smith\\");
    separators.phone = separators.number;
    separators.mobile = separators.number;
    separators.comment = text("ends with a backslash \\");
    table.push_back(separators);

    // Four-octet characters around every fold.
    Contact wide = contact("🙂 Smile", "400");
    for (int n = 0; n < 40; ++n)
        wide.comment += text("🙂");
    table.push_back(wide);
    return table;
}

class VCardTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(VCardTest, ATableOfContactsComesBackFromTheExport) {
    const std::vector<Contact> table = contactsTable();
    std::vector<const Contact*> order;
    for (const Contact& c : table)
        order.push_back(&c);
    ASSERT_TRUE(exportContactsVCard(order, path("out.vcf")));
    const QByteArray bytes = readFile(path("out.vcf"));
    EXPECT_TRUE(bytes.startsWith("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Zo\xC3\xAB"));
    EXPECT_TRUE(bytes.contains("\r\nTEL;TYPE=cell;PREF=1:+47 900 00 000\r\n"));
    // No type, since neither phone nor mobile holds this number; PREF=1 tells the reader that it
    // is the contact's number. The semicolon is escaped as it would be in a text.
    EXPECT_TRUE(bytes.contains("\r\nTEL;PREF=1:sip:300@example.org\\;transport=tcp\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nFN:Lee\\; Ann\\, \\\\ Jr.\r\n"));

    // Every line ends with CR LF, is at most 75 octets and holds whole
    // UTF-8 sequences.
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    // The final CR LF is cut off first, or the split would yield an empty last piece. That leaves
    // the last line without its CR, which is why the loop lets that one line pass.
    const QList<QByteArray> lines = bytes.chopped(2).split('\n');
    int folded = 0;
    for (const QByteArray& line : lines) {
        ASSERT_TRUE(line.endsWith('\r') || &line == &lines.back()) << line.toStdString();
        const QByteArray octets = line.endsWith('\r') ? line.chopped(1) : line;
        EXPECT_LE(octets.size(), 75) << octets.toStdString();
        EXPECT_FALSE(octets.contains('\r')) << octets.toStdString();
        // A new decoder for each line, since a decoder keeps state. A character cut by a fold
        // would leave the next line with stray octets after its space, which counts as an error
        // here.
        QStringDecoder utf8(QStringDecoder::Utf8);
        (void)QString(utf8(octets));
        EXPECT_FALSE(utf8.hasError()) << octets.toStdString();
        folded += octets.startsWith(' ');
    }
    EXPECT_GE(folded, 3);

    const ContactsCsv back = readContactsVCard(path("out.vcf"));
    ASSERT_TRUE(back.error.isEmpty());
    ASSERT_EQ(back.records.size(), table.size());
    // Compared as plain contacts: the cast leaves out fieldNames, which the table does not have.
    for (size_t n = 0; n < table.size(); ++n)
        EXPECT_EQ(static_cast<const Contact&>(back.records[n]), table[n])
            << table[n].name.toStdString();
    // Bob has no first or last name, yet both are listed, since the card carries the name parts
    // even when they are empty. His preferred number has no type and is not taken for a phone as
    // well.
    EXPECT_EQ(back.records[1].fieldNames,
              (QStringList{text("name"), text("firstname"), text("lastname"), text("number")}));
}

// The brackets tell how a name came about. João Mendes has a name that is not listed there: the
// card gave firstname and lastname, and the two were joined. Ann Lee's card gave a display name,
// so name is listed.
TEST(VCardReader, ReadsCardsAsAddressBooksWriteThem) {
    struct Case {
        const char* file;
        // One summary per card, in the order of the file. The \n in the last note of the 2.1 file
        // is a backslash and an n: that version has no such escape, so both characters stay.
        std::vector<const char*> records;
    } cases[] = {
        {"cards-3.0.vcf",
         {"name=Ann Lee|number=+49 30 1234567|firstname=Ann|lastname=Lee|phone=+49 30 "
          "1234567|mobile=+49 171 7654321|email=ann.lee@example.com|address=Suite 4, "
          "Friedrichstraße 12|city=Berlin|zip=10117|comment=Prefers calls after 10, never on "
          "Sundays.\nAsk for extension 12; reception otherwise.|organization=Lee & Partners, "
          "Consulting|homephone=+49 30 7777 "
          "[name,firstname,lastname,number,phone,mobile,homephone,email,address,city,state,zip,"
          "organization,comment]",
          "name=Bob Stone|number=+1 555 0199|firstname=Bob|lastname=Stone|phone=+1 555 0100 "
          "[name,firstname,lastname,number,phone]",
          "name=João Mendes|number=+55 11 91234 5678|firstname=João|lastname=Mendes|mobile=+55 "
          "11 91234 5678|comment=Long note folded across three physical lines, where each "
          "continuation starts with one space. [firstname,lastname,number,mobile,comment]"}},
        {"cards-4.0.vcf",
         {"name=Zoë Ærøskøbing|number=+47-900-00-000|firstname=Zoë|lastname=Ærøskøbing|"
          "phone=+47-22-00-00-00|mobile=+47-900-00-000|email=zoe@example.no|comment=Bitte vor "
          "16 Uhr anrufen: 日本語 geht auch, und Grüße an alle im Büro!|organization=Nordlys "
          "AS|homephone=+47 22 11 11 "
          "[name,firstname,lastname,number,phone,mobile,homephone,email,organization,comment]",
          "name=山田 太郎|number=sip:taro@example.jp|firstname=太郎|lastname=山田|phone=+81 "
          "3-0000-0000|mobile=+81 90-0000-0000|address=1-1 Marunouchi|city=Chiyoda, "
          "Tokyo|zip=100-0005 "
          "[name,firstname,lastname,number,phone,mobile,address,city,state,zip]"}},
        {"cards-2.1.vcf",
         {"name=Jürgen Müller|number=+49 89 1111|firstname=Jürgen|lastname=Müller|phone=+49 89 "
          "1111|mobile=+49 160 2222|email=juergen@example.de|address=Hauptstraße "
          "5|city=München|state=Bayern|zip=80331|comment=Erste Zeile\nZweite Zeile mit ä und "
          "ein sehr langer Text, der mit weichen Zeilenumbrüchen weitergeht.|organization=Müller "
          "€ Co. KG|homephone=+49 89 3333 "
          "[name,firstname,lastname,number,phone,mobile,homephone,email,address,city,state,zip,"
          "organization,comment]",
          "name=Jane Smith|number=+44 20 7946 0000|firstname=Jane|lastname=Smith|phone=+44 20 "
          "7946 0001|comment=A 2.1 note folded at white space keeps the space\\n and its "
          "backslash.|organization=Café Royal "
          "[firstname,lastname,number,phone,organization,comment]"}},
    };
    for (const Case& c : cases) {
        const ContactsCsv read = readContactsVCard(vCardFixture(c.file));
        EXPECT_TRUE(read.error.isEmpty()) << c.file;
        QStringList expected;
        for (const char* record : c.records)
            expected << text(record);
        EXPECT_EQ(summaries(read), expected) << c.file;
    }
}

// How numbers are dealt out, by the PREF case: 1 has preference 3, the mobile number 2 and the
// untyped number 3 both have 2. The lowest value wins, and the earlier of equals, so 2 is the
// number and also mobile; 1, the first left over without a type, becomes phone, and 3 finds no
// field.
TEST(VCardReader, FollowsTheRulesOfLinesEscapesAndNumbers) {
    struct Case {
        // Without PREF the first number leads. For 1, 2 and a work number 3 that makes 1 the
        // number, while phone goes to 3, which outranks the untyped 2. Fax and pager lines do not
        // take part unless the fax line names voice too, and an empty line does not take the lead
        // either.
        const char* name;
        // Bytes and not text, since the character set is part of what is tested: in Windows-1252
        // E9 is é and 80 is €. The byte-order mark stands in a literal of its own because a hex
        // escape takes in all hex digits that follow, and BEGIN starts with two of them, B and E.
        QByteArray bytes;
        const char* records; // summaries, one a line
    } cases[] = {
        {"LF line ends, a tab folds", "BEGIN:VCARD\nFN:Ann\n\tLee\nTEL:1\nEND:VCARD\n",
         "name=AnnLee|number=1 [name,number]"},
        {"CR line ends", "BEGIN:VCARD\rFN:Ann\rTEL:1\rEND:VCARD\r",
         "name=Ann|number=1 [name,number]"},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "BEGIN:VCARD\r\nFN:Zo\xC3\xAB\r\nTEL:1\r\nEND:VCARD\r\n",
         "name=Zoë|number=1 [name,number]"},
        {"UTF-16 with mark", utf16le(text("BEGIN:VCARD\r\nFN:Zoë\r\nTEL:1\r\nEND:VCARD\r\n"), true),
         "name=Zoë|number=1 [name,number]"},
        {"a card the file ends in", "BEGIN:VCARD\r\nFN:Cut\r\nTEL:1",
         "name=Cut|number=1 [name,number]"},
        {"escapes", "BEGIN:VCARD\r\nFN:a\\\\b\\,c\\;d\\ne\\Nf\\:g\\\r\nTEL:1\r\nEND:VCARD\r\n",
         "name=a\\b,c;d\ne\nf\\:g\\|number=1 [name,number]"},
        {"an escaped backslash before a separator",
         "BEGIN:VCARD\r\nN:Lee\\\\;Ann\r\nTEL:1\r\nEND:VCARD\r\n",
         "name=Ann Lee\\|number=1|firstname=Ann|lastname=Lee\\ [firstname,lastname,number]"},
        {"lower PREF wins, the first of equals",
         "BEGIN:VCARD\r\nTEL;PREF=3:1\r\nTEL;TYPE=cell;PREF=2:2\r\nTEL;PREF=2:3\r\nEND:VCARD\r\n",
         "name=2|number=2|phone=1|mobile=2 [number,mobile,phone]"},
        {"a work number takes phone before the others",
         "BEGIN:VCARD\r\nTEL:1\r\nTEL:2\r\nTEL;TYPE=work:3\r\nEND:VCARD\r\n",
         "name=1|number=1|phone=3 [number,phone]"},
        {"a second mobile number is the phone",
         "BEGIN:VCARD\r\nTEL;TYPE=cell:1\r\nTEL;TYPE=cell:2\r\nEND:VCARD\r\n",
         "name=1|number=1|phone=2|mobile=1 [number,mobile,phone]"},
        {"empty, fax and pager numbers go; a voice fax stays",
         "BEGIN:VCARD\r\nTEL;TYPE=cell:\r\nTEL;TYPE=fax:1\r\nTEL;PAGER:2\r\n"
         "TEL;TYPE=fax,voice,home:3\r\nEND:VCARD\r\n",
         "name=3|number=3|homephone=3 [number,homephone]"},
        {"a quoted-printable soft break at the end of the file",
         "BEGIN:VCARD\r\nTEL:1\r\nNOTE;ENCODING=QUOTED-PRINTABLE:a=3Db=\r\n",
         "name=1|number=1|comment=a=b [number,comment]"},
        {"a stray = in quoted-printable stays",
         "BEGIN:VCARD\r\nTEL:1\r\nNOTE;QUOTED-PRINTABLE:50=\r\n% =G0\r\nEND:VCARD\r\n",
         "name=1|number=1|comment=50% =G0 [number,comment]"},
        {"8-bit text without a character set is Windows-1252",
         "BEGIN:VCARD\r\nFN:Caf\xE9 \x80\r\nTEL:1\r\nEND:VCARD\r\n",
         "name=Café €|number=1 [name,number]"},
        {"an unknown character set reads as Latin-1",
         "BEGIN:VCARD\r\nFN;CHARSET=X-NONE/../x:Caf\xE9\r\nTEL:1\r\nEND:VCARD\r\n",
         "name=Café|number=1 [name,number]"},
        {"several notes", "BEGIN:VCARD\r\nTEL:1\r\nNOTE:a\r\nNOTE:b\r\nEND:VCARD\r\n",
         "name=1|number=1|comment=a\nb [number,comment]"},
        {"lines outside cards and unknown lines",
         "TEL:9\r\nBEGIN:VCARD\r\ngarbage\r\n:no "
         "name\r\nX-A;B=\"unclosed:1\r\nTEL:1\r\nEND:VCARD\r\n"
         "TEL:8\r\nEND:VCARD\r\n",
         "name=1|number=1 [number]"},
        {"two cards, one without a number",
         "BEGIN:VCARD\r\nFN:Nobody\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Ann\r\nTEL:1\r\nEND:VCARD\r\n",
         "name=Ann|number=1 [name,number]"},
    };
    // Damage stays within its line: the colon after an open quote is not taken as the separator,
    // so that line is passed over and the TEL:1 after it still counts. Lines before BEGIN and
    // after END belong to no card, so 9 and 8 are not read as numbers.
    for (const Case& c : cases) {
        const ContactsCsv read = parseContactsVCard(c.bytes);
        EXPECT_TRUE(read.error.isEmpty()) << c.name;
        EXPECT_EQ(summaries(read).join(u'\n'), text(c.records)) << c.name;
    }
}

// Refusal hangs on BEGIN:VCARD, not on lines that look like a card: FN and TEL without it are
// refused, as is the BEGIN of a calendar. A card without a number is another matter: it is read
// without an error and yields no record.
TEST(VCardReader, RefusesWhatHasNoCard) {
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"a CSV file", "Name,Number\nAnn,100\n"},
        {"a card's lines without BEGIN", "FN:Ann\r\nTEL:1\r\nEND:VCARD\r\n"},
        {"another BEGIN", "BEGIN:VCALENDAR\r\nTEL:1\r\nEND:VCALENDAR\r\n"},
        {"binary", noise(128 * 1024, 7)},
        // Read once, not once per piece: 8 MB of folds without a colon.
        {"one huge folded line", "BEGIN" + QByteArray(2 * 1024 * 1024, 'x').replace("x", "x\r\n ")},
    };
    for (const Case& c : cases) {
        const ContactsCsv read = parseContactsVCard(c.bytes);
        EXPECT_EQ(read.error, QStringLiteral("The received data cannot be recognized")) << c.name;
        EXPECT_TRUE(read.records.empty()) << c.name;
    }
    const ContactsCsv empty = parseContactsVCard("BEGIN:VCARD\r\nFN:Nobody\r\nEND:VCARD\r\n");
    EXPECT_TRUE(empty.error.isEmpty()) << "a card without a number is a card";
    EXPECT_TRUE(empty.records.empty());

    QTemporaryDir dir;
    EXPECT_EQ(readContactsVCard(dir.filePath(QStringLiteral("missing.vcf"))).error,
              QStringLiteral("Cannot open file"));
    // A folder exists but cannot be opened as a file, so it gets the same message as a missing
    // one.
    EXPECT_EQ(readContactsVCard(dir.path()).error, QStringLiteral("Cannot open file"));
    // The export does not create missing folders; it fails, even with no contacts to write.
    EXPECT_FALSE(exportContactsVCard({}, dir.filePath(QStringLiteral("missing/out.vcf"))));
}

TEST_F(VCardTest, AnImportMergesIntoTheStoreLikeTheCsvImport) {
    ContactsStore store(dir.path() + u'/', path("tallux.ini"));
    store.loadContacts();
    Contact ann = contact("Ann Lee", "100");
    ann.mobile = text("555");
    ann.city = text("Berlin");
    ann.email = text("old@example.org");
    // The star is no field of a card, so it has to come through the merge untouched, as do mobile
    // and city, which the card leaves out.
    ann.starred = true;
    store.addContact(ann, false, true);
    store.addContact(contact("Bob", "200"), false, true);

    // Same number and name: the card's fields change, the others stay.
    const QByteArray file = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nTEL:100\r\n"
                            "EMAIL:ann@example.org\r\nORG:Lee & Co\r\nEND:VCARD\r\n"
                            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bob\r\nTEL;TYPE=home:201\r\n"
                            "END:VCARD\r\n";
    // Ann's card has no mobile number and no address, so these are missing from the record's
    // fieldNames; an empty text alone would not tell a field the card lacks from one it gives as
    // empty.
    std::vector<ContactWithFields> records = parseContactsVCard(file).records;
    store.mergeContacts(records, false);
    ASSERT_EQ(store.contacts().size(), 3u);
    const Contact& merged = *store.contacts()[0];
    EXPECT_EQ(merged.email, QStringLiteral("ann@example.org"));
    EXPECT_EQ(merged.organization, QStringLiteral("Lee & Co"));
    EXPECT_EQ(merged.mobile, QStringLiteral("555"));
    EXPECT_EQ(merged.city, QStringLiteral("Berlin"));
    EXPECT_TRUE(merged.starred);
    // Another number is another contact, as in the CSV import.
    EXPECT_EQ(store.contacts()[2]->number, QStringLiteral("201"));
    // The card's single number is of type home, so it serves as number and homephone alike.
    EXPECT_EQ(store.contacts()[2]->homephone, QStringLiteral("201"));
    const QByteArray saved = readFile(path("Contacts.xml"));
    EXPECT_TRUE(saved.contains("organization=\"Lee &amp; Co\""));
    EXPECT_TRUE(saved.contains("homephone=\"201\""));

    // The same file again changes nothing, so nothing is written.
    QFile::remove(path("Contacts.xml"));
    records = parseContactsVCard(file).records;
    store.mergeContacts(records, false);
    EXPECT_EQ(store.contacts().size(), 3u);
    EXPECT_FALSE(QFile::exists(path("Contacts.xml")));
}
