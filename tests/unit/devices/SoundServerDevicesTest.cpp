// SPDX-License-Identifier: GPL-2.0-or-later
// The sound server's sinks and sources as the stack's devices: what it lists,
// what its default device numbers open, hot-plug, and the fallback to ALSA.
#include "SoundServerStack.h"

#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

using namespace tallux;
using namespace tallux::testing;

namespace {

// Runs the SIP stack against a private sound server and compares what the stack lists and opens
// with what the server itself reports. Tests change the server first, then refresh the stack,
// since its list moves only on a refresh. Change reports are counted by a handler that has to be
// installed before the event of interest. The last fixture leaves the stack without any server and
// checks that the ALSA devices stay as they were.
TEST_F(SoundServerStackTest, ListsSinksAndSourcesByDescriptionWithChannelCounts) {
    // Monitors of the sinks are left out; the stack's ALSA devices are gone.
    const std::vector<DeviceEntry> expected{{"Speakers", 0, 2, "PulseAudio"},
                                            {"Ringer", 0, 1, "PulseAudio"},
                                            {"Microphone", 1, 0, "PulseAudio"}};
    EXPECT_EQ(stackDevices(), expected);
}

struct DefaultsCase {
    const char* what;
    bool desktopChoosesHeadset;
    QString sink;
    QString source;
};

void PrintTo(const DefaultsCase& c, std::ostream* out) {
    *out << c.what;
}

// The server fixture already derives from ::testing::Test, so only the parameter interface is
// added; TestWithParam would bring in a second Test base.
class DefaultDevicesTest : public SoundServerStackTest,
                           public ::testing::WithParamInterface<DefaultsCase> {};

TEST_P(DefaultDevicesTest, DefaultNumbersOpenTheServersDefaults) {
    // Devices that come last in the server's order, so that only the
    // server's choice can put them first.
    ASSERT_GE(server->loadNullSink(QStringLiteral("headset"), QStringLiteral("Headset")), 0);
    ASSERT_GE(
        server->loadNullSource(QStringLiteral("headset_mic"), QStringLiteral("Headset Microphone")),
        0);
    // Without this step the server keeps the defaults it started with, which shows that merely
    // adding a headset moves nothing.
    if (GetParam().desktopChoosesHeadset) {
        ASSERT_TRUE(server->pactl({QStringLiteral("set-default-sink"), QStringLiteral("headset")}));
        ASSERT_TRUE(
            server->pactl({QStringLiteral("set-default-source"), QStringLiteral("headset_mic")}));
    }
    // The stack learns of the two new devices only here.
    ASSERT_EQ(pjmedia_aud_dev_refresh(), PJ_SUCCESS);

    ASSERT_EQ(openSound(PJMEDIA_AUD_DEFAULT_CAPTURE_DEV, PJMEDIA_AUD_DEFAULT_PLAYBACK_DEV),
              PJ_SUCCESS);
    // Asked of the server, not the stack, so it shows where the sound really goes. Exactly one
    // sink may be in use.
    EXPECT_EQ(server->sinksInUse(), QStringList{GetParam().sink}) << GetParam().what;
    EXPECT_EQ(server->sourcesInUse(), QStringList{GetParam().source}) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultDevicesTest,
    ::testing::Values(DefaultsCase{"as the server started", false, QStringLiteral("speakers"),
                                   QStringLiteral("mic")},
                      DefaultsCase{"after the desktop chose the headset", true,
                                   QStringLiteral("headset"), QStringLiteral("headset_mic")}));

// ALSA's devices are never probed where the server answers, even where
// ALSA would list some, and the stack's shutdown closes the server's
// devices: a second start installs them again.
TEST(SoundServerFirstTest, AlsaIsNeverListedAndEachStartInstallsTheServerAgain) {
    SoundServer server;
    ASSERT_TRUE(server.started()) << server.log().toStdString();
    server.useInThisProcess();
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        bool installed = false;
        ASSERT_TRUE(startStack(TALLUX_ALSA_LISTED_CONFIG, &installed));
        EXPECT_TRUE(installed);
        // The server's driver alone was started: ALSA's never probed.
        EXPECT_EQ(pjmedia_get_aud_subsys()->drv_cnt, 1u);
        const std::vector<DeviceEntry> devices = stackDevices();
        EXPECT_FALSE(devices.empty());
        for (const DeviceEntry& device : devices)
            EXPECT_NE(device.driver, "ALSA") << device.name;
        stopStack();
        EXPECT_EQ(pjmedia_get_aud_subsys()->init_count, 0u);
    }
    qunsetenv("PULSE_SERVER");
    qunsetenv("PULSE_COOKIE");
}

