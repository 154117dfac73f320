// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/ContactsStore.h"
#include "data/ContactsFile.h"

#include "../FileConditions.h"
#include "DataTestFiles.h"
#include "app/Address.h"
#include "app/ProfileFile.h"
#include "app/SettingsStore.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tallux;
using namespace tallux::test;

namespace {

// Tests the contact store over a temporary folder: loading, setting unreadable files aside, taking
// over contacts from the settings file, and adding, merging, deleting, saving and finding
// contacts. RecordingPresence writes down presence calls in order, while FakeList has a filter and
// a row order of its own, so that tests can see how the store deals with both. Stores made by the
// fixture share one folder, so a second store reads what the first one wrote. The account settings
// are global, and tests that change them put them back at the end.
struct RecordingPresence : ContactsPresence {
    // One list for the three kinds of call, marked "+", "-" and "clear", so that a test can
    // compare their order as well as their number.
    QStringList calls;
    void subscribePresence(const QString& number) override { calls << u'+' + number; }
    void unsubscribePresence(const QString& number) override { calls << u'-' + number; }
    void clearPresence(Contact& contact) override {
        calls << QStringLiteral("clear ") + contact.number;
        contact.presenceImage = 7;
    }
};

// A list whose filter hides rows and whose sort puts names in reverse order.
struct FakeList : ContactsListHooks {
    // Plain pointers to contacts the store owns. contactRemoved has to drop the pointer, or rows()
    // would hand out a contact that is gone.
    std::vector<Contact*> all;
    QString filter;
    int changes = 0;
    void clearFilter() override { filter.clear(); }
    // An empty filter shows every row, because every string contains the empty one. With a filter
    // set, whoever reads the rows misses the hidden contacts.
    std::vector<Contact*> rows() const override {
        std::vector<Contact*> shown;
        for (Contact* contact : all)
            if (contact->name.contains(filter))
                shown.push_back(contact);
        return shown;
    }
    void contactAdded(Contact& contact) override { all.push_back(&contact); }
    void contactChanged(Contact&) override { ++changes; }
    void contactRemoved(Contact& contact) override { std::erase(all, &contact); }
    void resort() override {
        std::stable_sort(all.begin(), all.end(),
                         [](const Contact* a, const Contact* b) { return a->name > b->name; });
    }
};

Contact contact(const char* number, const char* name = "") {
    Contact c;
    c.number = QString::fromUtf8(number);
    c.name = QString::fromUtf8(name);
    return c;
}

// The number and name are filled in whatever the field list says. The list names the fields that a
// merge may write into a contact already there, so a value set without its name in the list leaves
// such a contact alone.
ContactWithFields record(const char* number, const char* name, QStringList fields) {
    ContactWithFields r;
    r.number = QString::fromUtf8(number);
    r.name = QString::fromUtf8(name);
    r.fieldNames = std::move(fields);
    return r;
}

// Gives the order of the store, which can differ from the order of the list rows.
QStringList names(const ContactsStore& store) {
    QStringList result;
    for (const auto& c : store.contacts())
        result << c->name;
    return result;
}

class ContactsStoreTest : public ::testing::Test {
protected:
    QString dataDir() const { return dir.path() + u'/'; }
    QString contactsFile() const { return dir.filePath(QStringLiteral("Contacts.xml")); }
    QString settingsFile() const { return dir.filePath(QStringLiteral("tallux.ini")); }
    // No list hooks are set here; tests about rows or the filter install their own. The presence
    // recorder belongs to the fixture, so it outlives a store made in a test body, and it gathers
    // the calls of all stores of that test.
    std::unique_ptr<ContactsStore> makeStore() {
        auto store = std::make_unique<ContactsStore>(dataDir(), settingsFile());
        store->setPresence(&presence);
        return store;
    }
    QTemporaryDir dir;
    RecordingPresence presence;
};

} // namespace

