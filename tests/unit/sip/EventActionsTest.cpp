// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/EventActions.h"
#include "sip/ActionShell.h"

#include "../TestHttpServer.h"

#include <QFile>
#include <QTemporaryDir>

#include "../QtPrinters.h"
#include "RecordingActionShell.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tallux;
using namespace tallux::test;

namespace {

// Fires the functions for call events and shortcuts against settings whose commands are small sh
// scripts, then compares what those scripts wrote. Each script appends its name and arguments to
// one log in a temporary folder, so the log shows which commands ran, in what order and with which
// values. Tests take the log between cases, because text left behind would be counted into the
// next one. URL actions are checked at a local HTTP server or in the recording shell, which stands
// in for the desktop from SetUp to TearDown.
class EventActionsTest : public ::testing::Test {
protected:
    // Must stay declared before log, whose initializer asks it for a path; members are initialised
    // in declaration order.
    QTemporaryDir folder;
    QString log = folder.filePath(QStringLiteral("events.log"));
    RecordingShell shell;
    SettingsStore store;

    void SetUp() override {
        setActionShell(&shell);
        store.accountId = 1;
        // The port tells the two placeholder sets apart: command placeholders keep it, while the
        // shortcut URLs below expect the host alone.
        store.account.server = QStringLiteral("sip.example.com:5080");
        // The space makes percent-encoding visible: in a URL this name must arrive as a%20b.
        store.account.username = QStringLiteral("a b");
    }
    void TearDown() override {
        // The shell is a member of this fixture, so the global pointer has to be cleared before
        // the fixture is destroyed.
        setActionShell(nullptr);
        EXPECT_TRUE(waitForHttpRequests(30000));
    }

    // A command that appends "<name>:<its arguments>;" to the log.
    QString logging(const QString& name, const QString& extraArguments = {}) const {
        // The word sh after the script becomes $0, so "$*" joins just the extra arguments and the
        // parameter added by the event. With the name ring and the user 1001 the log gains
        // "ring:1001;". The name becomes part of printf's format and so must hold no percent sign.
        // Appending with >> keeps the output of several commands from one event in the order they
        // ran.
        return QStringLiteral("sh -c 'printf \"%1:%s;\" \"$*\" >> \"%2\"' sh %3")
            .arg(name, log, extraArguments);
    }

