// SPDX-License-Identifier: GPL-2.0-or-later
#include "EngineFixture.h"

#include "sip/EngineLog.h"

#include <QFile>

#include <pjsua-lib/pjsua.h>

using namespace tallux;
using namespace tallux::testing;

// Starts the engine over a log file left by an earlier run, writes one marker line and reads the
// file back while the engine still runs, to check its content, line ends and permissions.
TEST_F(EngineTest, LogLinesReachTheFileAtOnceAndOnlyItsOwnerReadsIt) {
    SettingsStore& store = settingsStore();
    store.enableLog = true;
    {
        QFile old(store.logFilePath);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("a line of the last run\n");
        // Others may read the old file before the start, so the last check proves that an existing
        // file is narrowed too, not just a new one.
        old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    }
    ASSERT_TRUE(startEngine());
    logInfo(QStringLiteral("marker of this run"));
    // Read while the engine runs: a crash now must not lose the line.
    QFile file(store.logFilePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("marker of this run"));
    EXPECT_TRUE(text.contains(QByteArray("pjsua version ") + pj_get_version() + " for"))
        << "the stack names its release";
    // The file was opened without QIODevice::Text, so the CR is still in the bytes read.
    EXPECT_TRUE(text.contains("marker of this run\r\n")) << "lines end with CR LF";
    EXPECT_FALSE(text.contains("a line of the last run")) << "each start begins a new log";
    EXPECT_EQ(file.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}
