// SPDX-License-Identifier: GPL-2.0-or-later
// The remote directory's answers and request address: every accepted shape,
// malformed and half-wrong answers, the refresh from Cache-Control, the
// placeholders of the address and the retry delays.
#include "data/DirectoryAnswer.h"

#include "../QtPrinters.h"
#include "DataTestFiles.h"

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// Feeds literal answers, headers and addresses to the directory functions and compares whole
// results, mostly from tables. For contacts, summary flattens the parsed answer into lines and
// strings turns a table's literals into the same list type, while field reads a single text by
// name through kContactTexts, with info handled apart and an empty string for an unknown name. The
// shape tests go through parseDirectoryBody, which has to tell JSON from XML by itself; other
// tests call the parser of one format directly. The tests share no state, so their order does not
// matter.
QString field(const Contact& contact, const char* name) {
    if (std::string_view(name) == "info")
        return contact.info;
    for (const ContactText& text : kContactTexts)
        if (std::string_view(text.field) == name)
            return contact.*text.member;
    return {};
}

// "number|name|phone|mobile|D" per contact, D for the directory mark, then
// the supplied fields in order.
QStringList summary(const DirectoryAnswer& answer) {
    // P and S follow D for the presence and starred flags, so "DP [number,presence,starred]" means
    // that both flags were supplied but only presence was set. All texts go into one arg call,
    // which keeps a "%1" inside a contact's name from being replaced by a later value.
    QStringList lines;
    for (const ContactWithFields& c : answer.contacts)
        lines << QStringLiteral("%1|%2|%3|%4|%5%6%7 [%8]")
                     .arg(c.number, c.name, c.phone, c.mobile,
                          c.directory ? QStringLiteral("D") : QString(),
                          c.presence ? QStringLiteral("P") : QString(),
                          c.starred ? QStringLiteral("S") : QString(), c.fieldNames.join(u','));
    return lines;
}

// Keeps the order of the texts, so comparing the result with summary checks the order of the
// contacts as well as their content.
QStringList strings(const std::vector<const char*>& texts) {
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

} // namespace

// A refresh of -1 means that no usable value was supplied: the string "300" gives -1, the integer
// 300 gives 300. Silent is optional, which keeps an absent member apart from a 0. Recognized
// speaks of the contacts alone, so an answer with only a presence list is not recognized although
// its entry is read. A contact without a usable name shows its number instead, as in "600|600",
// and "name" is then missing from its field list.
TEST(DirectoryAnswerTest, JsonShapes) {
    struct Case {
        const char* body;
        bool recognized;
        std::vector<const char*> contacts;
        int refresh;
        std::optional<int> silent;
        int presenceEntries;
    } cases[] = {
        {R"([{"name":"A","number":"100"}])", true, {"100|A|||D [name,number]"}, -1, {}, 0},
        {"[]", true, {}, -1, {}, 0},
        {"null", true, {}, -1, {}, 0},
        {R"({"refresh":300,"silent":1,"items":[{"name":"B","phone":"200"}]})",
         true,
         {"200|B|200||D [name,phone,number]"},
         300,
         1,
         0},
        {R"({"items":null})", true, {}, -1, {}, 0},
        // Only a presence list: the contacts are not touched.
        {R"({"presence":[{"number":"100","status":"online"}]})", false, {}, -1, {}, 1},
        {R"({"items":"none"})", false, {}, -1, {}, 0},
        {R"({"refresh":"300","items":[]})", true, {}, -1, {}, 0},
        // The number from "number", else "phone", else "telephone".
        {R"([{"telephone":"300","mobile":"301"},{"number":"400","phone":"401"}])",
         true,
         {"300|300||301|D [mobile,number]", "400|400|401||D [phone,number]"},
         -1,
         {},
         0},
        // Flags are integers; members of other kinds count as absent.
        {R"([{"number":"500","name":7,"presence":1,"starred":0,"email":["x"]}])",
         true,
         {"500|500|||DP [number,presence,starred]"},
         -1,
         {},
         0},
        // A record without any number is dropped.
        {R"([{"name":"Nobody"},{"number":"600"}])", true, {"600|600|||D [number]"}, -1, {}, 0},
        // An item that is not an object stops the reading; what came before stays.
        {R"({"items":[{"number":"700"},5,{"number":"701"}],"presence":[{"number":"700","status":"busy"}]})",
         true,
         {"700|700|||D [number]"},
         -1,
         {},
         0},
        // Not JSON and not XML.
        {"{\"items\": [", false, {}, -1, {}, 0},
        {"", false, {}, -1, {}, 0},
    };
    for (const Case& c : cases) {
        const DirectoryAnswer answer = parseDirectoryBody(QByteArray(c.body));
        EXPECT_EQ(answer.recognized, c.recognized) << c.body;
        EXPECT_EQ(summary(answer), strings(c.contacts)) << c.body;
        EXPECT_EQ(answer.refresh, c.refresh) << c.body;
        EXPECT_EQ(answer.silent, c.silent) << c.body;
        // Reading that stops at a bad item also skips what follows the list: the answer with 5
        // among its items keeps contact 700 but has 0 presence entries.
        EXPECT_EQ(int(answer.presence.size()), c.presenceEntries) << c.body;
    }
}