TEST(NormalizeContact, FillsNumberAndName) {
    // An empty number is taken from the phone, then from the mobile: "030" wins over "0171". An
    // empty name is joined from the trimmed first and last name, with equal halves used once
    // ("Lee" and "Lee" give "Lee"), and falls back to the number. The last row has no number to
    // take, so the result is false and the name stays as it was.
    struct Case {
        const char *name, *number, *first, *last, *phone, *mobile;
        bool stored;
        const char *expectedName, *expectedNumber;
    } cases[] = {
        {"", "", "", "", "", "0171", true, "0171", "0171"},
        {"", "", "", "", "030", "0171", true, "030", "030"},
        {"", "1", "", "", "030", "0171", true, "1", "1"},
        {"", "1", "Ann", "Lee", "", "", true, "Ann Lee", "1"},
        {"", "1", "Ann", "", "", "", true, "Ann", "1"},
        {"", "1", "", "Lee", "", "", true, "Lee", "1"},
        {"", "1", "Lee", "Lee", "", "", true, "Lee", "1"},
        {"", "1", " Ann ", " ", "", "", true, "Ann", "1"},
        {"Named", "1", "Ann", "Lee", "", "", true, "Named", "1"},
        {"Nobody", "", "Ann", "Lee", "", "", false, "Nobody", ""},
    };
    for (const Case& c : cases) {
        Contact x;
        x.name = QString::fromUtf8(c.name);
        x.number = QString::fromUtf8(c.number);
        x.firstname = QString::fromUtf8(c.first);
        x.lastname = QString::fromUtf8(c.last);
        x.phone = QString::fromUtf8(c.phone);
        x.mobile = QString::fromUtf8(c.mobile);
        EXPECT_EQ(normalizeContact(x), c.stored) << c.expectedName;
        EXPECT_EQ(x.name, QString::fromUtf8(c.expectedName));
        EXPECT_EQ(x.number, QString::fromUtf8(c.expectedNumber));
    }
}

TEST(ContactsFile, WritesTheDeclarationAndAttributesInOrder) {
    Contact full;
    int n = 0;
    // Gives each text field its own name and its place in the table, such as "number2" for the
    // second, so that a swapped or missing attribute shows in the comparison.
    for (const ContactText& text : kContactTexts)
        full.*text.member = QStringLiteral("%1%2").arg(QLatin1String(text.field)).arg(++n);
    // Replaces the numbered value with the characters that need escaping. Tab and line break have
    // to be written as character references, because an XML parser turns literal ones in an
    // attribute into spaces.
    full.name = QStringLiteral("Zoë & \"Co\" <x>\ttab\nline");
    full.info = QStringLiteral("info");
    full.presence = true;
    full.directory = true;
    const Contact plain = contact("2", "Plain");
    // Compared byte for byte: the declaration ends in CR LF, the lines after it in LF. The second
    // contact shows that empty texts and flags that are off are written out too, not left away.
    EXPECT_EQ(contactsXml({&full, &plain}),
              QStringLiteral("<?xml version=\"1.0\"?>\r\n<contacts>\n\t<contact name=\"Zoë &amp; "
                             "&quot;Co&quot; &lt;x&gt;&#9;tab&#10;line\" number=\"number2\" "
                             "firstname=\"firstname3\" lastname=\"lastname4\" phone=\"phone5\" "
                             "mobile=\"mobile6\" email=\"email7\" address=\"address8\" "
                             "city=\"city9\" state=\"state10\" zip=\"zip11\" comment=\"comment12\" "
                             "id=\"id13\" organization=\"organization14\" "
                             "homephone=\"homephone15\" info=\"info\" presence=\"1\" starred=\"0\" "
                             "directory=\"1\" />\n\t<contact name=\"Plain\" number=\"2\" "
                             "firstname=\"\" lastname=\"\" phone=\"\" mobile=\"\" email=\"\" "
                             "address=\"\" city=\"\" state=\"\" zip=\"\" comment=\"\" id=\"\" "
                             "organization=\"\" homephone=\"\" info=\"\" presence=\"0\" "
                             "starred=\"0\" directory=\"0\" />\n"
                             "</contacts>\n")
                  .toUtf8());

    // Everything comes back, the text with tab and line break included.
    const ContactsFileContent back = parseContactsXml(contactsXml({&full}));
    ASSERT_EQ(back.status, ContactsFileContent::Read);
    ASSERT_EQ(back.contacts.size(), 1u);
    // Compares whole contacts, so a field that is written but not read back, or the reverse, fails
    // here.
    EXPECT_EQ(back.contacts[0], full);
}

