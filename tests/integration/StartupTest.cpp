// SPDX-License-Identifier: GPL-2.0-or-later
// The real executable on the offscreen platform, in temporary portable folders:
// start roles, hand-over between two starts, close and reset.
#include "../unit/ZipEntries.h"
#include "support/ProgramCopy.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tallux::testing;

namespace {

// Runs copies of the real program in a temporary folder and judges them from outside. A test often
// starts one copy as the owner with startOwner(), then uses run() for further starts that hand
// their command line to it. What happened is read back from exit codes, from the lines of
// records(), from the settings file and from the number of sockets(). GoogleTest builds a new
// fixture for each test, so no test sees the files of another.
class Startup : public ::testing::Test {
protected:
    // Lives longer than a Copy local to a test body, so the folder is removed only after the copy
    // is gone. Tests that make a folder of their own in a loop declare it before the Copy for the
    // same order.
    QTemporaryDir root;
};

} // namespace

TEST_F(Startup, SecondStartHandsItsCommandLineToTheOwner) {
    Copy copy(root, QStringLiteral("a"));
    copy.startOwner();

    EXPECT_EQ(copy.run({QStringLiteral("tel:+49 30 1234")}).exitCode, 0);
    EXPECT_EQ(copy.run({QStringLiteral("hello"), QStringLiteral("world")}).exitCode, 0);
    // Taken by the owner (reply 0), so the sender raised nothing; the owner
    // runs them once the sender has its answer.
    EXPECT_TRUE(waitFor([&] { return copy.records().size() >= 3; }, 5000));
    // One argument with blanks comes back in quotes, two separate arguments come back joined by a
    // blank. The list is compared in order, so the window must be shown before the first command
    // runs.
    EXPECT_EQ(copy.records(),
              QStringList({QStringLiteral("shown"), QStringLiteral("command: \"tel:+49 30 1234\""),
                           QStringLiteral("command: hello world")}));

    // The three records so far fill places 0 to 2, so the raise must be number 3. It is read
    // without waiting: an empty command line has to be recorded by the time the second start has
    // ended.
    EXPECT_EQ(copy.run({}).exitCode, 0);
    EXPECT_EQ(copy.records().value(3), QStringLiteral("raise"));

    EXPECT_EQ(copy.run({QStringLiteral("/minimized")}).exitCode, 0);
    EXPECT_EQ(copy.records().size(), 4) << "a start with /minimized changes nothing";

    // This also guards the check above: a late record from /minimized would take place 4 and push
    // /answer out of it.
    EXPECT_EQ(copy.run({QStringLiteral("/answer")}).exitCode, 0);
    EXPECT_TRUE(waitFor([&] { return copy.records().size() >= 5; }, 5000));
    EXPECT_EQ(copy.records().value(4), QStringLiteral("command: /answer"));
}

// With no sound device a call fails with a message box; the link's start that
// asked for the call, and the next one, end at once all the same.
TEST_F(Startup, ASecondStartEndsWhileTheOwnerShowsAMessage) {
    Copy copy(root, QStringLiteral("a"), QStringLiteral("enableLocalAccount=1\r\n"));
    copy.variables[QStringLiteral("TALLUX_TEST_ANSWERS")] = QString(); // real boxes
    // Nothing listens at this path, so the call finds no sound server even on a machine that has
    // one running.
    copy.variables[QStringLiteral("PULSE_SERVER")] = root.filePath(QStringLiteral("no-sound"));
    copy.startOwner();
    for (int i = 0; i < 2; ++i) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(copy.run({QStringLiteral("sip:200@127.0.0.1")}).exitCode, 0);
        // Nobody clicks the box, so a sender that waited for it would not be back within a second.
        // On the second pass the first box is still unanswered, and the new call must add an error
        // record of its own, hence i + 1.
        EXPECT_LT(clock.elapsed(), 1000) << "start " << i;
        EXPECT_TRUE(waitFor(
            [&] { return copy.records().filter(QStringLiteral("error: ")).size() == i + 1; }, 5000))
            << copy.records().join(u'|').toStdString();
    }
}