    // A log that does not exist reads as empty, so "no command ran" can be tested like any other
    // text.
    QByteArray readLog() const {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray takeLog() const {
        const QByteArray text = readLog();
        // The scripts append, so without this the next case would see this case's text in front of
        // its own.
        QFile::remove(log);
        return text;
    }
};

} // namespace

TEST_F(EventActionsTest, EachCallEventRunsItsSettingWithTheRemoteUser) {
    // The fields used here are display name, user and host, in that order.
    const ParsedUri callee{
        QStringLiteral("Bob Smith"), QStringLiteral("1001"), QStringLiteral("pbx.example"), {}, {}};
    CallFacts outgoing;
    // The value shows up as the -1 in the outgoing command's expected text.
    outgoing.durationSeconds = -1;

    using Fire = std::function<void(const SettingsStore&)>;
    // With an incoming video call, answer, video and start run in that order; an outgoing call
    // runs start alone, even with video. The statuses 486, 600 and 603 select the busy command,
    // while 200 and 487 select the end command.
    const struct {
        const char* name;
        // Takes the settings as an argument so that the same cases can run once with commands and
        // once with none.
        Fire fire;
        QByteArray log;
    } cases[] = {
        {"incoming call",
         [](auto& s) { runIncomingCallCommand(QStringLiteral("1001"), s.cmdIncomingCall); },
         "incoming:1001;"},
        {"ringing", [](auto& s) { runCallRingCommand(QStringLiteral("1001"), s); }, "ring:1001;"},
        {"outgoing call, placeholders expanded",
         [&](auto& s) { runOutgoingCallCommand(callee, outgoing, s); },
         "outgoing:Bob%20Smith -1 sip.example.com:5080 1001;"},
        {"incoming call with video confirmed",
         [](auto& s) { runCallConfirmedCommands(QStringLiteral("1001"), true, true, s); },
         "answer:1001;video:1001;start:1001;"},
        {"incoming call confirmed",
         [](auto& s) { runCallConfirmedCommands(QStringLiteral("1001"), true, false, s); },
         "answer:1001;start:1001;"},
        {"outgoing call confirmed",
         [](auto& s) { runCallConfirmedCommands(QStringLiteral("1001"), false, true, s); },
         "start:1001;"},
        {"busy", [](auto& s) { runCallEndedCommand(QStringLiteral("1001"), 486, s); },
         "busy:1001;"},
        {"declined", [](auto& s) { runCallEndedCommand(QStringLiteral("1001"), 603, s); },
         "busy:1001;"},
        {"busy everywhere", [](auto& s) { runCallEndedCommand(QStringLiteral("1001"), 600, s); },
         "busy:1001;"},
        {"normal end", [](auto& s) { runCallEndedCommand(QStringLiteral("1001"), 200, s); },
         "end:1001;"},
        {"cancelled", [](auto& s) { runCallEndedCommand(QStringLiteral("1001"), 487, s); },
         "end:1001;"},
    };
    store.cmdIncomingCall = logging(QStringLiteral("incoming"));
    store.cmdCallRing = logging(QStringLiteral("ring"));
    // The event's parameter follows the expanded template, hence "Bob%20Smith -1
    // sip.example.com:5080" and then 1001. The name is encoded, so its space does not split it
    // into two arguments.
    store.cmdOutgoingCall =
        logging(QStringLiteral("outgoing"), QStringLiteral("{name} {duration} {server}"));
    store.cmdCallAnswer = logging(QStringLiteral("answer"));
    store.cmdCallAnswerVideo = logging(QStringLiteral("video"));
    store.cmdCallStart = logging(QStringLiteral("start"));
    store.cmdCallBusy = logging(QStringLiteral("busy"));
    store.cmdCallEnd = logging(QStringLiteral("end"));
    for (const auto& c : cases) {
        c.fire(store);
        // Each run was waited for, but the incoming call's: it runs on the
        // stack's thread, which must not wait.
        if (std::string_view(c.name) == "incoming call") {
            // Any text ends the wait; the exact comparison follows below.
            EXPECT_TRUE(waitUntil([&] { return !readLog().isEmpty(); }));
        }
        EXPECT_EQ(takeLog(), c.log) << c.name;
    }

    // Empty settings run nothing, and no other setting stands in.
    const SettingsStore unset;
    for (const auto& c : cases) {
        c.fire(unset);
        EXPECT_EQ(takeLog(), QByteArray()) << c.name;
    }
    // The end command is still set here, so a 486 that fell back to it would leave "end:1001;" in
    // the log.
    store.cmdCallBusy.clear();
    runCallEndedCommand(QStringLiteral("1001"), 486, store);
    EXPECT_EQ(takeLog(), QByteArray());
    // Neither the commands above nor the empty settings may count as a wrong command, which would
    // be shown as a message.
    EXPECT_TRUE(shell.messages.isEmpty());
}

// A caller whose user part looks like an option passes it to no program as one.
TEST_F(EventActionsTest, PeersValuesReachProgramsWithoutLeadingDashes) {
    // All three parts start with dashes, since placeholders can carry a peer's text into the
    // command just as the parameter can. The expected "output name host output" is user, name,
    // host and then the user again as the parameter.
    const ParsedUri callee{
        QStringLiteral("--name"), QStringLiteral("--output"), QStringLiteral("-host"), {}, {}};
    CallFacts outgoing;
    using Fire = std::function<void()>;
    // The lambdas hold the store by reference and read it when fired, so the commands may be
    // assigned after this table. All leading dashes go (--output=/x becomes output=/x), but dashes
    // further in stay. The lone "-" passed for a missing call is the program's own value and is
    // kept.
    const struct {
        const char* name;
        Fire fire;
        QByteArray log;
    } cases[] = {
        {"ringing", [&] { runCallRingCommand(QStringLiteral("-ofile"), store); }, "ring:ofile;"},
        {"ended", [&] { runCallEndedCommand(QStringLiteral("--output=/x"), 200, store); },
         "end:output=/x;"},
        {"outgoing, placeholders and argument",
         [&] { runOutgoingCallCommand(callee, outgoing, store); },
         "outgoing:output name host output;"},
        {"a shortcut's batch file", [&] { runBatchAction(store.cmdCallRing, &callee); },
         "ring:output;"},
        {"a shortcut's batch file without a call",
         [&] { runBatchAction(store.cmdCallRing, nullptr); }, "ring:-;"},
        {"a dash inside stays", [&] { runCallRingCommand(QStringLiteral("a-b"), store); },
         "ring:a-b;"},
    };
    store.cmdCallRing = logging(QStringLiteral("ring"));
    store.cmdCallEnd = logging(QStringLiteral("end"));
    store.cmdOutgoingCall =
        logging(QStringLiteral("outgoing"), QStringLiteral("{user} {name} {domain}"));
    for (const auto& c : cases) {
        c.fire();
        // Batch actions do not wait for their program, so the log has to be polled. The choice
        // hangs on the case name: a new batch case needs the same prefix.
        if (std::string_view(c.name).starts_with("a shortcut")) {
            EXPECT_TRUE(waitUntil([&] { return !readLog().isEmpty(); }));
        }
        EXPECT_EQ(takeLog(), c.log) << c.name;
    }
}

// The user name comes from the account and the number from the current call, so one URL needs both
// sets. {server} exists in both; the result without :5080 shows that the general set's value is
// the one used.
TEST_F(EventActionsTest, ShortcutUrlsGetBothPlaceholderSets) {
    TestHttpServer server;
    const ParsedUri current{
        QString(), QStringLiteral("1 2"), QStringLiteral("pbx.example"), {}, {}};
    const QString text = server.url(QStringLiteral("/dial?u={username}&n={number}&s={server}"));

    callUrlAction(text, &current, store);
    // Asserted, because the next lines index the first request.
    ASSERT_TRUE(waitUntil([&] { return server.received.size() == 1; }));
    EXPECT_EQ(server.received[0].method, "GET");
    EXPECT_EQ(server.received[0].target, "/dial?u=a%20b&n=1%202&s=sip.example.com");

    // Without a call {number} has no value and stays in the text, while the account's placeholders
    // are still filled in. This URL goes to the shell instead of being requested.
    popUrlAction(text, nullptr, store);
    EXPECT_EQ(shell.opened, QStringList{server.url(
                                QStringLiteral("/dial?u=a%20b&n={number}&s=sip.example.com"))});
}

TEST_F(EventActionsTest, RunBatchPassesTheCurrentUserOrADashWithoutWaiting) {
    const ParsedUri current{
        QString(), QStringLiteral("1001"), QStringLiteral("pbx.example"), {}, {}};
    const struct {
        // Null means there is no current call, and the program then gets "-" as its argument.
        const ParsedUri* remote;
        QByteArray log;
    } cases[] = {{&current, "batch:1001;"}, {nullptr, "batch:-;"}};
    for (const auto& c : cases) {
        runBatchAction(logging(QStringLiteral("batch")), c.remote);
        QByteArray written;
        // Polls for the complete text, as the action returns without waiting for the program. The
        // last text read is kept outside the lambda so that a failure can print it.
        EXPECT_TRUE(waitUntil(
            [&] {
                written = readLog();
                return written == c.log;
            },
            10000))
            << written.toStdString();
        // Drops the first case's text; otherwise the second would read "batch:1001;batch:-;" and
        // never match.
        takeLog();
    }
}
