// The real executable on the offscreen platform, in temporary portable folders:
// start roles, hand-over between two starts, close and reset.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString iniText(const QString& path) {
    const QByteArray bytes = readFile(path);
    if (bytes.size() < 2)
        return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                              (bytes.size() - 2) / 2);
}

template <typename Condition> bool waitFor(Condition condition, int timeoutMs = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// One copy of the executable in a folder of its own, with its own user folders.
class Copy {
public:
    explicit Copy(QTemporaryDir& root, const QString& name)
        : dir(root.filePath(name)), exe(dir + QStringLiteral("/tallux")),
          ini(dir + QStringLiteral("/tallux.ini")), log(dir + QStringLiteral("/commands.log")),
          home(root.filePath(QStringLiteral("home"))) {
        QDir().mkpath(dir);
        QDir().mkpath(home + QStringLiteral("/runtime"));
        QFile::setPermissions(home + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::copy(QStringLiteral(TALLUX_EXE), exe);
        // No update check: it would save the settings at start.
        QFile settings(ini);
        settings.open(QIODevice::WriteOnly);
        const QString text =
            QStringLiteral("[Settings]\r\naccountId=0\r\nupdatesInterval=never\r\n");
        settings.write(QByteArray("\xFF\xFE", 2) +
                       QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
    }
    ~Copy() {
        for (auto& process : m_owners) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    QProcessEnvironment environment(const QString& answers = {}) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("TALLUX_TEST_ANSWERS"), answers);
        env.insert(QStringLiteral("TALLUX_TEST_COMMAND_LOG"), log);
        return env;
    }

    // Starts the owner and waits until it listens for a second start.
    QProcess* startOwner() {
        const int before = sockets();
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(exe, {});
        EXPECT_TRUE(process->waitForStarted());
        EXPECT_TRUE(waitFor([&] { return sockets() > before; })) << "owner never listened";
        m_owners.push_back(std::move(process));
        return m_owners.back().get();
    }

    struct Result {
        int exitCode = -1;
        QString errors;
    };
    // A second start that must end by itself.
    Result run(const QStringList& arguments, const QString& answers = {}) const {
        QProcess process;
        process.setProcessEnvironment(environment(answers));
        process.start(exe, arguments);
        EXPECT_TRUE(process.waitForFinished(30000)) << arguments.join(u' ').toStdString();
        return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
    }

    QStringList records() const {
        return QString::fromUtf8(readFile(log)).split(u'\n', Qt::SkipEmptyParts);
    }
    int sockets() const {
        return int(QDir(home + QStringLiteral("/runtime"))
                       .entryList({QStringLiteral("tallux-*.sock")}, QDir::System)
                       .size());
    }

    const QString dir, exe, ini, log, home;

private:
    std::vector<std::unique_ptr<QProcess>> m_owners;
};

class Startup : public ::testing::Test {
protected:
    QTemporaryDir root;
};

} // namespace

TEST_F(Startup, SecondStartHandsItsCommandLineToTheOwner) {
    Copy copy(root, QStringLiteral("a"));
    copy.startOwner();

    EXPECT_EQ(copy.run({QStringLiteral("tel:+49 30 1234")}).exitCode, 0);
    EXPECT_EQ(copy.run({QStringLiteral("hello"), QStringLiteral("world")}).exitCode, 0);
    // Executed by the owner (reply 0), so the sender raised nothing.
    EXPECT_EQ(copy.records(), QStringList({QStringLiteral("command: \"tel:+49 30 1234\""),
                                           QStringLiteral("command: hello world")}));

    EXPECT_EQ(copy.run({}).exitCode, 0);
    EXPECT_EQ(copy.records().value(2), QStringLiteral("raise"));

    EXPECT_EQ(copy.run({QStringLiteral("/minimized")}).exitCode, 0);
    EXPECT_EQ(copy.records().size(), 3) << "a start with /minimized changes nothing";

    EXPECT_EQ(copy.run({QStringLiteral("/answer")}).exitCode, 0);
    EXPECT_EQ(copy.records().value(3), QStringLiteral("command: /answer"));
}

TEST_F(Startup, ExitClosesTheOwnerWhichSavesItsSettingsFirst) {
    Copy copy(root, QStringLiteral("a"));
    QProcess* owner = copy.startOwner();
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

TEST_F(Startup, ResetClosesTheOwnerAndDeletesOnlyAfterTwoYes) {
    Copy copy(root, QStringLiteral("a"));
    const QString roaming = copy.home + QStringLiteral("/config/TALLUX");
    const QString local = copy.home + QStringLiteral("/data/TALLUX");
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
    EXPECT_TRUE(copy.records().isEmpty());
}

TEST_F(Startup, CopiesAtDifferentPathsDoNotSeeEachOther) {
    Copy a(root, QStringLiteral("a"));
    Copy b(root, QStringLiteral("b"));
    a.startOwner();
    QProcess* ownerB = b.startOwner();
    EXPECT_EQ(ownerB->state(), QProcess::Running) << "b became an owner of its own";

    EXPECT_EQ(a.run({QStringLiteral("for-a")}).exitCode, 0);
    EXPECT_EQ(b.run({QStringLiteral("for-b")}).exitCode, 0);
    EXPECT_EQ(a.records(), QStringList(QStringLiteral("command: for-a")));
    EXPECT_EQ(b.records(), QStringList(QStringLiteral("command: for-b")));
}

TEST_F(Startup, UnwritableSettingsFileEndsWithStatus1) {
    Copy copy(root, QStringLiteral("a"));
    QFile::remove(copy.ini);
    QDir().mkpath(copy.ini); // a folder in the settings file's place
    const Copy::Result result = copy.run({});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(
        result.errors.contains(QStringLiteral("Failed to open file for writing ") + copy.ini))
        << result.errors.toStdString();
    EXPECT_EQ(copy.sockets(), 0);
}