// The desktop entry's quit action ends the running program.
TEST_F(Startup, TheDesktopEntrysQuitActionEndsTheOwner) {
    const QString entry = QString::fromUtf8(readFile(QStringLiteral(TALLUX_DESKTOP_ENTRY)));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nActions=Quit;\n")));
    const qsizetype action = entry.indexOf(QStringLiteral("\n[Desktop Action Quit]\n"));
    ASSERT_GE(action, 0) << entry.toStdString();
    // Skipping the leading line break makes the section's heading the first line, and mid(1) drops
    // it. The lines run to the end of the entry, so the single Exec below also means that no later
    // section has one.
    const QStringList lines = entry.mid(action + 1).split(u'\n').mid(1);
    EXPECT_TRUE(lines.contains(QStringLiteral("Name=Sair")));
    const QStringList exec = lines.filter(QRegularExpression(QStringLiteral("^Exec=")));
    ASSERT_EQ(exec.size(), 1);
    // Drops the five characters of "Exec=". The words after the program's name are then used as
    // the arguments of a real start, so the test follows the entry itself and not a copy of its
    // command.
    QStringList words = exec.first().mid(5).split(u' ');
    ASSERT_EQ(words.takeFirst(), QStringLiteral("tallux"));

    Copy copy(root, QStringLiteral("a"));
    QProcess* owner = copy.startOwner();
    EXPECT_EQ(copy.run(words).exitCode, 0);
    ASSERT_TRUE(owner->waitForFinished(10000));
    EXPECT_EQ(owner->exitCode(), 0);
}