TEST_F(SoundServerStackTest, RefreshListsAHotPluggedSinkAndDropsItWhenItGoes) {
    // Installed before the stream starts, so that an event wrongly reported as a device change
    // would be counted.
    countServerChanges();
    // A stream starting and stopping changes the sink's state: no device
    // change. The refresh's answers come after those events, in order.
    ASSERT_EQ(openSound(-1, -2), PJ_SUCCESS);
    // Gives the stream time to run, so that the server really sees it start before it is stopped.
    QThread::msleep(200);
    // Closes the sound device and with it the streams on the server.
    pjsua_set_null_snd_dev();
    ASSERT_EQ(pjmedia_aud_dev_refresh(), PJ_SUCCESS);
    EXPECT_EQ(serverChanges.load(), 0);

    const DeviceEntry dock{"Dock Speakers", 0, 2, "PulseAudio"};
    // Compares the whole entry, so a wrong channel count or driver also counts as not listed.
    const auto listed = [&] {
        const std::vector<DeviceEntry> devices = stackDevices();
        return std::find(devices.begin(), devices.end(), dock) != devices.end();
    };
    // Keeps the module's number, because unloading by it is how the sink is taken away again
    // below.
    const int module =
        server->loadNullSink(QStringLiteral("dock"), QStringLiteral("Dock Speakers"));
    ASSERT_GE(module, 0);
    EXPECT_TRUE(waitUntil([&] { return serverChanges.load() > 0; })) << "no change reported";
    // The change has been reported by now, yet the list must stay still: device numbers are
    // positions in it and would shift under their users.
    EXPECT_FALSE(listed()) << "the list changes only on a refresh";
    ASSERT_EQ(pjmedia_aud_dev_refresh(), PJ_SUCCESS);
    EXPECT_TRUE(listed());
    // The three devices from the start plus the dock.
    EXPECT_EQ(stackDevices().size(), 4u);

    // Loading the sink has already raised the counter, perhaps by more than one. Waiting for a
    // rise above this value keeps those reports from passing for the removal.
    const int before = serverChanges.load();
    ASSERT_TRUE(server->unloadModule(module));
    EXPECT_TRUE(waitUntil([&] { return serverChanges.load() > before; })) << "no change reported";
    ASSERT_EQ(pjmedia_aud_dev_refresh(), PJ_SUCCESS);
    EXPECT_FALSE(listed());
    EXPECT_EQ(stackDevices().size(), 3u);
}

TEST_F(SoundServerStackTest, ChangeOfTheServersDefaultIsReported) {
    countServerChanges();
    // The server starts with "speakers" as its default, so this is a real change; no device comes
    // or goes.
    ASSERT_TRUE(server->pactl({QStringLiteral("set-default-sink"), QStringLiteral("ringer")}));
    EXPECT_TRUE(waitUntil([&] { return serverChanges.load() > 0; }));
}

// Where no server answers.
enum class NoServer { MissingSocket, NothingConfigured, RefusingSocket };

void PrintTo(NoServer c, std::ostream* out) {
    *out << (c == NoServer::MissingSocket       ? "no socket at PULSE_SERVER"
             : c == NoServer::NothingConfigured ? "nothing configured"
                                                : "connection refused");
}

// Arranges the environment so that the client library finds no server, in one of three ways, and
// puts DISPLAY back afterwards. It starts no stack itself; the test does that once the environment
// is ready.
class WithoutSoundServerTest : public ::testing::TestWithParam<NoServer> {
protected:
    QTemporaryDir folder;
    // Stays -1 unless the refusing case opens a socket, which tells TearDown() whether there is
    // one to close.
    int refusing = -1;
    // Read while the fixture is constructed, before SetUp() removes the variable.
    QByteArray display = qgetenv("DISPLAY");

    void SetUp() override {
        // Nothing of the user's: no client configuration, an empty runtime
        // folder, no display whose root window could name a server.
        qunsetenv("DISPLAY");
        qputenv("PULSE_CLIENTCONFIG", folder.filePath(QStringLiteral("client.conf")).toUtf8());
        qputenv("PULSE_COOKIE", folder.filePath(QStringLiteral("cookie")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", folder.path().toUtf8());
        const QString socketPath = folder.filePath(QStringLiteral("native"));
        switch (GetParam()) {
        case NoServer::MissingSocket:
            // The folder is new, so nothing exists at this path.
            qputenv("PULSE_SERVER", "unix:" + socketPath.toUtf8());
            break;
        case NoServer::NothingConfigured:
            // The library then looks in its usual places, which the settings above have emptied.
            qunsetenv("PULSE_SERVER");
            break;
        case NoServer::RefusingSocket: {
            // Bound but not listening: connections are refused.
            refusing = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray path = socketPath.toUtf8();
            // The structure was zeroed, so the path ends in a null byte as long as it is shorter
            // than sun_path.
            std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
            ASSERT_EQ(bind(refusing, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            qputenv("PULSE_SERVER", "unix:" + path);
            break;
        }
        }
    }
    void TearDown() override {
        // The stack goes first, while the environment and the socket it was started with are still
        // there.
        stopStack();
        if (refusing >= 0)
            close(refusing);
        for (const char* name :
             {"PULSE_CLIENTCONFIG", "PULSE_COOKIE", "XDG_RUNTIME_DIR", "PULSE_SERVER"})
            qunsetenv(name);
        if (!display.isEmpty())
            qputenv("DISPLAY", display);
    }
};

TEST_P(WithoutSoundServerTest, FactoryDeclinesAndTheAlsaDevicesRemain) {
    bool installed = true;
    ASSERT_TRUE(startStack(TALLUX_ALSA_LISTED_CONFIG, &installed));
    EXPECT_FALSE(installed);
    const std::vector<DeviceEntry> before = stackDevices();
    ASSERT_FALSE(before.empty());
    for (const DeviceEntry& device : before)
        EXPECT_EQ(device.driver, "ALSA");
    ASSERT_EQ(pjmedia_aud_dev_refresh(), PJ_SUCCESS);
    EXPECT_EQ(stackDevices(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, WithoutSoundServerTest,
                         ::testing::Values(NoServer::MissingSocket, NoServer::NothingConfigured,
                                           NoServer::RefusingSocket));

} // namespace
