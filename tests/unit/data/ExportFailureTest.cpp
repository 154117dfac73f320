// SPDX-License-Identifier: GPL-2.0-or-later
// An export that cannot be finished (a full disk, a size limit) leaves the
// file it was to replace as it was, and says it failed.
#include "data/CallLog.h"
#include "data/CallLogExchange.h"
#include "data/ContactsExchange.h"
#include "data/VCardWriter.h"

#include "../FileConditions.h"
#include "DataTestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tallux;
using namespace tallux::test;

namespace {

// Enough rows that the file cannot stay below the size limit of the test.
constexpr int kRows = 400;
constexpr rlim_t kSizeLimit = 4096;

struct Exports {
    QTemporaryDir dir;
    std::unique_ptr<CallLog> log;
    std::vector<Contact> contacts;

    Exports() {
        log = CallLog::open(dir.path() + u'/', dir.filePath(QStringLiteral("tallux.ini")));
        log->repository().beginTransaction();
        for (int n = 0; n < kRows; ++n) {
            log->repository().insert({0, QStringLiteral("call-%1").arg(n), QStringLiteral("200"),
                                      QStringLiteral("Caller %1").arg(n), CallType::Incoming,
                                      1700000000 + n, 5, QStringLiteral("Busy")});
            Contact contact;
            contact.number = QString::number(1000 + n);
            contact.name = QStringLiteral("Contact %1").arg(n);
            contacts.push_back(contact);
        }
        log->repository().commit();
    }
    std::vector<const Contact*> contactList() const {
        std::vector<const Contact*> list;
        for (const Contact& contact : contacts)
            list.push_back(&contact);
        return list;
    }
};

} // namespace

TEST(ExportFailure, LeavesTheOldFileAndReportsIt) {
    Exports exports;
    struct Export {
        const char* name;
        bool (*run)(Exports&, const QString&);
    } kinds[] = {
        {"call log CSV",
         [](Exports& e, const QString& path) {
             return exportCallLogCsv(e.log->repository(), QString(), path);
         }},
        {"call log XML",
         [](Exports& e, const QString& path) {
             return exportCallLogXml(e.log->repository(), QString(), path);
         }},
        {"contacts CSV",
         [](Exports& e, const QString& path) {
             return exportContactsCsv(e.contactList(), path);
         }},
        {"contacts XML",
         [](Exports& e, const QString& path) {
             return exportContactsXml(e.contactList(), path);
         }},
        {"contacts vCard",
         [](Exports& e, const QString& path) {
             return exportContactsVCard(e.contactList(), path);
         }},
    };
    const QByteArray old = "the export of last week\n";
    for (const Export& kind : kinds) {
        const QString target = exports.dir.filePath(QStringLiteral("old export"));
        writeFile(target, old);
        {
            FileSizeLimit limit(kSizeLimit);
            EXPECT_FALSE(kind.run(exports, target)) << kind.name;
        }
        EXPECT_EQ(readFile(target), old) << kind.name;
        // Nothing is left behind beside it either.
        EXPECT_EQ(QDir(exports.dir.path()).entryList({QStringLiteral("old export*")}, QDir::Files),
                  QStringList(QStringLiteral("old export")))
            << kind.name;

        // Without the limit the same export replaces it.
        EXPECT_TRUE(kind.run(exports, target)) << kind.name;
        EXPECT_GT(readFile(target).size(), qsizetype(kSizeLimit)) << kind.name;
    }
}

// A full device in the target's place: the failure is reported, and the
// device is written, never replaced by a file.
TEST(ExportFailure, AFullDeviceIsReportedAndStaysADevice) {
    Exports exports;
    const QString device = exports.dir.filePath(QStringLiteral("full"));
    if (!makeFullDevice(device))
        GTEST_SKIP() << "devices cannot be made here";
    EXPECT_FALSE(exportCallLogCsv(exports.log->repository(), QString(), device));
    EXPECT_FALSE(exportCallLogXml(exports.log->repository(), QString(), device));
    EXPECT_FALSE(exportContactsCsv(exports.contactList(), device));
    EXPECT_FALSE(exportContactsXml(exports.contactList(), device));
    EXPECT_FALSE(exportContactsVCard(exports.contactList(), device));
    EXPECT_FALSE(QFileInfo(device).isFile());
    EXPECT_TRUE(QFileInfo(device).exists());
}
