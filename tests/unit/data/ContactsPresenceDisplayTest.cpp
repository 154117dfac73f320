// SPDX-License-Identifier: GPL-2.0-or-later
// Presence states on contacts: SIP states reach the contacts with presence
// on whose presence address matches, directory states every contact of the
// number; resetting clears only texts that presence wrote.
#include "data/ContactsPresenceDisplay.h"

#include "app/SettingsStore.h"
#include "data/ContactsStore.h"

#include "../QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// Drives showContactPresence and clearContactPresence against a ContactsStore of four contacts and
// checks both the contacts' fields and what the list was told. CountingList takes the place of the
// contact list and records the names of changed contacts and the filter clears. The fixture hooks
// it up before adding contacts, so its rows follow the store. Tests address contacts by position:
// 0 to 2 share the number 201, and 3 has 202.
struct CountingList : ContactsListHooks {
    std::vector<Contact*> all;
    QStringList changed;
    int filterClears = 0;
    void clearFilter() override { ++filterClears; }
    std::vector<Contact*> rows() const override { return all; }
    void contactAdded(Contact& contact) override { all.push_back(&contact); }
    void contactChanged(Contact& contact) override { changed << contact.name; }
    void contactRemoved(Contact& contact) override { std::erase(all, &contact); }
    void resort() override {}
};

class ContactsPresenceDisplayTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    std::unique_ptr<ContactsStore> store;
    CountingList list;

    // The settings are global to the process, so they are replaced whole: nothing an earlier test
    // set carries over.
    void SetUp() override {
        settingsStore() = SettingsStore();
        settingsStore().account.domain = QStringLiteral("pbx.example");
        store = std::make_unique<ContactsStore>(folder.path() + u'/',
                                                folder.filePath(QStringLiteral("t.ini")));
        store->setListHooks(&list);
        add("Ann", "201", true, false);
        add("Ann at home", "201", true, true);
        add("Ann plain", "201", false, false);
        add("Ben", "202", true, false);
        // Emptied last, so that a test compares names reported by its own calls and not by the
        // set-up.
        list.changed.clear();
    }
    void add(const char* name, const char* number, bool presence, bool starred) {
        Contact contact;
        contact.name = QString::fromUtf8(name);
        contact.number = QString::fromUtf8(number);
        contact.presence = presence;
        contact.starred = starred;
        // The same text on contacts with and without presence lets a test tell a text that was
        // there before from one that presence wrote.
        contact.info = QStringLiteral("note");
        // The last argument skips the number check; with it off, the second and third 201 would
        // update the first.
        store->addContact(contact, false, true);
    }
    const Contact& at(size_t i) const { return *store->contacts()[i]; }
};

} // namespace

TEST_F(ContactsPresenceDisplayTest, SipStatesReachThePresenceContactsOfTheAddress) {
    const QString address = contactPresenceAddress(QStringLiteral("201"));
    ASSERT_FALSE(address.isEmpty());
    // The result counts the contacts reached: Ann and Ann at home. Ann plain has the number but no
    // presence flag.
    EXPECT_EQ(showContactPresence(*store, address, 6, false, QStringLiteral("Busy"),
                                  PresenceMatch::SipAddress),
              2);
    EXPECT_EQ(list.changed, (QStringList{QStringLiteral("Ann"), QStringLiteral("Ann at home")}));
    EXPECT_EQ(at(0).presenceImage, 6);
    EXPECT_EQ(at(1).info, QStringLiteral("Busy"));
    EXPECT_EQ(at(2).presenceImage, 7) << "no presence flag, no SIP state";
    EXPECT_EQ(at(2).info, QStringLiteral("note"));
    EXPECT_EQ(at(3).presenceImage, 7);

    // The bare number is no presence address.
    EXPECT_EQ(
        showContactPresence(*store, QStringLiteral("201"), 4, false, {}, PresenceMatch::SipAddress),
        0);
}

TEST_F(ContactsPresenceDisplayTest, DirectoryStatesReachEveryContactOfTheNumber) {
    // By number the presence flag does not matter, so Ann plain makes three.
    EXPECT_EQ(showContactPresence(*store, QStringLiteral("201"), 5, true, QStringLiteral("Ringing"),
                                  PresenceMatch::Number),
              3);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(at(i).ringing) << i;
        EXPECT_EQ(at(i).presenceImage, 5) << i;
    }
    EXPECT_FALSE(at(3).ringing);
}

TEST_F(ContactsPresenceDisplayTest, ClearingResetsOnlyWhatPresenceShowed) {
    showContactPresence(*store, QStringLiteral("201"), 5, true, QStringLiteral("Ringing"),
                        PresenceMatch::Number);
    list.changed.clear();
    Contact& first = *store->contacts()[0];
    clearContactPresence(*store, &first);
    EXPECT_EQ(list.filterClears, 1);
    EXPECT_EQ(list.changed, QStringList{QStringLiteral("Ann")});
    EXPECT_EQ(first.presenceImage, 7);
    EXPECT_FALSE(first.ringing);
    // The earlier "note" does not come back: "Ringing" had replaced it, and clearing leaves the
    // text empty.
    EXPECT_TRUE(first.info.isEmpty());

    clearContactPresence(*store, nullptr);
    // One entry from the first call and four from the null call, which reports contacts with
    // nothing left to reset as well.
    EXPECT_EQ(list.changed.size(), 5);
    EXPECT_TRUE(at(1).info.isEmpty());
    EXPECT_FALSE(at(1).ringing);
    EXPECT_EQ(at(3).info, QStringLiteral("note")) << "a text presence never showed stays";
}
