// SPDX-License-Identifier: GPL-2.0-or-later
// The settings dialog on a real settings file: saved untouched it writes
// back exactly what it read (a forgotten control would reset its key), the
// value tables' odd entries and the server fill-ins are stored as they
// should be, and Save stops the engine before anything changes and starts
// it after the file is written.
#include "ui/dialogs/SettingsDialog.h"

#include "app/SettingsStore.h"
#include "ui/dialogs/AutoAnswerDialog.h"
#include "ui/dialogs/FeatureCodesDialog.h"
#include "ui/dialogs/SettingsRules.h"
#include "ui/shell/Desktop.h"

#include "../QtPrinters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tallux;

namespace {

// A file that cannot be opened gives the same empty result as an empty one.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each row holds a name, the number of inputs and the number of outputs, so the first two can play
// and the last one can record.
const std::vector<StackDevice> kDevices = {
    {QStringLiteral("Speakers"), 0, 2},
    {QStringLiteral("Ringer"), 0, 1},
    {QStringLiteral("Microphone"), 1, 0},
};

// The store is shared by the whole program, while the files lie in a folder made for each test.
// What a test writes is checked by saving, then reloading the store from the file.
class SettingsDialogTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    Desktop desktop{settingsStore()};
    QStringList restarts; // what Save did to the engine, in order

    QString iniPath() const { return root.filePath(QStringLiteral("app/tallux.ini")); }
    // Each path the store may look at lies under the temporary folder, so loading cannot pick up
    // or change the settings of the person running the tests.
    StoreEnvironment environment() const {
        return {root.filePath(QStringLiteral("app/tallux")),
                root.filePath(QStringLiteral("roaming/")), root.filePath(QStringLiteral("local/")),
                root.filePath(QStringLiteral("elsewhere")),
                root.filePath(QStringLiteral("Desktop"))};
    }

    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true); // the autostart entry stays in a test folder
        QDir().mkpath(root.filePath(QStringLiteral("app")));
        QFile ini(iniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The UTF-16 little-endian byte order mark and nothing else: the file exists, holds no
        // keys, and is loaded as it stands. The comparison of whole files below reads it as UTF-16
        // too.
        ini.write("\xFF\xFE", 2);
        ini.close();
        reload();
    }

    // The program as it starts on the file as it is now.
    void reload() {
        // Goes back to the defaults first, so a key missing from the file cannot keep its value
        // from before. Assigning in place leaves the desktop's store the same object.
        settingsStore() = SettingsStore();
        ASSERT_TRUE(settingsStore().load(environment()));
    }

    // The dialog deletes itself when closed, so the returned pointer must not be used after
    // save(). The devices are handed in, which keeps the tests independent of the machine's sound
    // hardware.
    SettingsDialog* open(std::vector<StackDevice> devices = kDevices) {
        auto* dialog = new SettingsDialog(desktop, nullptr, std::move(devices));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Both callbacks note the contents of the file at the moment they run. That shows not only
        // that stop comes before start, but also on which side of the write each one falls.
        dialog->setEngineRestart({[this] { restarts << QStringLiteral("stop:") + fileNow(); },
                                  [this] {
                                      restarts << QStringLiteral("start:") + fileNow();
                                  }});
        dialog->show();
        return dialog;
    }
    // Hex digits let bytes that are not plain text be kept in a string and compared exactly.
    QString fileNow() const { return QString::fromLatin1(readFile(iniPath()).toHex()); }

    void save(SettingsDialog* dialog) {
        // Turns null when the dialog is deleted, which can happen while the wait below runs.
        QPointer<SettingsDialog> alive(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("accept")),
                          Qt::LeftButton);
        // Saving goes on after the click has returned, so wait until the dialog is gone or says
        // that it has finished, for at most five seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !alive || !alive->saving(); }, 5000));
        // Deletion on close is only posted, and the test does not return to an event loop that
        // would carry it out. Sending it here removes the dialog before the next one is opened.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Finds a control by its object name. A missing one is reported but still returned as null, so
    // tests that use several assert the pointers before going on.
    template <typename T> static T* control(QWidget* dialog, const char* name) {
        T* found = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

} // namespace

