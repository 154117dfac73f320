// SPDX-License-Identifier: GPL-2.0-or-later
// The real program looks for a telephony headset when its engine starts, only
// with headset support on, and writes what it found to the stack's log under
// the sender "Hid". (Test machines have no headset; one that has finds it.)
#include "support/ProgramCopy.h"

#include <QRegularExpression>

using namespace tallux::testing;

TEST(HeadsetStart, TheEngineLooksForTheHeadsetOnlyWithHeadsetSupport) {
    for (const bool support : {true, false}) {
        QTemporaryDir root;
        Copy copy(root, QStringLiteral("a"),
                  QStringLiteral("enableLog=1\r\nheadsetSupport=%1\r\n").arg(int(support)));
        const QString log = copy.dir + QStringLiteral("/tallux_log.txt");
        copy.startOwner();
        // The headset is looked for in the same start, after the transports.
        ASSERT_TRUE(waitFor([&] { return readFile(log).contains("Create transport"); }));
        EXPECT_EQ(copy.run({QStringLiteral("/exit")}).exitCode, 0);

        const QStringList hid = QString::fromUtf8(readFile(log))
                                    .split(u'\n')
                                    .filter(QRegularExpression(QStringLiteral("\\sHid\\s")));
        EXPECT_EQ(hid.isEmpty(), !support) << hid.join(u'|').toStdString();
        if (support) {
            const QRegularExpression found(
                QStringLiteral("Telephony Device not found|Device Selected"));
            EXPECT_FALSE(hid.filter(found).isEmpty());
        }
    }
}
