// SPDX-License-Identifier: GPL-2.0-or-later
// The contact list and the databases hold numbers, names and call history:
// only their owner may open them, whatever the creation mask, also when an
// older version left them open to everyone.
#include "data/CallLog.h"
#include "data/ContactsStore.h"

#include "../FileConditions.h"
#include "DataTestFiles.h"

#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

using namespace tallux;
using namespace tallux::test;

TEST(FileModes, DataFilesAreOpenToTheirOwnerOnly) {
    FixedUmask mask(022);
    struct Case {
        const char* name;
        bool existedOpenToAll; // as an older version left it: 0644
    } cases[] = {{"new files", false}, {"files of an older version", true}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString dataDir = dir.path() + u'/';
        const QString settings = dir.filePath(QStringLiteral("tallux.ini"));
        if (c.existedOpenToAll) {
            ContactsStore(dataDir, settings).loadContacts();
            CallLog::open(dataDir, settings);
            writeFile(dir.filePath(QStringLiteral("Contacts.xml")), "<contacts/>");
            for (const char* name : {"Contacts.xml", "call_log.db", "contacts.db"})
                setFileMode(dir.filePath(QString::fromLatin1(name)), 0644);
        }

        ContactsStore contacts(dataDir, settings);
        contacts.loadContacts();
        Contact bob;
        bob.number = QStringLiteral("200");
        ASSERT_TRUE(contacts.addContact(bob, true, false)) << c.name;
        auto log = CallLog::open(dataDir, settings);
        // The write-ahead log and its index exist while the database is open.
        log->repository().insert({0, QStringLiteral("c1"), QStringLiteral("200"),
                                  QStringLiteral("Bob"), CallType::Incoming, 1700000000, 0,
                                  QString()});

        for (const char* name :
             {"Contacts.xml", "call_log.db", "contacts.db", "call_log.db-wal", "call_log.db-shm"})
            EXPECT_EQ(fileMode(dir.filePath(QString::fromLatin1(name))), 0600)
                << c.name << ": " << name;
    }
}
