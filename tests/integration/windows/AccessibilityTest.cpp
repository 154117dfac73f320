// SPDX-License-Identifier: GPL-2.0-or-later
// The program's windows as a screen reader meets them, in-process through
// QAccessible: every window and dialog (the main window's three pages, the
// call window with a call, the incoming-call window, the settings and their
// two option dialogs, the account, shortcuts, export, certificate, contact
// and transfer dialogs) names each interactive control and relates each form
// field to its label; the main and call windows are windows; the main
// window's Tab cycle reaches every control a person needs. Each window's
// figures (controls, unnamed, Tab stops) are printed.
#include "WindowsFixture.h"

#include "support/AccessibleAudit.h"

#include "sip/ServerCertificate.h"
#include "ui/dialogs/AccountDialog.h"
#include "ui/dialogs/AutoAnswerDialog.h"
#include "ui/dialogs/CertificateDialog.h"
#include "ui/dialogs/ConfigExchangeDialog.h"
#include "ui/dialogs/ContactDialog.h"
#include "ui/dialogs/FeatureCodesDialog.h"
#include "ui/dialogs/SettingsDialog.h"
#include "ui/main/DialogHost.h"
#include "ui/main/MainMenu.h"
#include "ui/main/MainWindow.h"
#include "ui/pages/ContactsPage.h"
#include "ui/shortcuts/ShortcutsDialog.h"

#include <iostream>

using namespace tallux;
using namespace tallux::testing;

namespace {

constexpr int kCallerPort = 15466;

class AccessibilityTest : public WindowsTest {
protected:
    // Audits the window and prints its figures.
    AccessibleFigures audit(const char* name, QWidget* window) {
        EXPECT_NE(window, nullptr) << name;
        if (!window)
            return {};
        processUntil([&] { return window->isVisible(); }, 3000);
        const AccessibleFigures figures = auditWindow(window);
        const QList<QWidget*> stops = tabCycle(window);
        for (QWidget* stop : stops)
            std::cout << "  stop " << stop->objectName().toStdString() << " ("
                      << stop->metaObject()->className() << ")\n";
        std::cout << "accessible: " << name << ": controls " << figures.controls << ", unnamed "
                  << figures.unnamed.size() << ", unlabelled " << figures.unlabelled.size()
                  << ", Tab stops " << stops.size() << '\n';
        EXPECT_TRUE(figures.unnamed.isEmpty())
            << name << " unnamed: " << figures.unnamed.join(QStringLiteral("; ")).toStdString();
        EXPECT_TRUE(figures.unlabelled.isEmpty())
            << name
            << " without a label: " << figures.unlabelled.join(QStringLiteral("; ")).toStdString();
        return figures;
    }
    static MainWindow* window() { return qobject_cast<MainWindow*>(mainWindow()); }
    template <typename T> static T* shownTopLevel() {
        T* found = nullptr;
        processUntil(
            [&] {
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (auto* typed = qobject_cast<T*>(widget); typed && typed->isVisible())
                        found = typed;
                return found != nullptr;
            },
            3000);
        return found;
    }
};

} // namespace

