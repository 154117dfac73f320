// SPDX-License-Identifier: GPL-2.0-or-later
// The call log and contacts pages with the real engine on 127.0.0.1: a
// double click calls the logged number, presence reported by a SIP peer
// reaches the contacts' icons and texts through one shared subscription, and
// the remote directory is fetched when the engine and the account are ready;
// during a call a double click on a contact opens its transfer.
#include "../unit/TestHttpServer.h"
#include "support/SippPeer.h"
#include "support/SoundServer.h"

#include "app/SettingsStore.h"
#include "data/CallLog.h"
#include "data/ContactsStore.h"
#include "devices/SoundDevice.h"
#include "sip/Accounts.h"
#include "sip/Buddies.h"
#include "sip/CallQueries.h"
#include "sip/CallTabs.h"
#include "sip/Engine.h"
#include "sip/EngineEvents.h"
#include "sip/EngineUi.h"
#include "ui/calls/TransferDialog.h"
#include "ui/main/MainWindow.h"
#include "ui/pages/CallLogPage.h"
#include "ui/pages/ContactsPage.h"
#include "ui/pages/PresenceLink.h"
#include "ui/shell/Desktop.h"
#include "ui/shell/EngineWindows.h"
#include "ui/shell/Pages.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tallux;
using namespace tallux::testing;

namespace {

// Plays the user's part with synthetic mouse clicks on the two pages and checks the outcome from
// both ends: what the models, tabs and dialogs show, and what the SIP peers or the HTTP server
// received. SetUp builds the program's objects around the global settings; a test then sets the
// addresses it needs, calls installPages and only then startEngine, so the pages exist before any
// engine event arrives. startAccounts follows as a separate step. Settings, call tabs and buddies
// are reached through global functions, so state left there could reach the next test.
constexpr int kProgramPort = 15290;

template <typename Condition> bool processUntil(Condition condition, int timeoutMs = 15000) {
    return tallux::test::waitUntil(condition, timeoutMs);
}

QString local(int port) {
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

class PagesEngineTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<EngineWindows> engineWindows;
    std::unique_ptr<EngineEventTarget> target;
    ContactsPage* contactsPage = nullptr;
    CallLogPage* callLogPage = nullptr;
    // A call needs sound devices: a sound server of the test's own.
    std::unique_ptr<SoundServer> sound;

    // The settings are complete before anything is built from them: the log and contacts stores
    // take their paths here, and the engine that a test starts later finds its port, codecs and
    // account in place. The sound server is up by then too.
    void SetUp() override {
        qputenv("ALSA_CONFIG_PATH", TALLUX_ALSA_CONFIG);
        SettingsStore& store = settingsStore();
        // Assigning a fresh store drops what an earlier test changed, such as accountId or
        // singleMode, before this test's own values go in.
        store = SettingsStore();
        store.iniFilePath = folder.filePath(QStringLiteral("tallux.ini"));
        store.logFilePath = folder.filePath(QStringLiteral("tallux_log.txt"));
        store.audioCodecs = QStringLiteral("PCMA/8000/1 PCMU/8000/1");
        // Differs from the peers' ports 15301 to 15303, since all of them bind on the same
        // machine.
        store.sourcePort = kProgramPort;
        store.accountId = 1;
        store.account.username = QStringLiteral("alice");
        store.account.password = QStringLiteral("s3cret");
        store.account.transport = QStringLiteral("udp");
        soundDeviceNumbers() = {};
        sound = std::make_unique<SoundServer>();
        ASSERT_TRUE(sound->started()) << sound->log().toStdString();
        sound->useInThisProcess();

        desktop = std::make_unique<Desktop>(store);
        // Built on a reference to the desktop and deleted by hand in TearDown, before the desktop
        // itself goes.
        desktop->window = new MainWindow(*desktop);
        desktop->callLog = CallLog::open(folder.path() + u'/', store.iniFilePath);
        desktop->contacts =
            std::make_unique<ContactsStore>(folder.path() + u'/', store.iniFilePath);
        desktop->contacts->loadContacts();
        engineWindows = std::make_unique<EngineWindows>(*desktop);
        setEngineUi(engineWindows.get());
        target = std::make_unique<EngineEventTarget>();
    }
    // The engine stops first, while the event target, the windows and the stores are still there
    // to take its last events. The sound server goes after it, so no call loses its devices
    // halfway.
    void TearDown() override {
        stopEngine();
        // Delivers what stopping the engine queued while the target still exists to receive it.
        QCoreApplication::sendPostedEvents();
        target.reset();
        // The engine's side keeps a plain pointer to engineWindows, which is destroyed with the
        // fixture; clearing it keeps later code from using a dead object.
        setEngineUi(nullptr);
        delete desktop->window.data();
        desktop.reset();
        sound.reset();
        // These point PulseAudio clients at the server that has just gone; left set, they would
        // carry over into the next test of this process.
        qunsetenv("PULSE_SERVER");
        qunsetenv("PULSE_COOKIE");
    }

    // The pages over the stores, as the program installs them.
    void installPages() {
        const InstalledPages pages = tallux::installPages(*desktop);
        contactsPage = pages.contacts;
        callLogPage = pages.callLog;
        desktop->window->show();
        // The tests click at row rectangles, which mean something only once the window is shown
        // and laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(desktop->window));
    }

    // Relies on the store appending: the new contact is read back as the last one. The list holds
    // pointers, so a test can keep the reference while it adds further contacts, but not after
    // that contact is deleted.
    Contact& addContact(const char* name, const char* number, bool presence) {
        Contact contact;
        contact.name = QString::fromUtf8(name);
        contact.number = QString::fromUtf8(number);
        contact.presence = presence;
        desktop->contacts->addContact(contact, false, true);
        return *desktop->contacts->contacts().back();
    }
};

// The pattern is a regular expression, so the dots of an address have to be escaped. It matches
// anywhere in the text; a leading newline ties it to the start of a line.
int count(const QString& text, const QString& pattern) {
    return int(text.count(QRegularExpression(pattern)));
}

} // namespace

