// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/DamagedFile.h"

#include "DataTestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tallux;
using namespace tallux::test;

namespace {

// Checks that moveAside takes a damaged file out of the way together with its companions. Each
// case fills a fresh temporary directory with the file and some of the endings listed here, calls
// moveAside with the full list, then compares content and existence under the old and the new
// name.
const QStringList kEndings{QStringLiteral("-journal"), QStringLiteral("-wal"),
                           QStringLiteral("-shm")};

} // namespace

// A database's journals go with it, whichever of them are there, and the
// kept name is one that neither the file nor any journal has taken.
TEST(DamagedFile, MovesTheFileAndItsCompanionsTogether) {
    struct Case {
        const char* name;
        QStringList present;
        bool nameTaken; // an earlier copy holds the first choice of name
    } cases[] = {
        {"no companions", {}, false},
        {"a journal", {QStringLiteral("-journal")}, false},
        {"wal and shm", {QStringLiteral("-wal"), QStringLiteral("-shm")}, false},
        {"all, first name taken by a journal", kEndings, true},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("call_log.db"));
        writeFile(path, "damaged");
        for (const QString& ending : c.present)
            writeFile(path + ending, ending.toUtf8());
        // Taken before the call, so the clock may reach the next second in between; kept then
        // differs from this name anyway and the checks below still hold.
        const QString firstChoice =
            path + QStringLiteral(".bad-") +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        // Only the journal's name is taken, so a look at the bare first choice alone would find it
        // free.
        if (c.nameTaken)
            writeFile(firstChoice + QStringLiteral("-journal"), "earlier");

        const QString kept = moveAside(path, kEndings);
        ASSERT_FALSE(kept.isEmpty()) << c.name;
        if (c.nameTaken) {
            EXPECT_NE(kept, firstChoice) << c.name;
            EXPECT_EQ(readFile(firstChoice + QStringLiteral("-journal")), "earlier") << c.name;
        }
        EXPECT_EQ(readFile(kept), "damaged") << c.name;
        EXPECT_FALSE(QFile::exists(path)) << c.name;
        for (const QString& ending : kEndings) {
            // Equality works both ways: a companion that was absent must not appear under the new
            // name either.
            EXPECT_EQ(QFile::exists(kept + ending), c.present.contains(ending)) << c.name;
            EXPECT_FALSE(QFile::exists(path + ending)) << c.name;
            if (c.present.contains(ending)) {
                EXPECT_EQ(readFile(kept + ending), ending.toUtf8()) << c.name;
            }
        }
    }
}