TEST_F(Startup, ExitClosesTheOwnerWhichSavesItsSettingsFirst) {
    Copy copy(root, QStringLiteral("a"));
    QProcess* owner = copy.startOwner();
    // The key must be missing now, or finding it after /exit would not show that the owner wrote
    // it while closing.
    EXPECT_FALSE(iniText(copy.ini).contains(u"singleMode="));

    EXPECT_EQ(copy.run({QStringLiteral("/exit")}).exitCode, 0);
    // The close request returns only after the owner's exit order has run.
    EXPECT_TRUE(iniText(copy.ini).contains(QStringLiteral("\r\nsingleMode=0\r\n")));
    ASSERT_TRUE(owner->waitForFinished(10000));
    EXPECT_EQ(owner->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(owner->exitCode(), 0);
    EXPECT_EQ(copy.sockets(), 0);

    // With no owner left, /exit just ends.
    EXPECT_EQ(copy.run({QStringLiteral("/exit")}).exitCode, 0);
}

// The answers go one question further each time: "no" stops at the first, "yes,no" at the second,
// and only "yes,yes" deletes. The first two runs must leave the files alone, because the next one
// works on the same seed. The owner runs only for the first of them.
TEST_F(Startup, ResetClosesTheOwnerAndDeletesOnlyAfterTwoYes) {
    Copy copy(root, QStringLiteral("a"));
    const QString roaming = copy.home + QStringLiteral("/config/TALLUX");
    const QString local = copy.home + QStringLiteral("/data/TALLUX");
    // The file sits in a subfolder, so a reset has to delete the tree and not just an empty
    // folder. A failing ASSERT_TRUE in here leaves only the lambda; the test is marked as failed
    // but goes on.
    auto seed = [&] {
        QDir().mkpath(roaming + QStringLiteral("/sub"));
        QDir().mkpath(local);
        QFile f(roaming + QStringLiteral("/sub/Contacts.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    seed();

    QProcess* owner = copy.startOwner();
    EXPECT_EQ(copy.run({QStringLiteral("/reset")}, QStringLiteral("no")).exitCode, 0);
    EXPECT_TRUE(owner->waitForFinished(10000)) << "the owner is closed before the questions";
    EXPECT_TRUE(QFile::exists(roaming + QStringLiteral("/sub/Contacts.xml")));

    EXPECT_EQ(copy.run({QStringLiteral("/reset")}, QStringLiteral("yes,no")).exitCode, 0);
    EXPECT_TRUE(QFile::exists(roaming + QStringLiteral("/sub/Contacts.xml")));
    EXPECT_TRUE(QFile::exists(local));

    EXPECT_EQ(copy.run({QStringLiteral("/reset")}, QStringLiteral("yes,yes")).exitCode, 0);
    EXPECT_FALSE(QFile::exists(roaming));
    EXPECT_FALSE(QFile::exists(local));

    // The reset before removed both folders, so they are made again; otherwise /resetnoask would
    // have nothing to delete and the check would pass by itself.
    seed();
    EXPECT_EQ(copy.run({QStringLiteral("/resetnoask")}).exitCode, 0);
    EXPECT_FALSE(QFile::exists(roaming));
}

TEST_F(Startup, ResetCreatesNoSettingsFile) {
    Copy copy(root, QStringLiteral("a"));
    QFile::remove(copy.ini);
    EXPECT_EQ(copy.run({QStringLiteral("/reset")}, QStringLiteral("no")).exitCode, 0);
    EXPECT_FALSE(QFile::exists(copy.ini));
}

TEST_F(Startup, AnswerWithoutARunningOwnerStartsNothing) {
    Copy copy(root, QStringLiteral("a"));
    for (const char* command : {"/answer", "/hangupall"}) {
        EXPECT_EQ(copy.run({QString::fromLatin1(command)}).exitCode, 0);
        EXPECT_EQ(copy.sockets(), 0) << command;
    }
    // Not even "shown" may be there: neither command opened a window before it ended.
    EXPECT_TRUE(copy.records().isEmpty());
}

TEST_F(Startup, CopiesAtDifferentPathsDoNotSeeEachOther) {
    Copy a(root, QStringLiteral("a"));
    Copy b(root, QStringLiteral("b"));
    a.startOwner();
    QProcess* ownerB = b.startOwner();
    // Had b found a's socket, it would have handed over its start and ended by now.
    EXPECT_EQ(ownerB->state(), QProcess::Running) << "b became an owner of its own";

    EXPECT_EQ(a.run({QStringLiteral("for-a")}).exitCode, 0);
    EXPECT_EQ(b.run({QStringLiteral("for-b")}).exitCode, 0);
    EXPECT_EQ(a.records(),
              QStringList({QStringLiteral("shown"), QStringLiteral("command: for-a")}));
    EXPECT_EQ(b.records(),
              QStringList({QStringLiteral("shown"), QStringLiteral("command: for-b")}));
}

TEST_F(Startup, UnwritableSettingsFileEndsWithStatus1) {
    Copy copy(root, QStringLiteral("a"));
    QFile::remove(copy.ini);
    // A folder cannot be opened for writing by any user, while a read-only file would not stop a
    // test run as root. The file has to go first, since mkpath cannot put a folder where a file
    // is.
    QDir().mkpath(copy.ini); // a folder in the settings file's place
    const Copy::Result result = copy.run({});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(
        result.errors.contains(QStringLiteral("Failed to open file for writing ") + copy.ini))
        << result.errors.toStdString();
    EXPECT_EQ(copy.sockets(), 0);
}

namespace {

// A name server the stack cannot take: every engine start fails.
const QString kEngineCannotStart = QStringLiteral("dnsSrv=1\r\ndnsSrvNs=no..such..host\r\n");

// Only command lines count: "shown", "raise" or a dialog's record do not, and an empty list gives
// false.
bool hasCommand(const QStringList& records) {
    return std::any_of(records.begin(), records.end(),
                       [](const QString& line) { return line.startsWith(u"command:"); });
}

} // namespace

TEST_F(Startup, HandOverRefusedByAnOwnerWithoutEngineRaisesItsWindow) {
    Copy copy(root, QStringLiteral("a"), kEngineCannotStart);
    // Unscripted: the owner waits in its real retry question, engine down.
    copy.variables.insert(QStringLiteral("TALLUX_TEST_ANSWERS"), QString());
    copy.startOwner();

    // The sender ends with 0 although its number was not dialled. The raise is looked for without
    // waiting, so it must be recorded before the sender has ended.
    EXPECT_EQ(copy.run({QStringLiteral("200")}).exitCode, 0);
    const QStringList records = copy.records();
    EXPECT_TRUE(records.contains(QStringLiteral("raise"))) << records.join(u'|').toStdString();
    EXPECT_FALSE(hasCommand(records)) << records.join(u'|').toStdString();
}

TEST_F(Startup, CancelledEngineStartRunsNoStartUpCommand) {
    // The single answer "no" declines the retry, so this copy ends by itself and run() can wait
    // for it. The number on its command line must be dropped with the engine.
    Copy copy(root, QStringLiteral("a"), kEngineCannotStart);
    EXPECT_EQ(copy.run({QStringLiteral("200")}, QStringLiteral("no")).exitCode, 0);
    EXPECT_FALSE(hasCommand(copy.records())) << copy.records().join(u'|').toStdString();
    EXPECT_EQ(copy.sockets(), 0);
}

// The second row differs from the first only in the missing settings file, and there the window is
// shown in spite of /minimized. The exact comparison at the end also fails if /minimized is
// recorded as a command.
TEST_F(Startup, MinimizedStartsHiddenAndIsNeverACommand) {
    struct Case {
        const char* name;
        QStringList arguments;
        QString settings;
        bool firstRun;
        bool shown;
    } cases[] = {
        {"autostart", {QStringLiteral("/minimized")}, {}, false, false},
        {"autostart on the first run", {QStringLiteral("/minimized")}, {}, true, true},
        {"setting", {}, QStringLiteral("minimized=1\r\n"), false, false},
        {"plain start", {}, {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        Copy copy(folder, QStringLiteral("a"), c.settings);
        if (c.firstRun)
            QFile::remove(copy.ini);
        copy.startOwner(c.arguments);
        // Answered only once the start sequence is through.
        EXPECT_EQ(copy.run({QStringLiteral("probe")}).exitCode, 0);
        // The list is built from its end, so the prepends must stay in this order: the first run
        // gives "shown", "dialog: Account", "command: probe".
        QStringList expected(QStringLiteral("command: probe"));
        // A first start without an account opens the dialog on a new one.
        if (c.firstRun)
            expected.prepend(QStringLiteral("dialog: Account"));
        if (c.shown)
            expected.prepend(QStringLiteral("shown"));
        EXPECT_TRUE(waitFor([&] { return copy.records().size() >= expected.size(); }, 5000));
        EXPECT_EQ(copy.records(), expected);
    }
}

// One step is 5: the microphone goes from 40 down to 35 and the speaker from 30 up to 35. The
// settings file can be read as soon as /exit returns, because the owner saves before the close
// request is answered.
TEST_F(Startup, SavedLevelsAreUsedAndStepped) {
    Copy copy(root, QStringLiteral("a"), QStringLiteral("volumeInput=40\r\nvolumeOutput=30\r\n"));
    copy.startOwner();
    copy.run({QStringLiteral("corv:micdown")});
    copy.run({QStringLiteral("corv:speakup")});
    copy.run({QStringLiteral("/exit")});
    const QString ini = iniText(copy.ini);
    EXPECT_TRUE(ini.contains(QStringLiteral("\r\nvolumeInput=35\r\n"))) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("\r\nvolumeOutput=35\r\n"))) << ini.toStdString();
}

TEST_F(Startup, ExceptionInAHandlerEndsInTheExitOrderWithStatus1) {
    struct Case {
        const char* name;
        bool atStart; // the start-up command line, else a second start's
    } cases[] = {{"start-up command line", true}, {"hand-over", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        Copy copy(folder, QStringLiteral("a"));
        copy.variables.insert(QStringLiteral("TALLUX_TEST_THROW_ON"), QStringLiteral("fail"));
        // In the first case the copy meets the failing text on its own command line, in the second
        // a running owner receives it from another start. Either way it is the owner's end that is
        // judged.
        QProcess* owner =
            c.atStart ? copy.launch({QStringLiteral("fail")}, true) : copy.startOwner({}, true);
        if (!c.atStart)
            copy.run({QStringLiteral("fail")});
        ASSERT_TRUE(owner->waitForFinished(15000));
        // An exception that left the handlers uncaught would abort the process, which Qt reports
        // as CrashExit; status 1 has to come from an orderly return.
        EXPECT_EQ(owner->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(owner->exitCode(), 1);
        EXPECT_TRUE(QString::fromLocal8Bit(owner->readAllStandardError())
                        .contains(QStringLiteral("Test failure in the command line fail")));
        // Saved in the exit order.
        EXPECT_TRUE(iniText(copy.ini).contains(QStringLiteral("\r\nsingleMode=0\r\n")));
        EXPECT_EQ(copy.sockets(), 0);
    }
}

TEST_F(Startup, UnusableHandOverSocketIsToldOnce) {
    Copy copy(root, QStringLiteral("a"));
    // Longer than a local socket's name may be.
    const QString runtime = root.filePath(QString(120, u'r'));
    // The folder's name alone has 120 characters, past the 108 bytes of a Unix socket path on
    // Linux but below the usual limit of 255 for a file name, so the folder itself can be made.
    QDir().mkpath(runtime);
    copy.variables.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    copy.launch();
    ASSERT_TRUE(waitFor([&] { return copy.records().contains(QStringLiteral("shown")); }));
    const QStringList notices = copy.records().filter(QStringLiteral("notice: "));
    // Counted as soon as "shown" is there, so the notice must be recorded before the window.
    ASSERT_EQ(notices.size(), 1) << copy.records().join(u'|').toStdString();
    EXPECT_TRUE(notices[0].contains(QStringLiteral("cannot reach this one")));
}

TEST_F(Startup, DamagedStoresAreToldWithoutHoldingBackTheEngine) {
    for (const char* file : {"Contacts.xml", "call_log.db"}) {
        SCOPED_TRACE(file);
        QTemporaryDir folder;
        Copy copy(folder, QStringLiteral("a"));
        QFile damaged(copy.dir + u'/' + QString::fromLatin1(file));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(4096, '\x5a'));
        // Closing writes out what QFile still buffers, so the program finds the whole damaged
        // file.
        damaged.close();
        // Unscripted: a message box that waited for a click would hold the start.
        copy.variables.insert(QStringLiteral("TALLUX_TEST_ANSWERS"), QString());
        copy.startOwner();

        // Reply 0 only from a running engine.
        EXPECT_EQ(copy.run({QStringLiteral("probe")}).exitCode, 0);
        const QStringList records = copy.records();
        EXPECT_TRUE(records.contains(QStringLiteral("command: probe")))
            << records.join(u'|').toStdString();
        EXPECT_EQ(records.filter(QStringLiteral("notice: ")).size(), 1)
            << records.join(u'|').toStdString();
    }
}

namespace {

// A directory server that answers a byte at a time, slower than any time-out.
class TricklingServer {
public:
    // Binding to port 0 lets the system pick a free port, and getsockname() reads it back. The
    // socket listens before the thread starts, so port() is valid and a client can connect as soon
    // as the constructor returns.
    TricklingServer() {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 4);
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // The order matters: m_stop ends the sending loop, shutdown() wakes a thread still waiting in
    // accept(), and join() comes last. Destroying a thread that is still joinable would terminate
    // the test program.
    ~TricklingServer() {
        m_stop = true;
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        m_thread.join();
    }
    int port() const { return m_port; }
    bool asked() const { return m_asked; }

private:
    // Serves one connection and ignores what the request says. The flags are atomic because this
    // thread and the test's thread share them.
    void serve() {
        const int client = accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        char buffer[2048];
        if (read(client, buffer, sizeof buffer) > 0)
            m_asked = true;
        const char head[] = "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n";
        (void)!write(client, head, sizeof head - 1);
        // One byte goes out about every 300 ms (30 sleeps of 10 ms), so the announced 1000000
        // bytes would take over three days and the download is surely unfinished at the exit. The
        // short sleeps let the loop notice m_stop within about 10 ms.
        while (!m_stop && write(client, "x", 1) == 1) {
            for (int i = 0; i < 30 && !m_stop; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        close(client);
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_asked{false};
    std::thread m_thread;
};

} // namespace

// A directory download in progress does not hold the exit up.
TEST_F(Startup, ExitEndsADownloadInProgress) {
    TricklingServer server;
    Copy copy(
        root, QStringLiteral("a"),
        QStringLiteral("usersDirectory=http://127.0.0.1:%1/directory\r\n").arg(server.port()));
    QProcess* owner = copy.startOwner();
    // Without this wait /exit could arrive before the download began, and the test would show
    // nothing.
    ASSERT_TRUE(waitFor([&] { return server.asked(); })) << "the directory was never asked for";
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(copy.run({QStringLiteral("/exit")}).exitCode, 0);
    ASSERT_TRUE(owner->waitForFinished(10000));
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(owner->exitCode(), 0);
}

namespace {

// A text as it may appear in a file, in every encoding a leak could take.
QList<QByteArray> encodings(const QString& secret) {
    const QByteArray utf8 = secret.toUtf8();
    QByteArray utf16le(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2);
    QByteArray utf16be;
    // High byte first: "P" (U+0050) becomes 00 50, where the copy above has 50 00 on a
    // little-endian machine.
    for (QChar c : secret)
        utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    // Hex is listed in both cases because the search is by exact bytes. Percent encoding matters
    // for the phrase, whose blanks become %20.
    return {utf8,
            utf16le,
            utf16be,
            utf8.toHex(),
            utf8.toHex().toUpper(),
            utf8.toBase64(),
            QUrl::toPercentEncoding(secret)};
}

} // namespace

// The support bundle, as a script asks for it: the running copy writes it
// when there is one, else the program starts, writes it and ends. No password,
// pass phrase or secret of an address is in it, in any encoding, and only its
// owner may read it.
TEST_F(Startup, DiagnosticsHoldEveryPartAndNoSecret) {
    const QString password = QStringLiteral("Pa55-w0rd-Zq");
    const QString phrase = QStringLiteral("Our Phrase 42");
    const QString directorySecret = QStringLiteral("dirsecret9");
    Copy copy(root, QStringLiteral("a"),
              QStringLiteral("enableLog=1\r\nusersDirectory=https://bob:%1@127.0.0.1:9/x.xml\r\n"
                             "[Global]\r\npassPhrase=%2\r\n[Account1]\r\nlabel=Office\r\n"
                             "domain=127.0.0.1:9\r\nusername=alice\r\npassword=%3\r\n")
                  .arg(directorySecret, phrase, password));
    {
        QFile crash(copy.dir + QStringLiteral("/crash-dump_3.22.5.1.txt"));
        ASSERT_TRUE(crash.open(QIODevice::WriteOnly));
        crash.write("ExceptionCode: b\r\n");
    }
    const struct {
        const char* how;
        bool ownerRunning;
    } cases[] = {{"no copy running", false}, {"handed to the running copy", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QProcess* owner = c.ownerRunning ? copy.startOwner() : nullptr;
        // The flag makes the names "bundle 0.zip" and "bundle 1.zip", so the second case cannot
        // pass on the first one's file. The blank checks that the path survives the hand-over as
        // one argument.
        const QString bundle = root.filePath(QStringLiteral("bundle %1.zip").arg(c.ownerRunning));
        const Copy::Result result = copy.run({QStringLiteral("/diagnostics"), bundle});
        EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
        struct stat info {};
        ASSERT_EQ(stat(QFile::encodeName(bundle).constData(), &info), 0);
        // The mask cuts off the file type and leaves the permission bits: read and write for the
        // owner, nothing for others.
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        const auto files = tallux::testing::zipEntries(bundle);
        QStringList names;
        for (const auto& [name, data] : files)
            names << name;
        EXPECT_EQ(names,
                  (QStringList{QStringLiteral("call-log.csv"), QStringLiteral("crash-report.txt"),
                               QStringLiteral("settings.ini"), QStringLiteral("sip-log.txt"),
                               QStringLiteral("sound-devices.txt"), QStringLiteral("system.txt"),
                               QStringLiteral("version.txt")}));
        EXPECT_TRUE(files.at(QStringLiteral("version.txt")).startsWith("TALLUX 3.22.5\n"));
        EXPECT_TRUE(files.at(QStringLiteral("version.txt")).contains("pjproject 2.17"));
        EXPECT_TRUE(files.at(QStringLiteral("crash-report.txt")).contains("ExceptionCode: b"));
        EXPECT_TRUE(files.at(QStringLiteral("settings.ini")).contains("username=alice"));
        EXPECT_TRUE(files.at(QStringLiteral("settings.ini")).contains("password=(removed)"));
        EXPECT_FALSE(files.at(QStringLiteral("sip-log.txt")).isEmpty());

        // The password as the settings file now keeps it (enciphered) too.
        const QRegularExpressionMatch stored =
            QRegularExpression(QStringLiteral("\\npassword=([0-9a-f]+)")).match(iniText(copy.ini));
        // Only lower-case hex digits match, so the plain "Pa55-w0rd-Zq" with its capital P would
        // not. A match therefore also shows that the program has replaced the password in its
        // settings file.
        ASSERT_TRUE(stored.hasMatch()) << iniText(copy.ini).toStdString();
        QList<QByteArray> secrets = {stored.captured(1).toLatin1()};
        for (const QString& secret : {password, phrase, directorySecret})
            secrets += encodings(secret);
        // The archive's own bytes are searched as well as the unpacked parts: compression would
        // hide a secret inside a part, while entry names and headers appear only in the raw file.
        const QByteArray raw = readFile(bundle);
        for (const QByteArray& secret : secrets) {
            EXPECT_FALSE(raw.contains(secret)) << secret.toStdString();
            for (const auto& [name, data] : files)
                EXPECT_FALSE(data.contains(secret))
                    << name.toStdString() << ": " << secret.toStdString();
        }
        if (owner) {
            EXPECT_EQ(owner->state(), QProcess::Running) << "the running copy goes on";
            EXPECT_EQ(copy.run({QStringLiteral("/exit")}).exitCode, 0);
            EXPECT_TRUE(owner->waitForFinished(10000));
        }
    }
}