TEST_F(PagesEngineTest, ADoubleClickOnALoggedCallCallsItsNumber) {
    // The callee refuses with 486, so the call ends without anyone hanging up and the peer's
    // scenario runs to its end.
    SippPeer callee(QStringLiteral("callee_refuse.xml"), 15302, {},
                    {{QStringLiteral("code"), QStringLiteral("486")},
                     {QStringLiteral("reason"), QStringLiteral("Busy Here")}});
    settingsStore().account.domain = local(15302);
    desktop->callLog->repository().insert({0,
                                           QStringLiteral("old-call"),
                                           QStringLiteral("2001"),
                                           QStringLiteral("Bob"),
                                           CallType::Missed,
                                           1700000000,
                                           0,
                                           {}});
    installPages();
    ASSERT_TRUE(startEngine());
    startAccounts();
    desktop->window->selectTab(MainWindow::LogsTab);
    QTreeView* list = callLogPage->list();
    // The only logged call is row 0. The rectangle is in viewport coordinates, so the clicks go to
    // the viewport and not to the view around it.
    const QRect row = list->visualRect(callLogPage->model().index(0, kCallLogNumber));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    // Calls not one at a time: the number's tab opens, nothing is called.
    settingsStore().singleMode = false;
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_NE(callTabs().current(), nullptr);
    EXPECT_EQ(callTabs().current()->number, QStringLiteral("2001"));
    EXPECT_EQ(callTabs().current()->name, QStringLiteral("Bob"));
    // The tab took number and name from the log entry but holds no call, hence -1.
    EXPECT_EQ(callTabs().current()->callId, -1);
    settingsStore().singleMode = true;
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_TRUE(processUntil([&] { return !callee.running(); }, 20000));
    EXPECT_TRUE(callee.succeeded()) << callee.output().toStdString();
    const QString messages = callee.messages();
    // One INVITE after two double clicks shows that the first, made with singleMode off, sent
    // nothing.
    EXPECT_EQ(count(messages, QStringLiteral("INVITE sip:2001@127\\.0\\.0\\.1:15302")), 1)
        << messages.toStdString();
}