TEST_F(ContactsStoreTest, LoadsContactsXml) {
    ASSERT_TRUE(QFile::copy(fixture("Contacts.xml"), contactsFile()));
    auto store = makeStore();
    // The result is the notice for the user; an empty one means there was nothing to tell.
    EXPECT_TRUE(store->loadContacts().isEmpty());
    ASSERT_EQ(store->contacts().size(), 4u);
    const Contact& ann = *store->contacts()[0];
    EXPECT_EQ(ann.name, QStringLiteral("Ann Lee"));
    EXPECT_EQ(ann.firstname, QStringLiteral("Ann"));
    EXPECT_TRUE(ann.starred);
    EXPECT_TRUE(ann.info.isEmpty()); // only presence and directory contacts keep info
    EXPECT_EQ(ann.presenceImage, 7);
    const Contact& withPresence = *store->contacts()[1];
    EXPECT_TRUE(withPresence.presence);
    EXPECT_EQ(withPresence.info, QStringLiteral("Online"));
    const Contact& fromDirectory = *store->contacts()[2];
    EXPECT_TRUE(fromDirectory.directory);
    EXPECT_FALSE(fromDirectory.presence); // only "1" is on
    EXPECT_EQ(fromDirectory.info, QStringLiteral("From directory"));
    EXPECT_EQ(fromDirectory.id, QStringLiteral("d-300"));
    const Contact& escaped = *store->contacts()[3];
    EXPECT_EQ(escaped.name, QStringLiteral("Zoë & \"Co\""));
    EXPECT_EQ(escaped.comment, QStringLiteral("two\nlines"));
    // Loading subscribes nothing; the presence module does that once the stack runs.
    EXPECT_TRUE(presence.calls.isEmpty());
    // The count also shows that loading a good file creates no settings file and keeps no copy
    // aside.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2); // Contacts.xml, contacts.db
}

TEST_F(ContactsStoreTest, AnUnreadableFileIsKeptAsideAndTheUserTold) {
    // The foreign root is well-formed XML and still refused, since its root element is not
    // "contacts". A file of zero bytes counts as unreadable too, not as a list without contacts.
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"broken XML", "<?xml version=\"1.0\"?>\r\n<contacts><contact name=\"a\" number=\"1\">"},
        {"truncated", "<?xml version=\"1.0\"?>\r\n<contacts>\n\t<contact name=\"a\" numb"},
        {"foreign root", "<?xml version=\"1.0\"?>\r\n<calls><contact number=\"1\"/></calls>"},
        {"binary", noise(8192, 11)},
        {"empty", QByteArray()},
    };
    for (const Case& c : cases) {
        // Each case needs an empty folder: a file kept aside by the case before would be counted
        // among the kept files below.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        writeFile(contactsFile(), c.bytes);
        auto store = makeStore();
        const QString notice = store->loadContacts();
        EXPECT_TRUE(notice.contains(QStringLiteral("Contacts.xml.bad-"))) << c.name;
        EXPECT_TRUE(store->contacts().empty()) << c.name;
        // The file has to leave its own name, because the save below writes to that name and would
        // otherwise replace the bytes that could not be read.
        EXPECT_FALSE(QFile::exists(contactsFile())) << c.name;

        // The next save writes a new file and leaves the kept one alone.
        ASSERT_TRUE(store->addContact(contact("9", "New"), true, false)) << c.name;
        EXPECT_TRUE(readFile(contactsFile()).contains("number=\"9\"")) << c.name;
        const QStringList kept =
            QDir(dir.path()).entryList({QStringLiteral("Contacts.xml.bad-*")}, QDir::Files);
        ASSERT_EQ(kept.size(), 1) << c.name;
        // The kept file holds the same bytes as before, not a repaired or shortened form of them.
        EXPECT_EQ(readFile(dir.filePath(kept[0])), c.bytes) << c.name;

        // Told once: the next start finds a good file.
        EXPECT_TRUE(makeStore()->loadContacts().isEmpty()) << c.name;
    }
}