// Arrays nested past the JSON reader's limit (an answer a fuzzer found) are
// refused like any other answer that is neither JSON nor XML.
TEST(DirectoryAnswerTest, JsonNestedTooDeepIsRefused) {
    const QByteArray body = test::readFile(test::fixture("directory-nested-too-deep.json"));
    // readFile returns empty bytes when the fixture cannot be opened, and those would be refused
    // too; the count makes sure that the nesting is what is being tested.
    ASSERT_GT(body.count('['), 1000);
    // Starts as true so that the check below proves the parser cleared it.
    bool validJson = true;
    EXPECT_FALSE(parseDirectoryJson(body, &validJson).recognized);
    EXPECT_FALSE(validJson);
    const DirectoryAnswer answer = parseDirectoryBody(body);
    EXPECT_FALSE(answer.recognized);
    EXPECT_TRUE(answer.contacts.empty());
}

// Seven of the ten entries survive: those without a status, without a number, or with a number
// that is not a string are dropped. An unknown word still yields an entry, with 1 as its value.
// "ring" and "phone" both give 5 and are told apart only by the flag that follows.
TEST(DirectoryAnswerTest, JsonPresenceListMapsStatusWords) {
    const DirectoryAnswer answer = parseDirectoryJson(QByteArray(R"({"presence":[
        {"number":"1","status":"offline"},
        {"number":"2","status":"online","info":"At desk"},
        {"number":"3","status":"away"},
        {"number":"4","status":"busy"},
        {"number":"5","status":"ring"},
        {"number":"6","status":"phone"},
        {"number":"7","status":"Online"},
        {"number":"8"},
        {"status":"online"},
        {"number":9,"status":"online"}
    ]})"));
    const std::vector<DirectoryPresence> expected = {
        {QStringLiteral("1"), 2, false, {}},
        {QStringLiteral("2"), 4, false, QStringLiteral("At desk")},
        {QStringLiteral("3"), 3, false, {}},
        {QStringLiteral("4"), 6, false, {}},
        {QStringLiteral("5"), 5, true, {}},
        {QStringLiteral("6"), 5, false, {}},
        {QStringLiteral("7"), 1, false, {}}, // the words are case-sensitive
    };
    EXPECT_EQ(answer.presence, expected);
}