// Without a call a double click calls the contact; during one it offers to
// transfer the call there.
TEST_F(PagesEngineTest, ADoubleClickOnAContactDuringACallOpensItsTransfer) {
    SippPeer callee(QStringLiteral("callee.xml"), 15303, {}, {{QStringLiteral("middle"), {}}});
    settingsStore().account.domain = local(15303);
    settingsStore().singleMode = true;
    addContact("Carol", "2002", false);
    installPages();
    ASSERT_TRUE(startEngine());
    startAccounts();
    desktop->window->selectTab(MainWindow::ContactsTab);
    QTreeView* list = contactsPage->list();
    const QRect row = list->visualRect(contactsPage->model().index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
    // Waits for the answered call, not just for a tab: the transfer below depends on a call in
    // progress. The order of the conditions matters, as there may be no current tab yet and info
    // is filled only when stackCallInfo succeeds.
    ASSERT_TRUE(processUntil([] {
        pjsua_call_info info;
        return callTabs().current() && stackCallInfo(callTabs().current()->callId, info) &&
               info.state == PJSIP_INV_STATE_CONFIRMED;
    })) << callee.messages().toStdString();
    // The first double click found no call, so it must have called the contact without offering a
    // transfer.
    EXPECT_EQ(desktop->transferDialog, nullptr);

    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_NE(desktop->transferDialog, nullptr);
    EXPECT_EQ(desktop->transferDialog->mode(), TransferMode::Blind);
    auto* number = desktop->transferDialog->findChild<QComboBox*>(QStringLiteral("number"));
    ASSERT_NE(number, nullptr);
    // Reads the data behind the selected entry, not its visible text, which may be worded
    // differently.
    EXPECT_EQ(number->currentData().toString(), QStringLiteral("2002"));
    closeTransferDialog(*desktop);
    // Stopping the engine ends the call, which lets the callee finish its scenario; waiting for
    // the peer before this would only run into the timeout.
    stopEngine();
    ASSERT_TRUE(processUntil([&] { return !callee.running(); }, 20000));
    EXPECT_TRUE(callee.succeeded()) << callee.output().toStdString();
    EXPECT_EQ(count(callee.messages(), QStringLiteral("INVITE sip:2002@")), 1)
        << "the second double click placed no call";
}

TEST_F(PagesEngineTest, PresenceFromAPeerReachesTheContactsThroughOneSubscription) {
    SippPeer notifier(QStringLiteral("presence_notifier.xml"), 15301, {},
                      {{QStringLiteral("user"), QStringLiteral("201")},
                       {QStringLiteral("gap"), QStringLiteral("700")}});
    settingsStore().account.domain = local(15301);
    // Ann's two entries have the same number and so one address to watch, while Bob asks for no
    // presence: three contacts, one subscription.
    Contact& ann = addContact("Ann", "201", true);
    Contact& annMobile = addContact("Ann mobile", "201", true);
    Contact& bob = addContact("Bob", "202", false);
    installPages();

    // Each state Ann's row shows: icon, ringing and the Info text.
    QStringList seen;
    bool blinkedWhileRinging = false;
    ContactsModel& model = contactsPage->model();
    // The signal also comes for other rows and for blinking, so the handler looks up Ann's row
    // each time and records a state only when it differs from the last one. A ringing Ann, for
    // example, gives "5 1 Ringing" once, however often the icon blinks.
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] {
        const int row = model.rowOf(&ann);
        if (row < 0)
            return;
        const QString state = QStringLiteral("%1 %2 %3")
                                  .arg(ann.presenceImage)
                                  .arg(ann.ringing)
                                  .arg(model.index(row, kContactsInfo).data().toString());
        // Has to be noted while it happens: by the time the wait below ends, the ringing is over.
        if (ann.ringing && model.blinking())
            blinkedWhileRinging = true;
        if (seen.isEmpty() || seen.last() != state)
            seen << state;
    });

    ASSERT_TRUE(startEngine());
    startAccounts();
    // Icon 2 belongs to the last state expected below, so the whole sequence has been seen when
    // this holds.
    ASSERT_TRUE(processUntil([&] { return ann.presenceImage == 2; }, 20000))
        << seen.join(u'\n').toStdString() << notifier.output().toStdString();
    // States with icon 1 are left out of the comparison. The blank after the digit keeps the match
    // to that icon alone.
    seen.removeIf([](const QString& state) { return state.startsWith(u"1 "); });
    EXPECT_EQ(seen, (QStringList{QStringLiteral("4 0 Online"), QStringLiteral("6 0 Busy"),
                                 QStringLiteral("5 0 In a call"), QStringLiteral("5 1 Ringing"),
                                 QStringLiteral("2 0 Offline")}));
    EXPECT_TRUE(blinkedWhileRinging);
    EXPECT_TRUE(processUntil([&] { return !model.blinking(); }, 1000))
        << "the blinking stops once no one rings";
    EXPECT_EQ(annMobile.presenceImage, 2);
    EXPECT_EQ(bob.presenceImage, 7) << "no presence asked for";
    EXPECT_EQ(buddyAddresses().size(), 1);
    // The newline and "sip:" pick out request lines; the word SUBSCRIBE also stands in CSeq
    // headers, which would be counted otherwise.
    EXPECT_EQ(count(notifier.messages(), QStringLiteral("\nSUBSCRIBE sip:")), 1);

    // One of the two goes: the other still watches the address.
    contactsPage->contactRemoved(annMobile);
    // The page is told first, while the contact still exists; after this line the annMobile
    // reference is dead.
    desktop->contacts->deleteContact(&annMobile);
    EXPECT_EQ(buddyAddresses().size(), 1);
    // The last one goes: the subscription ends.
    contactsPage->deleteRows({model.rowOf(&ann)});
    EXPECT_TRUE(buddyAddresses().isEmpty());
    EXPECT_TRUE(notifier.succeeded()) << notifier.output().toStdString();
    // SIP ends a subscription with another SUBSCRIBE, so the second one is the farewell and not a
    // new watch.
    EXPECT_EQ(count(notifier.messages(), QStringLiteral("\nSUBSCRIBE sip:")), 2);
}