TEST_F(ContactsStoreTest, AFileThatCannotBeOpenedIsNeverOverwritten) {
    writeFile(contactsFile(), "<contacts><contact number=\"1\" name=\"Kept\"/></contacts>");
    // Mode 0200 lets the owner write but not read. The store cannot know what the file holds, yet
    // a save could still go through, and that would lose the contact in it.
    setFileMode(contactsFile(), 0200);
    {
        // Lives to the end of the inner block, so the checks after it run without it. Where the
        // file can still be read in spite of its mode, the test has nothing to show and is
        // skipped.
        WithoutFileRights noRights;
        if (!WithoutFileRights::cannotRead(contactsFile()))
            GTEST_SKIP() << "file permissions do not apply here";
        auto store = makeStore();
        EXPECT_FALSE(store->loadContacts().isEmpty());
        // The contact is accepted although it does not reach the file; a true result here does not
        // mean that it was saved.
        EXPECT_TRUE(store->addContact(contact("2", "New"), true, false));
    }
    // Reading has to be allowed again before the test itself can look into the file.
    setFileMode(contactsFile(), 0600);
    EXPECT_TRUE(readFile(contactsFile()).contains("Kept"));
    EXPECT_FALSE(readFile(contactsFile()).contains("New"));
}

TEST_F(ContactsStoreTest, FirstStartMovesTheSettingsSectionIntoContactsXml) {
    ASSERT_TRUE(QFile::copy(fixture("contacts-section.ini"), settingsFile()));
    // QFile::copy takes over the permissions of the source, which may be read-only. The store has
    // to rewrite this file to remove the section.
    QFile::setPermissions(settingsFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    auto store = makeStore();
    EXPECT_TRUE(store->loadContacts().isEmpty());
    ASSERT_EQ(store->contacts().size(), 4u);
    const Contact& bob = *store->contacts()[0];
    EXPECT_EQ(bob.number, QStringLiteral("200"));
    EXPECT_EQ(bob.name, QStringLiteral("Bob"));
    EXPECT_TRUE(bob.presence);
    EXPECT_EQ(store->contacts()[1]->name, QStringLiteral("300"));
    EXPECT_TRUE(store->contacts()[2]->directory);
    EXPECT_FALSE(store->contacts()[2]->presence);
    EXPECT_EQ(store->contacts()[3]->name, QStringLiteral("Bob again")); // no duplicate check

    // The contacts section goes, and the other sections of the file keep their values.
    const ProfileFile settings = ProfileFile::load(settingsFile());
    EXPECT_FALSE(settings.hasSection(u"Contacts"));
    EXPECT_EQ(settings.read(u"Settings", u"singleMode"), QStringLiteral("1"));
    EXPECT_EQ(settings.read(u"Shortcuts", u"0"), QStringLiteral("keep"));

    // The section is gone by now, so the second store can get these names only from what the first
    // one wrote to Contacts.xml.
    auto again = makeStore();
    again->loadContacts();
    EXPECT_EQ(names(*again), names(*store));
}

TEST_F(ContactsStoreTest, SavingFollowsTheListRowsWithTheFilterCleared) {
    // Declared before the store and so destroyed after it, since the store is given a pointer to
    // it.
    FakeList list;
    auto store = makeStore();
    store->setListHooks(&list);
    store->loadContacts();
    store->addContact(contact("1", "Ann"), false, true);
    store->addContact(contact("2", "Bob"), false, true);
    // The rows are now Bob, Ann, while the contacts were added as Ann, Bob. The saved order below
    // tells which of the two was followed.
    list.resort();
    // Hides Bob. If the rows were read before the filter was cleared, the file would hold Ann
    // alone and Bob would be lost at the next start.
    list.filter = QStringLiteral("Ann");
    ASSERT_TRUE(store->saveContacts());
    EXPECT_TRUE(list.filter.isEmpty());
    const ContactsFileContent saved = readContactsFile(contactsFile());
    ASSERT_EQ(saved.contacts.size(), 2u);
    EXPECT_EQ(saved.contacts[0].name, QStringLiteral("Bob"));
}

TEST_F(ContactsStoreTest, AddingUpdatesTheContactWithThatNumber) {
    auto store = makeStore();
    store->loadContacts();
    Contact first = contact("200", "Bob");
    first.presence = true;
    ASSERT_TRUE(store->addContact(first, true, false));
    EXPECT_EQ(presence.calls, QStringList{QStringLiteral("+200")});
    // With no number, phone or mobile there is nothing to fill the number from, so the contact is
    // refused.
    ASSERT_FALSE(store->addContact(contact(""), true, false));

    // The dialog's fields: the number moves, presence goes with it.
    Contact edited = contact("201", "Robert");
    edited.presence = true;
    edited.email = QStringLiteral("bob@example.org");
    const QStringList dialogFields{QStringLiteral("name"), QStringLiteral("number"),
                                   QStringLiteral("email"), QStringLiteral("presence")};
    presence.calls.clear();
    // The last argument is the number the contact had so far. It is needed to find the contact,
    // because the edited one already carries 201.
    ASSERT_TRUE(store->addContact(edited, true, false, &dialogFields, QStringLiteral("200")));
    ASSERT_EQ(store->contacts().size(), 1u);
    EXPECT_EQ(store->contacts()[0]->number, QStringLiteral("201"));
    EXPECT_EQ(store->contacts()[0]->email, QStringLiteral("bob@example.org"));
    // The old subscription ends before the new one starts, and "clear 200" shows that the contact
    // still has its old number when its presence is cleared. Changing the number first would name
    // 201 in the first two calls and leave 200 subscribed.
    EXPECT_EQ(presence.calls, (QStringList{QStringLiteral("-200"), QStringLiteral("clear 200"),
                                           QStringLiteral("+201")}));

    // Only the named fields change.
    Contact partial = contact("201", "Ignored");
    partial.city = QStringLiteral("Berlin");
    const QStringList cityOnly{QStringLiteral("city")};
    // No former number is given, so the contact is found by its own, 201. The name "Ignored" is
    // not in the field list and has no effect.
    ASSERT_TRUE(store->addContact(partial, true, false, &cityOnly));
    EXPECT_EQ(store->contacts()[0]->name, QStringLiteral("Robert"));
    EXPECT_EQ(store->contacts()[0]->email, QStringLiteral("bob@example.org"));
    EXPECT_EQ(store->contacts()[0]->city, QStringLiteral("Berlin"));

    // Without the check a second contact with the same number is kept.
    ASSERT_TRUE(store->addContact(contact("201", "Twin"), true, true));
    EXPECT_EQ(names(*store), (QStringList{QStringLiteral("Robert"), QStringLiteral("Twin")}));
    // Of several contacts with the number, the first in store order is returned.
    EXPECT_EQ(store->findContactByNumber(QStringLiteral("201"))->name, QStringLiteral("Robert"));
    EXPECT_EQ(readContactsFile(contactsFile()).contacts.size(), 2u);

    // With the check, every contact with the number takes the values.
    Contact both = contact("201", "Both");
    // Without a field list the name is taken over as well, so Robert and Twin both become "Both"
    // and no third contact appears.
    ASSERT_TRUE(store->addContact(both, true, false));
    EXPECT_EQ(names(*store), (QStringList{QStringLiteral("Both"), QStringLiteral("Both")}));
}

TEST_F(ContactsStoreTest, MergingKeepsHandMadeContactsAndDropsMissingDirectoryOnes) {
    FakeList list;
    auto store = makeStore();
    store->setListHooks(&list);
    store->loadContacts();
    Contact handMade = contact("100", "Hand");
    handMade.comment = QStringLiteral("mine");
    Contact listed = contact("200", "Listed");
    listed.directory = true;
    listed.presence = true;
    listed.info = QStringLiteral("Busy");
    Contact gone = contact("300", "Gone");
    // Has the directory flag, but no record below names it, so the merge removes it. "Hand" is not
    // among the records either, but stays because it lacks the flag.
    gone.directory = true;
    gone.presence = true;
    Contact renamed = contact("400", "Old name");
    renamed.directory = true;
    // Added this way, contacts with presence cause no subscribe call, so the calls compared below
    // come from the merge alone.
    for (const Contact& c : {handMade, listed, gone, renamed})
        store->addContact(c, false, true);
    // Matches no name, so a merge that saved the rows without clearing the filter would write an
    // empty list.
    list.filter = QStringLiteral("nothing");

    std::vector<ContactWithFields> records;
    records.push_back(record("200", "Listed", {QStringLiteral("email"), QStringLiteral("info")}));
    records.back().email = QStringLiteral("first@example.org");
    records.back().info = QStringLiteral("ignored while presence shows a status");
    records.push_back(record("200", "Listed", {QStringLiteral("email"), QStringLiteral("id")}));
    records.back().email = QStringLiteral("second@example.org");
    records.back().id = QStringLiteral("d-200");
    // Records match on number and name together. 400 under a new name therefore counts as a new
    // contact, and "Old name", matched by no record, is removed.
    records.push_back(
        record("400", "New name", {QStringLiteral("name"), QStringLiteral("number")}));
    // A record without a match becomes a contact with its name and number, although the field list
    // names neither of them.
    records.push_back(record("500", "Added", {QStringLiteral("presence")}));
    records.back().presence = true;
    records.back().directory = true;
    store->mergeContacts(records, true);

    EXPECT_TRUE(list.filter.isEmpty());
    EXPECT_EQ(names(*store), (QStringList{QStringLiteral("Hand"), QStringLiteral("Listed"),
                                          QStringLiteral("New name"), QStringLiteral("Added")}));
    // Four rows, plus "New name" and "Added", less "Gone" and "Old name", make four again.
    EXPECT_EQ(list.all.size(), 4u);
    const Contact& merged = *store->contacts()[1];
    EXPECT_EQ(merged.email, QStringLiteral("second@example.org")); // records apply in list order
    EXPECT_EQ(merged.id, QStringLiteral("d-200"));
    // The first record lists "info" among its fields, yet a contact with presence keeps the text
    // it shows.
    EXPECT_EQ(merged.info, QStringLiteral("Busy"));
    EXPECT_TRUE(merged.presence); // "presence" was not among the fields
    EXPECT_EQ(store->contacts()[0]->comment, QStringLiteral("mine"));
    EXPECT_TRUE(records[0].matched && records[1].matched);
    EXPECT_FALSE(records[2].matched || records[3].matched);
    // Removal comes before adding. "Old name" had no presence, so its removal causes no call.
    EXPECT_EQ(presence.calls, (QStringList{QStringLiteral("-300"), QStringLiteral("clear 300"),
                                           QStringLiteral("+500")}));
    EXPECT_EQ(readContactsFile(contactsFile()).contacts.size(), 4u);

    // The same answer again (less the record whose value the next one replaces)
    // changes nothing and writes nothing.
    QFile::remove(contactsFile());
    presence.calls.clear();
    records.erase(records.begin());
    // The merge sets these marks in the records it is given, so they have to be reset before the
    // same records are used again.
    for (ContactWithFields& r : records)
        r.matched = false;
    store->mergeContacts(records, true);
    EXPECT_EQ(store->contacts().size(), 4u);
    EXPECT_TRUE(presence.calls.isEmpty());
    // The file was deleted above, so a save of any kind would have made it appear again.
    EXPECT_FALSE(QFile::exists(contactsFile()));

    // Without removal a missing directory contact stays.
    std::vector<ContactWithFields> none;
    store->mergeContacts(none, false);
    EXPECT_EQ(store->contacts().size(), 4u);
}

TEST_F(ContactsStoreTest, ARecordMergesIntoEveryContactWithItsNumberAndName) {
    auto store = makeStore();
    store->loadContacts();
    store->addContact(contact("1", "Same"), false, true);
    store->addContact(contact("1", "Other"), false, true);
    store->addContact(contact("1", "Same"), false, true);
    // The middle contact shares the number but not the name and has to stay untouched, while both
    // contacts called "Same" get the star.
    std::vector<ContactWithFields> records{record("1", "Same", {QStringLiteral("starred")})};
    records[0].starred = true;
    store->mergeContacts(records, false);
    ASSERT_EQ(store->contacts().size(), 3u);
    EXPECT_TRUE(store->contacts()[0]->starred);
    EXPECT_FALSE(store->contacts()[1]->starred);
    EXPECT_TRUE(store->contacts()[2]->starred);
}

TEST_F(ContactsStoreTest, DeletingDropsPresenceFirst) {
    auto store = makeStore();
    store->loadContacts();
    Contact watched = contact("200", "Watched");
    watched.presence = true;
    store->addContact(watched, false, true);
    store->addContact(contact("300", "Plain"), false, true);
    store->deleteContact(store->findContactByNumber(QStringLiteral("200")));
    store->deleteContact(store->findContactByNumber(QStringLiteral("300")));
    EXPECT_TRUE(store->contacts().empty());
    // "clear" is handed the contact itself, so it has to run while the contact still exists. The
    // contact without presence causes no calls at all.
    EXPECT_EQ(presence.calls, (QStringList{QStringLiteral("-200"), QStringLiteral("clear 200")}));
}

TEST_F(ContactsStoreTest, FindsByPresenceAddress) {
    auto store = makeStore();
    store->loadContacts();
    store->addContact(contact("200", "Plain"), false, true);
    Contact watched = contact("200", "Watched");
    watched.presence = true;
    store->addContact(watched, false, true);
    EXPECT_EQ(store->findContactByNumber(QStringLiteral("200"))->name, QStringLiteral("Plain"));
    ASSERT_TRUE(store->findContactByNumber(QStringLiteral("<sip:200>"), true));
    // With the second argument set, the key is a presence address and contacts without presence
    // are passed over. "Plain" comes first in the store and is the answer for the bare number, but
    // not here.
    EXPECT_EQ(store->findContactByNumber(QStringLiteral("<sip:200>"), true)->name,
              QStringLiteral("Watched"));
    EXPECT_FALSE(store->findContactByNumber(QStringLiteral("200"), true));
    // Part of a number finds nothing; the looser match belongs to the look-up of caller names.
    EXPECT_FALSE(store->findContactByNumber(QStringLiteral("20")));
}

TEST_F(ContactsStoreTest, NamesACallerByExactNumberElseByTheFallback) {
    // An exact number wins wherever it stands in the list. Otherwise a contact's number may form
    // the end of the caller's, if it starts early enough: 301234567 starts at position 1 of
    // 0301234567 and fits, but at position 4 of 0049301234567 it does not. 91234567, at position 2
    // of 9991234567, beats 1234567 at position 3 although it was added later. 1212 is first found
    // at position 0 of 12121212, which is not its end, so it gives no name.
    struct Case {
        std::vector<std::pair<const char*, const char*>> contacts; // number, name
        const char* key;
        const char* name;
    } cases[] = {
        {{{"301234567", "Short"}}, "0301234567", "Short"},
        {{{"301234567", "Short"}, {"0301234567", "Exact"}}, "0301234567", "Exact"},
        {{{"0301234567", "Exact"}, {"301234567", "Short"}}, "0301234567", "Exact"},
        {{{"301234567", "Short"}}, "0049301234567", ""},
        {{{"1234567", "First"}, {"91234567", "Later"}}, "9991234567", "Later"},
        {{{"91234567", "First"}, {"34567", "Too far in"}}, "9991234567", "First"},
        {{{"567", "Too short"}}, "1567", ""},
        {{{"1212", "Repeated"}}, "12121212", ""}, // only the first occurrence counts
        {{{"(030) 123-45", "Cleaned"}}, "03012345", "Cleaned"},
        {{{"sip:alice@example.org", "Alice"}}, "alice", "Alice"},
        {{{"example.org", "Host"}}, "example.org", "Host"},
        {{}, "200", ""},
    };
    for (const Case& c : cases) {
        // A fresh store for each case, with nothing loaded and nothing saved, keeps the contacts
        // of one case out of the next.
        auto store = makeStore();
        for (const auto& [number, name] : c.contacts)
            store->addContact(contact(number, name), false, true);
        EXPECT_EQ(store->findContactNameByNumber(QString::fromLatin1(c.key)),
                  QString::fromLatin1(c.name))
            << c.key;
    }

    // The number is taken as it is dialled, dialing prefix included.
    SettingsStore& settings = settingsStore();
    // Copied whole and assigned back at the end, because later tests in the same process read the
    // same settings.
    const AccountRecord saved = settings.account;
    settings.account.dialingPrefix = QStringLiteral("0");
    auto store = makeStore();
    store->addContact(contact("301234567", "Prefixed"), false, true);
    EXPECT_EQ(store->findContactNameByNumber(QStringLiteral("0301234567")),
              QStringLiteral("Prefixed"));
    // The dialled form is now 0301234567, one digit longer than the key, so it is neither equal to
    // the key nor the end of it.
    EXPECT_EQ(store->findContactNameByNumber(QStringLiteral("301234567")), QString());
    settings.account = saved;
}

// Names are looked up in each contact's dialled form, kept from call to call:
// every change of a number, of the contacts or of the dialling rules shows at
// the next look-up.
TEST_F(ContactsStoreTest, NamingFollowsChangesOfNumbersContactsAndRules) {
    // Reports a running engine with a local account and no SIP account, the state in which the
    // dialling rules are passed over.
    struct LocalOnlyEngine : EngineAccountState {
        bool engineRunning() const override { return true; }
        int sipAccountId() const override { return -1; }
        int localAccountId() const override { return 0; }
        bool hasTcpTransport() const override { return false; }
        bool hasTlsTransport() const override { return false; }
    } localOnly;
    SettingsStore& settings = settingsStore();
    const AccountRecord saved = settings.account;
    auto name = [](const ContactsStore& store, const char* key) {
        return store.findContactNameByNumber(QString::fromLatin1(key)).toStdString();
    };

    auto store = makeStore();
    store->addContact(contact("301234567", "Ann"), false, true);
    store->addContact(contact("5550100", "Bob"), false, true);
    // Looks a name up before any rule changes, so that the next look-ups would show a form kept
    // from here by mistake.
    EXPECT_EQ(name(*store, "301234567"), "Ann");

    settings.account.dialingPrefix = QStringLiteral("0");
    EXPECT_EQ(name(*store, "301234567"), "");
    EXPECT_EQ(name(*store, "0301234567"), "Ann");

    // The plan works on the number with its prefix: 301234567 becomes 0301234567, and its leading
    // 0 is then replaced, which gives +49301234567. The key is compared as it stands, so
    // 0301234567 no longer fits.
    settings.account.dialPlan = QStringLiteral("<0:+49>x.");
    EXPECT_EQ(name(*store, "+49301234567"), "Ann");
    EXPECT_EQ(name(*store, "0301234567"), "");

    // Calls by the local account alone take no prefix and no plan.
    setEngineAccountState(&localOnly);
    EXPECT_EQ(name(*store, "301234567"), "Ann");
    // The object registered above is local to this test, so its pointer has to be withdrawn before
    // the test ends. The prefix and the plan apply again at once.
    setEngineAccountState(nullptr);
    EXPECT_EQ(name(*store, "+49301234567"), "Ann");

    // A contact's new number, and a deleted contact.
    Contact renumbered = contact("309999999", "Ann");
    // The former number is given as the contact stores it, not in its dialled form.
    ASSERT_TRUE(store->addContact(renumbered, false, false, nullptr, QStringLiteral("301234567")));
    EXPECT_EQ(name(*store, "+49301234567"), "");
    EXPECT_EQ(name(*store, "+49309999999"), "Ann");
    store->deleteContact(store->findContactByNumber(QStringLiteral("309999999")));
    EXPECT_EQ(name(*store, "+49309999999"), "");
    // Bob is still found after the changes around him: 5550100 gets the prefix, 05550100, and then
    // the plan, +495550100.
    EXPECT_EQ(name(*store, "+495550100"), "Bob");
    settings.account = saved;
}