TEST_F(SettingsDialogTest, SavedUntouchedItWritesBackWhatItRead) {
    // Every key the dialog and its two small dialogs edit, away from its default.
    const SettingsStore defaults;
    // Switches are set to the opposite of their default and other keys to a value of their own. A
    // control that is not filled from the store, or not read back, then changes the file.
    SettingsStore& store = settingsStore();
    store.singleMode = !defaults.singleMode;
    store.ringingSound = QStringLiteral("bell.wav");
    store.volumeRing = 55;
    store.audioRingDevice = QStringLiteral("Ringer");
    store.audioOutputDevice = QStringLiteral("Speakers");
    store.audioInputDevice = QStringLiteral("Microphone");
    store.micAmplification = !defaults.micAmplification;
    store.swLevelAdjustment = !defaults.swLevelAdjustment;
    store.VAD = !defaults.VAD;
    store.EC = !defaults.EC;
    store.forceCodec = !defaults.forceCodec;
    store.audioCodecs = QStringLiteral("G722/16000/1 PCMU/8000/1");
    store.sourcePort = 5070;
    store.rport = !defaults.rport;
    store.rtpPortMin = 10000;
    store.rtpPortMax = 20000;
    // The two server switches are set to true outright and given a server each, because a ticked
    // switch with an empty server is stored as off and would change the file by itself.
    store.dnsSrvNs = QStringLiteral("192.0.2.53");
    store.dnsSrv = true;
    store.STUN = QStringLiteral("stun.example.org:3478");
    store.enableSTUN = true;
    store.autoRecording = !defaults.autoRecording;
    store.recordingPath = root.filePath(QStringLiteral("recordings"));
    // Takes whichever of the two formats is not the default, so the value differs from it in
    // either case.
    store.recordingFormat =
        defaults.recordingFormat == u"wav" ? QStringLiteral("mp3") : QStringLiteral("wav");
    store.DTMFMethod = 2;
    store.autoAnswer = QStringLiteral("header");
    store.autoAnswerDelay = 3;
    store.autoAnswerNumber = QStringLiteral("100");
    store.autoAnswerCalls = QStringLiteral("hold");
    store.forwarding = QStringLiteral("all");
    store.forwardingNumber = QStringLiteral("555");
    store.forwardingDelay = 7;
    store.denyIncoming = QStringLiteral("remotedomain");
    store.usersDirectory = QStringLiteral("https://dir.example.org/list");
    store.enableMediaButtons = !defaults.enableMediaButtons;
    store.headsetSupport = !defaults.headsetSupport;
    store.localDTMF = !defaults.localDTMF;
    store.enableLog = !defaults.enableLog;
    store.bringToFrontOnIncoming = !defaults.bringToFrontOnIncoming;
    store.enableLocalAccount = !defaults.enableLocalAccount;
    store.randomAnswerBox = !defaults.randomAnswerBox;
    store.callWaiting = !defaults.callWaiting;
    store.multiMonitor = !defaults.multiMonitor;
    store.networkChanges = !defaults.networkChanges;
    store.disableNameLookup = !defaults.disableNameLookup;
    store.updatesInterval = QStringLiteral("monthly");
    store.featureCodeCP = QStringLiteral("*71");
    store.featureCodeBT = QStringLiteral("*72");
    store.featureCodeAT = QStringLiteral("*73");
    store.enableFeatureCodeCP = !defaults.enableFeatureCodeCP;
    store.enableFeatureCodeBT = !defaults.enableFeatureCodeBT;
    store.enableFeatureCodeAT = !defaults.enableFeatureCodeAT;
    ASSERT_TRUE(store.save());
    // The dialog must work from what the file gives back, not from the values still in memory. The
    // text to compare with is taken after the store's own write, so both sides are in the same
    // layout.
    reload();
    const QByteArray before = readFile(iniPath());

    SettingsDialog* dialog = open();
    // The options of the two small dialogs are accepted unchanged before the main dialog is saved,
    // so their keys make the round trip too.
    dialog->openAutoAnswerOptions();
    QTest::mouseClick(
        dialog->autoAnswerOptions()->findChild<QPushButton*>(QStringLiteral("accept")),
        Qt::LeftButton);
    dialog->openFeatureCodes();
    QTest::mouseClick(dialog->featureCodes()->findChild<QPushButton*>(QStringLiteral("accept")),
                      Qt::LeftButton);
    save(dialog);

    const QByteArray after = readFile(iniPath());
    // Compared as text, two bytes to a character, so that a failure shows the differing keys in
    // readable form.
    EXPECT_EQ(
        QString::fromUtf16(reinterpret_cast<const char16_t*>(after.constData()), after.size() / 2),
        QString::fromUtf16(reinterpret_cast<const char16_t*>(before.constData()),
                           before.size() / 2));
}