TEST_F(PagesEngineTest, TheDirectoryComesWithTheEngineOrAfterTheRegistration) {
    tallux::test::TestHttpServer server;
    server.answer = [](const tallux::test::ReceivedRequest&) {
        return tallux::test::TestHttpServer::response(200, "OK", {},
                                                      R"([{"name":"Dir","number":"300"}])");
    };
    // Without the account's values: as soon as the stack runs.
    settingsStore().accountId = 0;
    settingsStore().usersDirectory = server.url(QStringLiteral("/plain"));
    installPages();
    ASSERT_TRUE(startEngine());
    ASSERT_TRUE(processUntil([&] { return !desktop->contacts->contacts().empty(); }));
    // The sequence parameter is joined with "?" here because the address has no query; the second
    // address below already has one and gets "&sequence=0".
    EXPECT_EQ(server.received.value(0).target, "/plain?sequence=0");
    EXPECT_TRUE(desktop->contacts->contacts().front()->directory);
    EXPECT_EQ(contactsPage->model().rowCount(), 1);
    // The second half needs a fresh start, because the directory is fetched as part of starting
    // up.
    stopEngine();

    // With them: only once the account registered.
    SippPeer registrar(QStringLiteral("registrar_ok.xml"), 15303);
    settingsStore().accountId = 1;
    settingsStore().account.server = local(15303);
    settingsStore().account.domain = local(15303);
    settingsStore().usersDirectory = server.url(QStringLiteral("/for?user=%s"));
    ASSERT_TRUE(startEngine());
    // That nothing happens cannot be waited for, so a fixed pause gives a premature request time
    // to show up. The count of 1 is the request of the first half.
    QTest::qWait(300);
    EXPECT_EQ(server.received.size(), 1) << "nothing before the registration";
    startAccounts();
    ASSERT_TRUE(processUntil([&] { return server.received.size() == 2; }));
    // The %s in the address was replaced by the account's username, alice.
    EXPECT_EQ(server.received[1].target, "/for?user=alice&sequence=0");
    stopEngine();
    EXPECT_TRUE(registrar.succeeded()) << registrar.output().toStdString();
    // The HTTP server is a local of this test, so requests still under way have to end before it
    // goes.
    EXPECT_TRUE(waitForHttpRequests(30000));
}