TEST_F(AccessibilityTest, EveryWindowNamesItsControlsAndLabelsItsFields) {
    settingsStore().enableLocalAccount = true;
    startProgram();
    MainWindow* main = window();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(auditWindow(main).role, QAccessible::Window) << "announced as a window";
    for (int tab : {MainWindow::PhoneTab, MainWindow::LogsTab, MainWindow::ContactsTab}) {
        main->selectTab(tab);
        processFor(100);
        audit(tab == MainWindow::PhoneTab  ? "main window, Phone"
              : tab == MainWindow::LogsTab ? "main window, Logs"
                                           : "main window, Contacts",
              main);
    }
    main->selectTab(MainWindow::PhoneTab);

    main->runCommand(kCommandSettings);
    SettingsDialog* settings = main->dialogs().settings();
    audit("settings", settings);
    settings->openAutoAnswerOptions();
    audit("auto-answer options", settings->autoAnswerOptions());
    settings->openFeatureCodes();
    audit("feature codes", settings->featureCodes());
    settings->reject();

    main->runCommand(kCommandEditLocalAccount);
    audit("account", main->dialogs().account());
    for (const char* link : {"displayPassword", "deleteAccount"}) {
        auto* label = main->dialogs().account()->findChild<QLabel*>(QString::fromLatin1(link));
        ASSERT_NE(label, nullptr) << link;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(label)->role(), QAccessible::Link) << link;
    }
    main->runCommand(kCommandShortcuts);
    audit("shortcuts", shownTopLevel<ShortcutsDialog>());
    main->runCommand(kCommandExportConfiguration);
    audit("export configuration", main->dialogs().exportDialog());
    ServerCertificate certificate;
    certificate.server = QStringLiteral("pbx.example.org:5061");
    certificate.subject = QStringLiteral("CN=pbx.example.org");
    certificate.fingerprint = QStringLiteral("AB:CD");
    certificate.problems = {QStringLiteral("The certificate is self-signed")};
    main->openCertificateDialog(certificate);
    audit("certificate", main->dialogs().certificate());
    auto* contacts = main->findChild<ContactsPage*>();
    ASSERT_NE(contacts, nullptr);
    contacts->dialog().open(Contact());
    audit("contact", &contacts->dialog());

    // A call rings, is answered, and its transfer dialog opens.
    SippPeer peer(QStringLiteral("caller_hung_up.xml"), kCallerPort, toProgram(),
                  caller(QStringLiteral("bob")));
    ASSERT_TRUE(processUntil([] { return incomingWindows().size() == 1; }));
    IncomingCallWindow* incoming = incomingWindows().front();
    EXPECT_EQ(auditWindow(incoming).role, QAccessible::Window);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(incoming)
                    ->text(QAccessible::Name)
                    .contains(QStringLiteral("Bob")))
        << "the caller is announced with the window";
    audit("incoming call", incoming);
    click(incoming, "answer");
    ASSERT_TRUE(processUntil([] { return callWindow() && callWindow()->isVisible(); }));
    EXPECT_EQ(auditWindow(callWindow()).role, QAccessible::Window) << "announced as a window";
    audit("call window", callWindow());
    click(callWindow(), "transfer");
    clickItem(openMenu("transferMenu"), translate(QStringLiteral("Blind Transfer")));
    processUntil([] { return transferDialog() != nullptr; }, 3000);
    audit("transfer", transferDialog());
    if (transferDialog())
        transferDialog()->reject();
    click(callWindow(), "end");
    EXPECT_TRUE(finished(peer)) << peer.output().toStdString();
}

// The main window without a mouse: Tab reaches every control a person
// needs on each page (Call among them, also with the box empty), the arrows
// on the tab strip go from page to page and keep the focus there, and Return
// on the focused Menu button opens the menu.
TEST_F(AccessibilityTest, TheMainWindowIsUsedWithTheKeyboardAlone) {
    startProgram();
    MainWindow* main = window();
    ASSERT_NE(main, nullptr);
    const QStringList always = {QStringLiteral("tabs"), QStringLiteral("menu")};
    const struct {
        int tab;
        QStringList stops;
    } pages[] = {
        {MainWindow::PhoneTab,
         QStringList{QStringLiteral("number"), QStringLiteral("key 1"), QStringLiteral("key 0"),
                     QStringLiteral("key #"), QStringLiteral("key C"), QStringLiteral("call"),
                     QStringLiteral("Mute Speaker"), QStringLiteral("Speaker Level"),
                     QStringLiteral("Mute Microphone"), QStringLiteral("Microphone Level")} +
             always},
        {MainWindow::LogsTab,
         QStringList{QStringLiteral("list"), QStringLiteral("filter")} + always},
        {MainWindow::ContactsTab,
         QStringList{QStringLiteral("list"), QStringLiteral("filter")} + always},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.tab);
        main->selectTab(page.tab);
        processFor(100);
        QStringList reached;
        for (QWidget* stop : tabCycle(main))
            reached << stop->objectName();
        for (const QString& stop : page.stops)
            EXPECT_TRUE(reached.contains(stop))
                << stop.toStdString() << " never reached: " << reached.join(u',').toStdString();
    }

    auto* tabs = main->findChild<QTabBar*>(QStringLiteral("tabs"));
    ASSERT_NE(tabs, nullptr);
    main->selectTab(MainWindow::PhoneTab);
    tabs->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tabs, Qt::Key_Right);
    EXPECT_EQ(tabs->currentIndex(), int(MainWindow::LogsTab));
    EXPECT_EQ(QApplication::focusWidget(), tabs) << "the focus stays on the tab strip";

    // The menu runs its own loop: it is closed as soon as it shows.
    bool menuShown = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(widget);
                menu && menu->isVisible() && menu->objectName() == u"mainMenu") {
                menuShown = true;
                menu->close();
            }
    });
    closer.start(20);
    auto* menuButton = main->findChild<QWidget*>(QStringLiteral("menu"));
    menuButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(menuButton, Qt::Key_Return);
    EXPECT_TRUE(processUntil([&] { return menuShown; }, 3000)) << "Return opens the menu";
}