// The setting is clicked before Save, yet the file noted at "stop" must still be the untouched
// one. The file noted at "start" must already differ.
TEST_F(SettingsDialogTest, SaveStopsTheEngineFirstAndStartsItOnTheWrittenFile) {
    SettingsDialog* dialog = open();
    const QString untouched = fileNow();
    control<QCheckBox>(dialog, "singleMode")->click();
    save(dialog);
    ASSERT_EQ(restarts.size(), 2);
    EXPECT_EQ(restarts[0], QStringLiteral("stop:") + untouched) << "nothing changed yet";
    EXPECT_TRUE(restarts[1].startsWith(QStringLiteral("start:")));
    EXPECT_NE(restarts[1], QStringLiteral("start:") + untouched)
        << "the engine starts on the new file";
    reload();
    EXPECT_TRUE(settingsStore().singleMode);
}

// Values the lists cannot show are stored as the entry shown for them.
TEST_F(SettingsDialogTest, OddStoredValuesAreSavedAsTheirShownEntry) {
    // A pointer to the member lets one loop set and check different keys of the store.
    struct Case {
        QString SettingsStore::*key;
        const char* stored;
        const char* control;
        const char* saved;
    } cases[] = {
        {&SettingsStore::autoAnswer, "button", "autoAnswer", ""},
        {&SettingsStore::updatesInterval, "always", "updatesInterval", ""},
        {&SettingsStore::updatesInterval, "fortnightly", "updatesInterval", ""},
    };
    for (const Case& c : cases) {
        // Written past the dialog, straight into the store and its file, since the lists do not
        // offer these values.
        settingsStore().*c.key = QString::fromLatin1(c.stored);
        ASSERT_TRUE(settingsStore().save());
        reload();
        SettingsDialog* dialog = open();
        auto* box = control<QComboBox>(dialog, c.control);
        // Taken before saving, because the dialog and its list are gone afterwards.
        const QString shown = box->currentText();
        save(dialog);
        reload();
        EXPECT_EQ(settingsStore().*c.key, QString::fromLatin1(c.saved)) << c.stored;
        EXPECT_FALSE(shown.isEmpty()) << c.stored;
    }
}

TEST_F(SettingsDialogTest, ServerFillInsComeWithTheTickAndAnEmptyListStoresOff) {
    SettingsDialog* dialog = open();
    auto* stun = control<QCheckBox>(dialog, "enableSTUN");
    auto* stunServers = control<QLineEdit>(dialog, "STUN");
    auto* srv = control<QCheckBox>(dialog, "dnsSrv");
    auto* nameServers = control<QLineEdit>(dialog, "dnsSrvNs");
    ASSERT_TRUE(stun && stunServers && srv && nameServers);
    // Clicks near the left edge at half the height, where the box itself is. The middle of a wide
    // check box may lie beyond its text, where a click does nothing.
    QTest::mouseClick(stun, Qt::LeftButton, {}, QPoint(4, stun->height() / 2));
    EXPECT_EQ(stunServers->text(), kDefaultStunServer);
    QTest::mouseClick(srv, Qt::LeftButton, {}, QPoint(4, srv->height() / 2));
    EXPECT_EQ(nameServers->text(), kDefaultNameServers);
    // The STUN server cleared again: the box stays ticked, the switch is stored off.
    stunServers->clear();
    save(dialog);
    reload();
    EXPECT_FALSE(settingsStore().enableSTUN);
    EXPECT_TRUE(settingsStore().STUN.isEmpty());
    EXPECT_TRUE(settingsStore().dnsSrv);
    EXPECT_EQ(settingsStore().dnsSrvNs, kDefaultNameServers);
}

// With no devices to offer, the microphone list holds one entry with empty data. The speaker list
// also has to show the stored name, or saving would replace it with the default.
TEST_F(SettingsDialogTest, WithoutTheEngineTheListsOfferDefaultAndKeepTheStoredDevices) {
    settingsStore().audioOutputDevice = QStringLiteral("USB Headset");
    ASSERT_TRUE(settingsStore().save());
    reload();
    SettingsDialog* dialog = open({}); // the engine does not run: no devices
    auto* speaker = control<QComboBox>(dialog, "audioOutputDevice");
    auto* microphone = control<QComboBox>(dialog, "audioInputDevice");
    ASSERT_TRUE(speaker && microphone);
    EXPECT_EQ(microphone->count(), 1);
    EXPECT_EQ(microphone->currentData().toString(), QString()) << "Default";
    EXPECT_EQ(speaker->currentText(), QStringLiteral("USB Headset"));
    save(dialog);
    reload();
    EXPECT_EQ(settingsStore().audioOutputDevice, QStringLiteral("USB Headset"))
        << "saving other settings keeps the chosen device";
    EXPECT_TRUE(settingsStore().audioInputDevice.isEmpty());
}