// The root element decides how entries are read. A number may be filled from a later phone without
// being listed as supplied: the unit with only Phone3="203" gets 203 as its number, yet its fields
// are just "mobile". A fourth telephone is ignored, and so is an element that is neither an entry
// nor a directory entry. Unlike a JSON list with a bad item, XML that breaks off keeps nothing,
// not even the contact already read.
TEST(DirectoryAnswerTest, XmlShapes) {
    struct Case {
        const char* body;
        bool recognized;
        std::vector<const char*> contacts;
        int refresh;
        std::optional<int> silent;
    } cases[] = {
        {R"(<contacts refresh="120" silent="1"><contact name="A" number="100" presence="1" starred="0"/><contact name="NoNumber"/></contacts>)",
         true,
         {"100|A|||DP [name,number,presence,starred]"},
         120,
         1},
        {R"(<YealinkIPPhoneBook><Menu Name="x"><Unit Name="B" Phone1="200" Phone2="201" Phone3="202"/><Unit Phone3="203"/></Menu><Menu><Unit Name="C" Phone1="300"/></Menu></YealinkIPPhoneBook>)",
         true,
         {"200|B|201|202|D [name,number,phone,mobile]", "203|203||203|D [mobile]",
          "300|C|||D [name,number]"},
         -1,
         {}},
        // Any other root: entries whose telephone children fill number, phone, mobile.
        {R"(<IPPhoneDirectory><DirectoryEntry><Name>D</Name><Telephone>400</Telephone><Telephone>401</Telephone><Telephone>402</Telephone><Telephone>403</Telephone></DirectoryEntry><entry><name>E</name><extension>500</extension><info>desk</info><starred>1</starred></entry><other><extension>9</extension></other></IPPhoneDirectory>)",
         true,
         {"400|D|401|402|D [name,number,phone,mobile]", "500|E|||DS [name,number,info,starred]"},
         -1,
         {}},
        {"<list/>", true, {}, -1, {}},
        {"<contacts><contact number=\"1\">", false, {}, -1, {}},
        {"not a directory", false, {}, -1, {}},
    };
    for (const Case& c : cases) {
        const DirectoryAnswer answer = parseDirectoryBody(QByteArray(c.body));
        EXPECT_EQ(answer.recognized, c.recognized) << c.body;
        EXPECT_EQ(summary(answer), strings(c.contacts)) << c.body;
        EXPECT_EQ(answer.refresh, c.refresh) << c.body;
        EXPECT_EQ(answer.silent, c.silent) << c.body;
    }
    // The line break is written as a character reference because an XML reader turns a literal one
    // inside an attribute into a space.
    const DirectoryAnswer info = parseDirectoryXml(QByteArray(
        R"(<contacts><contact number="1" info="On leave" comment="a&#10;b"/></contacts>)"));
    // Stops the test before the indexing below could reach into an empty list.
    ASSERT_EQ(info.contacts.size(), 1u);
    EXPECT_EQ(field(info.contacts[0], "info"), QStringLiteral("On leave"));
    EXPECT_EQ(field(info.contacts[0], "comment"), QStringLiteral("a\nb"));
}

TEST(DirectoryAnswerTest, CsvAnswersUseTheContactsColumnsAndNoDirectoryMark) {
    // Header names in any case: HTTP/2 sends them in lower case.
    const struct {
        const char* headers;
        bool csv;
    } headerCases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Type: text/csv\r\n\r\n", true},
        {"HTTP/2 200 \r\ncontent-type: text/csv; charset=utf-8\r\n\r\n", true},
        {"HTTP/1.1 200 OK\r\nCONTENT-TYPE:text/csv\r\n\r\n", true},
        {"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n", false},
        {"HTTP/1.1 200 OK\r\nX-Note: Content-Type: text/csv\r\n\r\n", false},
        {"HTTP/1.1 200 OK\r\n\r\n", false},
    };
    // The name has to begin a header line: the X-Note row contains the wanted text, but only
    // within its value, and does not count.
    for (const auto& c : headerCases)
        EXPECT_EQ(isCsvAnswer(QString::fromLatin1(c.headers)), c.csv) << c.headers;

    // The mark comes from the Directory column here, 0 for Ann and 1 for Bob, instead of being set
    // on each contact as in the JSON and XML answers. The row of bare commas has no number and is
    // dropped.
    const DirectoryAnswer answer =
        parseDirectoryCsv(QByteArray("Name,Number,Directory\nAnn,100,0\nBob,200,1\n,,\n"));
    EXPECT_TRUE(answer.recognized);
    EXPECT_EQ(summary(answer), strings({"100|Ann||| [name,number,directory]",
                                        "200|Bob|||D [name,number,directory]"}));
    // Without a number column no row could become a contact, so the whole answer is refused.
    EXPECT_FALSE(parseDirectoryCsv(QByteArray("Name,Email\nAnn,a@b\n")).recognized);
}

// Positive values are brought into the range from 60 to 86400 seconds: 10 becomes 60 and 100000
// becomes 86400. A zero or a word is not raised to 60 but gives -1, the same as no value at all. A
// max-age in another header is ignored.
TEST(DirectoryAnswerTest, CacheControlGivesTheRefreshWithinItsLimits) {
    struct Case {
        const char* headers;
        int refresh;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nCache-Control: max-age=10\r\n\r\n", 60},
        {"HTTP/1.1 200 OK\r\nCache-Control: max-age=100000\r\n\r\n", 86400},
        {"HTTP/1.1 200 OK\r\ncache-control: public, MAX-AGE=300\r\nX: y\r\n\r\n", 300},
        {"HTTP/1.1 200 OK\r\nCache-Control: no-cache\r\nX-Max: max-age=300\r\n\r\n", -1},
        {"HTTP/1.1 200 OK\r\nCache-Control: max-age=0\r\n\r\n", -1},
        {"HTTP/1.1 200 OK\r\nCache-Control: max-age=abc\r\n\r\n", -1},
        {"HTTP/1.1 200 OK\r\n\r\n", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cacheControlRefresh(QString::fromLatin1(c.headers)), c.refresh) << c.headers;
}

// The first three %s take the three values in turn, percent-encoded, so the colon before 5060
// becomes %3A; a fourth %s stays as it is. A * in the address becomes %, while one inside a value
// arrives as %2A. Escapes already in the address, such as %20, are not encoded again. The sequence
// is joined with & if the address has a query, otherwise with ?.
TEST(DirectoryAnswerTest, RequestAddressFillsTheAccountAndTheSequence) {
    auto expand = [](const QString& text) {
        // Works on a copy, since replace changes the string it is called on and text is const.
        return QString(text).replace(QStringLiteral("{version}"), QStringLiteral("3.22.5"));
    };
    struct Case {
        const char* directory;
        int sequence;
        const char* address;
    } cases[] = {
        {"http://d.example/list?u=%s&p=%s", 0, "http://d.example/list?u=alice&p=s3cret&sequence=0"},
        {"http://d.example/list", 1, "http://d.example/list?sequence=1"},
        {"http://d.example/a%20b?x=*&s=%s&t=%s&h=%s&n=%s", 2,
         "http://d.example/a%20b?x=%&s=alice&t=s3cret&h=pbx.example%3A5060&n=%s&sequence=2"},
        {"http://d.example/{version}/list.json", 0, "http://d.example/3.22.5/list.json?sequence=0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(directoryAddress(QString::fromLatin1(c.directory), QStringLiteral("alice"),
                                   QStringLiteral("s3cret"), QStringLiteral("pbx.example:5060"),
                                   c.sequence, expand),
                  QString::fromLatin1(c.address))
            << c.directory;
    // Values with separators stay one value.
    EXPECT_EQ(
        directoryAddress(QStringLiteral("http://d/?p=%s"), QStringLiteral("a&b*c"), {}, {}, 0),
        QStringLiteral("http://d/?p=a%26b%2Ac&sequence=0"));
}

TEST(DirectoryAnswerTest, RetriesWaitFailuresCubedTimesTenSecondsAtMostADay) {
    EXPECT_EQ(directoryRetryDelayMs(1), 10000);
    EXPECT_EQ(directoryRetryDelayMs(2), 80000);
    EXPECT_EQ(directoryRetryDelayMs(3), 270000);
    // The last count below the limit: 20 cubed is 8000, times 10000 ms. With 21 the product would
    // be 92610000, more than the 86400000 ms of a day.
    EXPECT_EQ(directoryRetryDelayMs(20), 80000000);
    EXPECT_EQ(directoryRetryDelayMs(21), 86400000);
    // The cube of 5000 is 125000000000, beyond 32 bits, so the limit has to hold without the
    // product wrapping round first.
    EXPECT_EQ(directoryRetryDelayMs(5000), 86400000);
}
