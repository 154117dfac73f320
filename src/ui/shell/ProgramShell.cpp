// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/shell/ProgramShell.h"

#include "app/SettingsStore.h"
#include "data/CallLog.h"
#include "data/CallLogWriter.h"
#include "data/ContactsStore.h"
#include "devices/DeviceRefresh.h"
#include "devices/Headset.h"
#include "platform/AddressWatcher.h"
#include "platform/PowerEvents.h"
#include "platform/SessionEvents.h"
#include "sip/Accounts.h"
#include "sip/Buddies.h"
#include "sip/Engine.h"
#include "sip/EngineEvents.h"
#include "sip/Placeholders.h"
#include "ui/calls/TransferDialog.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/controls/Theme.h"
#include "ui/controls/WidgetTranslation.h"
#include "ui/dialpad/DialPad.h"
#include "ui/main/MainMenu.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MediaKeys.h"
#include "ui/main/UpdateChecker.h"
#include "ui/pages/CallLogPage.h"
#include "ui/pages/ContactsPage.h"
#include "ui/pages/PresenceLink.h"
#include "ui/shell/CallWindows.h"
#include "ui/shell/CommandActions.h"
#include "ui/shell/Desktop.h"
#include "ui/shell/DesktopActions.h"
#include "ui/shell/EngineWindows.h"
#include "ui/shell/HeadsetButtons.h"
#include "ui/shell/Pages.h"
#include "ui/shell/TestSeams.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

#include <optional>

namespace tallux {

ProgramShell::ProgramShell()
    : m_desktop(std::make_unique<Desktop>(settingsStore())),
      m_engineWindows(std::make_unique<EngineWindows>(*m_desktop)),
      m_callWindows(std::make_unique<CallWindows>(*m_desktop)),
      m_actions(std::make_unique<DesktopActions>(*m_desktop)),
      m_commands(std::make_unique<CommandActions>(*m_desktop)),
      m_headsetButtons(std::make_unique<HeadsetButtons>(*m_desktop)) {
    m_desktop->commands.setTarget(m_commands.get());
    m_desktop->commands.setLevels(&m_desktop->levels);
    m_desktop->levels.onApply = [this] {
        m_callWindows->applyAudioLevels();
        m_headsetButtons->followMicrophoneMute();
    };
    m_desktop->levels.engineRunning = [] {
        return engineStarted.load();
    };
}

ProgramShell::~ProgramShell() {
    setCallUi(nullptr);
    setEngineUi(nullptr);
    setActionShell(nullptr);
    setCallLog(nullptr);
    setContactsStore(nullptr);
    m_callWindows->destroyWindows(true);
    delete m_desktop->window.data();
}

void ProgramShell::setCloseHandler(std::function<void()> handler) {
    m_desktop->onCloseRequested = std::move(handler);
}

void ProgramShell::setRestartHandler(std::function<void()> handler) {
    m_desktop->onRestartRequested = std::move(handler);
}

// The call log and the contacts open with the window, so that calls are
// logged and callers named before their tabs exist. What went wrong is told
// without waiting: the engine starts after this.
void ProgramShell::openDataStores() {
    const SettingsStore& store = settingsStore();
    Desktop& desktop = *m_desktop;
    try {
        QString notice;
        desktop.callLog = CallLog::open(store.dataDir, store.iniFilePath, &notice);
        setCallLog(desktop.callLog.get());
        if (!notice.isEmpty())
            showNotice(notice);
    } catch (const std::exception& e) {
        desktop.tellWithoutWaiting(QMessageBox::Critical, QString::fromUtf8(e.what()));
    }
    try {
        desktop.contacts = std::make_unique<ContactsStore>(store.dataDir, store.iniFilePath);
        const QString notice = desktop.contacts->loadContacts();
        setContactsStore(desktop.contacts.get());
        if (!notice.isEmpty())
            showNotice(notice);
    } catch (const std::exception& e) {
        desktop.tellWithoutWaiting(QMessageBox::Critical, QString::fromUtf8(e.what()));
    }
    installPages(desktop);
}

bool ProgramShell::askYesNo(const QString& text, bool noIsDefault) {
    if (std::optional<bool> answer = nextScriptedAnswer())
        return *answer;
    return askMessageBox(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No,
                         noIsDefault ? QMessageBox::No : QMessageBox::Yes) == QMessageBox::Yes;
}

void ProgramShell::showError(const QString& text) {
    m_desktop->showError(text);
}

void ProgramShell::showNotice(const QString& text) {
    m_desktop->tellWithoutWaiting(QMessageBox::Information, text);
}

bool ProgramShell::createMainWindow() {
    Desktop& desktop = *m_desktop;
    loadInterfaceTranslation();
    Theme::instance().followDesktop();
    // The levels were first read before the settings were loaded.
    desktop.levels.reload();
    // The window's size depends on the shortcut panel.
    desktop.shortcuts.load();
    desktop.window = new MainWindow(desktop);
    desktop.window->setPage(MainWindow::PhoneTab,
                            new DialPad(desktop, engineDialPadActions([&desktop](int callId) {
                                            openTransferDialog(desktop, TransferMode::Blind,
                                                               callId);
                                        })));
    desktop.window->place();
    setEngineUi(m_engineWindows.get());
    setActionShell(m_actions.get());
    setCallUi(m_callWindows.get());
    m_events = std::make_unique<EngineEventTarget>();
    return true;
}

// What the window on screen does not need is made once it is there (or
// when the engine starts, after a hidden start): the call window, the
// media keys and the desktop's events.
void ProgramShell::finishDesktop() {
    if (m_desktopFinished || !m_desktop->window)
        return;
    m_desktopFinished = true;
    Desktop& desktop = *m_desktop;
    m_callWindows->createWindows();
    desktop.mediaKeys = std::make_unique<MediaKeys>(desktop);
    desktop.mediaKeys->follow(settingsStore().enableMediaButtons);
    desktop.updates = new UpdateChecker(desktop.window);
    m_addresses =
        std::make_unique<AddressWatcher>([] { postEngineEvent(new NetworkChangedEvent); });
    m_power = new PowerEvents(desktop.window);
    // The machine sleeps once this returns (logind waits for it): within 2 s.
    m_power->onSuspend = [] {
        tallux::stopEngine(kUnregisterBeforeSleepMs);
    };
    m_power->onResume = [] {
        if (startEngineWithRetry())
            tallux::startAccounts();
    };
    m_session = new SessionEvents(desktop.window);
    // The user's session came back (a switch of users, a remote connection):
    // the sound devices may have changed meanwhile.
    m_session->onActivated = [] {
        if (engineStarted)
            scheduleDeviceRefresh(kSessionConnected);
    };
    // A refresh of the devices looks for the telephony headset again.
    setAfterDeviceRefresh([] {
        if (settingsStore().headsetSupport)
            headset().open();
    });
    // The desktop session ends: the answer is yes, and the settings are
    // written first, since the session may end the program without an exit.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, desktop.window,
                     [] { settingsStore().save(); });
}