namespace tallux {
// GoogleTest finds this through the namespace of its argument, so it must stand in the one that
// holds CodecChoice. Failures then print rows such as "PCMU/8000/1 on" instead of raw bytes.
void PrintTo(const CodecChoice& row, std::ostream* out) {
    *out << row.id.toStdString() << (row.on ? " on" : " off");
}
} // namespace tallux

TEST(CodecChoices, StoredCodecsComeFirstAndOnTheStacksOthersFollowOff) {
    // In the stack's own order.
    const QStringList stack = {QStringLiteral("speex/16000/1"), QStringLiteral("PCMA/8000/1"),
                               QStringLiteral("G722/16000/1"), QStringLiteral("opus/48000/2"),
                               QStringLiteral("PCMU/8000/1")};
    using Rows = std::vector<CodecChoice>;
    const auto row = [](const char* id, bool on) {
        return CodecChoice{QString::fromUtf8(id), on};
    };
    // Stored codecs keep their order and come ticked. The rest follow unticked in an order of
    // their own, not the stack's: Opus before G.722, then speex, then G.711. In the second case
    // pcmu matches whatever its case, AMR is dropped because the stack lacks it, and the second
    // PCMU adds no row.
    struct Case {
        const char* stored;
        Rows rows;
    } cases[] = {
        {"PCMA/8000/1 PCMU/8000/1",
         {row("PCMA/8000/1", true), row("PCMU/8000/1", true), row("opus/48000/2", false),
          row("G722/16000/1", false), row("speex/16000/1", false)}},
        // Spelled as the stack would take them, shown under the stack's ids.
        {"pcmu/8000/1 AMR/8000/1 g722/16000/1 PCMU/8000/1",
         {row("PCMU/8000/1", true), row("G722/16000/1", true), row("opus/48000/2", false),
          row("speex/16000/1", false), row("PCMA/8000/1", false)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codecChoices(QString::fromUtf8(c.stored), stack), c.rows) << c.stored;
    // An empty list means that the stack's codecs are not known. AMR is then kept, so opening the
    // dialog without the engine loses no stored codec.
    EXPECT_EQ(codecChoices(QStringLiteral("AMR/8000/1 PCMA/8000/1"), {}),
              (Rows{row("AMR/8000/1", true), row("PCMA/8000/1", true)}))
        << "without the stack's list the stored ids show as they are";

    // Only ticked rows are stored, in the order of the rows. With none ticked the two G.711 codecs
    // are stored instead, even if only one of them was in the list.
    EXPECT_EQ(storedCodecList(
                  {row("G722/16000/1", true), row("PCMA/8000/1", false), row("PCMU/8000/1", true)}),
              QStringLiteral("G722/16000/1 PCMU/8000/1"));
    EXPECT_EQ(storedCodecList({row("PCMU/8000/1", false)}),
              QStringLiteral("PCMA/8000/1 PCMU/8000/1"))
        << "calls need a codec";
}

TEST_F(SettingsDialogTest, CodecListStoresTheTickedCodecsInTheirOrder) {
    SettingsDialog* dialog = open();
    auto* list = control<QListWidget>(dialog, "audioCodecs");
    auto* hd = control<QPushButton>(dialog, "hdVoiceFirst");
    auto* down = control<QPushButton>(dialog, "codecDown");
    ASSERT_TRUE(list && hd && down);
    ASSERT_GE(list->count(), 4) << "the stack has Opus, G.722 and G.711";
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("G.711 A-law (8 kHz)"));

    // Puts Opus and G.722 ahead of the G.711 codecs and leaves Opus as the row that the next
    // button moves. One step down turns Opus, G.722, A-law, mu-law into G.722, Opus, A-law,
    // mu-law.
    QTest::mouseClick(hd, Qt::LeftButton);
    QTest::mouseClick(down, Qt::LeftButton); // Opus below G.722
    save(dialog);
    reload();
    EXPECT_EQ(settingsStore().audioCodecs,
              QStringLiteral("G722/16000/1 opus/48000/2 PCMA/8000/1 PCMU/8000/1"));

    // The first dialog deleted itself when it was saved, so both the dialog and its list have to
    // be fetched again.
    dialog = open();
    list = control<QListWidget>(dialog, "audioCodecs");
    // Unticking every row is allowed in the list itself. The two G.711 codecs take their place
    // only when the list is stored.
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(Qt::Unchecked);
    save(dialog);
    reload();
    EXPECT_EQ(settingsStore().audioCodecs, QStringLiteral("PCMA/8000/1 PCMU/8000/1"));
}