void ProgramShell::showMainWindow() {
    if (!m_desktop->window)
        return;
    m_desktop->window->show();
    m_desktop->window->focusCurrentTab();
    // The window reaches the screen now, not after the stores and the
    // engine have started.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    appendTestRecord(QStringLiteral("shown"));
    finishDesktop();
}

void ProgramShell::raiseMainWindow() {
    appendTestRecord(QStringLiteral("raise"));
    if (m_desktop->window)
        m_desktop->window->showFromTray(false);
}

void ProgramShell::destroyMainWindow() {
    m_desktopFinished = false;
    m_addresses.reset();
    // Reports posted before the engine stopped are dropped by their handlers.
    QCoreApplication::sendPostedEvents();
    m_events.reset();
    setCallUi(nullptr);
    m_callWindows->destroyWindows(false);
    m_desktop->mediaKeys.reset();
    if (m_desktop->window)
        m_desktop->window->deleteLater();
    freeInterfaceTranslation();
}

void ProgramShell::startEngine() {
    finishDesktop();
    // The call log and the contacts open before the first call can come.
    if (!m_storesOpen) {
        m_storesOpen = true;
        openDataStores();
    }
    startEngineWithRetry();
}

void ProgramShell::stopEngine() {
    tallux::stopEngine();
}

bool ProgramShell::engineRunning() const {
    return engineStarted;
}

void ProgramShell::startAccounts() {
    tallux::startAccounts();
    // A newcomer is not left alone with an empty dial pad: the first start
    // without an account opens the dialog on a new one.
    if (settingsStore().firstRun && firstConfiguredAccount() == 0 && m_desktop->window)
        QMetaObject::invokeMethod(
            m_desktop->window.data(),
            [window = m_desktop->window] {
                if (window)
                    window->runCommand(kCommandAddAccount);
            },
            Qt::QueuedConnection);
}

void ProgramShell::handleCommandLine(const QString& text) {
    m_desktop->commands.handleCommandLine(text);
}

} // namespace tallux
