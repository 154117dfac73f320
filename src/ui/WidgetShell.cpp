/*
 * Joins the windows to the rest of the program: it registers itself as the engine's, the actions'
 * and the call handling's view, and passes commands from the user interface on to the engine and
 * the settings. createMainWindow builds the window and the objects that live with it and then
 * opens the call log and contacts; destroyMainWindow takes the event path apart in a fixed order.
 * Most methods need no window, and those that use m_window check it or accept null, as they may be
 * called before it exists or after it is gone. Settings and engine state are shared globals, so
 * the order of writes and calls matters when accounts change.
 */
#include "ui/WidgetShell.h"

#include "app/SettingsStore.h"
#include "data/CallLog.h"
#include "data/CallRecording.h"
#include "data/ContactsStore.h"
#include "platform/AddressWatcher.h"
#include "platform/PowerEvents.h"
#include "sip/Accounts.h"
#include "sip/CallOperations.h"
#include "sip/Dtmf.h"
#include "sip/Engine.h"
#include "sip/EngineEvents.h"
#include "sip/HttpRequest.h"
#include "ui/MainWindow.h"
#include "ui/TestSeams.h"
#include "ui/UpdateChecker.h"
#include "ui/WidgetTranslation.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include <cstdio>

namespace tallux {

WidgetShell::WidgetShell() : m_levels(settingsStore()) {
    // Set before the engine is started, so that it finds no sound device chosen on either side.
    if (soundDevicesDisabled())
        engineState().captureDevice = engineState().playbackDevice = kNoSoundDevice;
    m_commands.setTarget(this);
    m_commands.setLevels(&m_levels);
    m_levels.onApply = [this] {
        applyAudioLevels();
    };
    // Read at each call, not copied, so the levels follow the engine as it starts and stops.
    m_levels.engineRunning = [] {
        return engineStarted.load();
    };
}

WidgetShell::~WidgetShell() {
    // The global pointers are cleared first: they lead to this object and its members, which other
    // code could otherwise still reach while the window is being deleted.
    setCallUi(nullptr);
    setEngineUi(nullptr);
    setActionShell(nullptr);
    setCallLog(nullptr);
    setContactsStore(nullptr);
    delete m_window.data();
}

// The call log and the contacts open with the window, so that calls are
// logged and callers named before their tabs exist.
void WidgetShell::openDataStores() {
    const SettingsStore& store = settingsStore();
    // The log and the contacts have a try block each, so a call log that fails to open still
    // leaves the contacts usable, and the other way round.
    try {
        QString notice;
        m_callLog = CallLog::open(store.dataDir, store.iniFilePath, &notice);
        setCallLog(m_callLog.get());
        if (!notice.isEmpty())
            showMessage(notice);
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
    try {
        m_contacts = std::make_unique<ContactsStore>(store.dataDir, store.iniFilePath);
        const QString notice = m_contacts->loadContacts();
        // Made known only after loading, so other code does not look callers up in a list that is
        // still empty; if loading throws, the global pointer is not set.
        setContactsStore(m_contacts.get());
        if (!notice.isEmpty())
            showMessage(notice);
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

bool WidgetShell::askYesNo(const QString& text, bool noIsDefault) {
    if (std::optional<bool> answer = nextScriptedAnswer())
        return *answer;
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kBrandName), text,
                    QMessageBox::Yes | QMessageBox::No);
    // The default is the button that Enter presses. A scripted answer above takes no account of
    // it.
    box.setDefaultButton(noIsDefault ? QMessageBox::No : QMessageBox::Yes);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec() == QMessageBox::Yes;
}

void WidgetShell::showError(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    if (!messageBoxesScripted())
        QMessageBox::critical(m_window, QString::fromLatin1(kBrandName), text);
}

bool WidgetShell::createMainWindow() {
    // Loaded before the window is built, so that texts translated during its construction come out
    // in the chosen language.
    loadInterfaceTranslation();
    m_window = new MainWindow;
    // Looks at the shell's callback when the window is closed, not now, so the owner may set it
    // after the window is created.
    m_window->onCloseRequested = [this] {
        if (onCloseRequested)
            onCloseRequested();
    };
    setEngineUi(this);
    setActionShell(this);
    setCallUi(this);
    // Created before the address watcher, whose callback posts engine events that need a receiver.
    m_events = std::make_unique<EngineEventTarget>();
    m_updates = new UpdateChecker(m_window);
    m_addresses =
        std::make_unique<AddressWatcher>([] { postEngineEvent(new NetworkChangedEvent); });
    m_power = new PowerEvents(m_window);
    // The engine is stopped before the computer sleeps and started afresh on waking; accounts
    // follow only if that start succeeds. The namespace is spelled out because the shell has
    // methods of the same names.
    m_power->onSuspend = [] {
        tallux::stopEngine();
    };
    m_power->onResume = [] {
        if (startEngineWithRetry())
            tallux::startAccounts();
    };
    // Comes last, so that a notice or error about the data files can already appear over the
    // window.
    openDataStores();
    return true;
}

void WidgetShell::showMainWindow() {
    // With the minimized setting the window exists but stays hidden until something raises it.
    if (m_window && !settingsStore().minimized)
        m_window->show();
}

void WidgetShell::raiseMainWindow() {
    // Recorded here and not in raiseWindow, so that the test log shows requests to raise the
    // program but not the shell's own uses, such as bringMainWindowForward.
    appendTestRecord(QStringLiteral("raise"));
    raiseWindow();
}

void WidgetShell::raiseWindow() {
    if (!m_window)
        return;
    // Brings back a hidden window as well as a minimized one; raise and activateWindow alone would
    // do neither.
    m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}

void WidgetShell::destroyMainWindow() {
    // Goes first, so no further network event is posted while the rest is taken down.
    m_addresses.reset();
    // The engine stopped: its last reports still go to the call log.
    QCoreApplication::sendPostedEvents();
    // Only after the waiting events were delivered, since Qt discards those of a destroyed
    // receiver. The call view is cleared later still, because the last reports reach the call log
    // through it.
    m_events.reset();
    setCallUi(nullptr);
    if (m_window)
        m_window->deleteLater();
    freeInterfaceTranslation();
}

void WidgetShell::startEngine() {
    startEngineWithRetry();
}

void WidgetShell::stopEngine() {
    // Without the namespace this method would call itself without end; the same holds for the
    // other methods here that share a name with the function they call.
    tallux::stopEngine();
}

bool WidgetShell::engineRunning() const {
    return engineStarted;
}

void WidgetShell::startAccounts() {
    tallux::startAccounts();
}

void WidgetShell::handleCommandLine(const QString& text) {
    m_commands.handleCommandLine(text);
}

} // namespace tallux

namespace tallux {

void WidgetShell::showStatus(const QString& text, int icon) {
    if (m_window)
        m_window->showStatus(text, icon);
}

void WidgetShell::setTitle(const QString& title) {
    if (m_window)
        m_window->setWindowTitle(title);
}

bool WidgetShell::mainWindowOnScreen() const {
    // Qt counts a minimized window as visible, so both tests are needed.
    return m_window && m_window->isVisible() && !m_window->isMinimized();
}

bool WidgetShell::askRetry(const QString& text) {
    // In a scripted run "yes" means Retry. In the box, anything but Retry, closing it included,
    // ends the attempts.
    if (std::optional<bool> answer = nextScriptedAnswer())
        return *answer;
    return QMessageBox::warning(m_window, QString::fromLatin1(kBrandName), text,
                                QMessageBox::Retry | QMessageBox::Cancel) == QMessageBox::Retry;
}

void WidgetShell::exitProgram() {
    // Asks the owner to close and does not quit by itself; without a callback nothing happens.
    if (onCloseRequested)
        onCloseRequested();
}

void WidgetShell::showErrorBox(const QString& text) {
    showError(text);
}

void WidgetShell::autoCheckForUpdates() {
    // The checker is made along with the window, so before that there is nothing to ask.
    if (m_updates)
        m_updates->check().autoCheckForUpdates();
}

void WidgetShell::openUrl(const QString& url) {
    QDesktopServices::openUrl(QUrl(url));
}

void WidgetShell::showMessage(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    if (!messageBoxesScripted())
        QMessageBox::information(m_window, QString::fromLatin1(kBrandName), text);
}

} // namespace tallux

namespace tallux {

void WidgetShell::dialPendingTarget(const QString& target) {
    m_commands.dialTarget(target);
}

void WidgetShell::applyAudioLevels() {
    applyBridgeLevels(m_levels.effectiveLevel(AudioDirection::Speaker),
                      m_levels.effectiveLevel(AudioDirection::Microphone));
}

void WidgetShell::bringMainWindowForward() {
    raiseWindow();
}

bool WidgetShell::mainWindowIsForeground() const {
    return m_window && m_window->isActiveWindow();
}

void WidgetShell::recordCall(const QString& remoteUri, const QString& name, int type,
                             const QString& sipCallId) {
    // The called function returns an error text, empty on success. A failed write to the log is
    // shown to the user and the call goes on; setCallDuration and setCallInfo work the same way.
    if (const QString failure = tallux::recordCall(remoteUri, name, type, sipCallId);
        !failure.isEmpty())
        showMessage(failure);
}

void WidgetShell::setCallDuration(int seconds, const QString& sipCallId) {
    if (const QString failure = tallux::setCallDuration(seconds, sipCallId); !failure.isEmpty())
        showMessage(failure);
}

void WidgetShell::setCallInfo(const QString& text, const QString& sipCallId) {
    if (const QString failure = tallux::setCallInfo(text, sipCallId); !failure.isEmpty())
        showMessage(failure);
}

QString WidgetShell::contactName(const QString& number) {
    // Without a contacts store the name is empty, the same as no name to show.
    return m_contacts ? m_contacts->findContactNameByNumber(number) : QString();
}

void WidgetShell::openIncomingWindow(int callId, const QString& name, const QString&, bool) {
    // Each call id is kept once, so a second report of the same call does not raise the count, and
    // one closeIncomingWindow takes it away.
    if (!m_incomingCalls.contains(callId))
        m_incomingCalls << callId;
    appendTestRecord(QStringLiteral("incoming: ") + name);
}

void WidgetShell::closeIncomingWindow(int callId) {
    m_incomingCalls.removeAll(callId);
}

int WidgetShell::incomingWindowCount() const {
    return int(m_incomingCalls.size());
}

void WidgetShell::minimizeToTray() {
    // Hides the window altogether instead of minimizing it; raiseWindow brings it back.
    if (m_window)
        m_window->hide();
}

void WidgetShell::answerRinging() {
    tallux::answerRinging();
}

void WidgetShell::hangupAll(bool keepHeld) {
    tallux::hangupAll(keepHeld);
}

void WidgetShell::hangupIncoming() {
    tallux::hangupIncoming();
}

void WidgetShell::hangupOutgoing() {
    tallux::hangupOutgoing();
}

void WidgetShell::toggleHold() {
    tallux::toggleHold();
}

void WidgetShell::transferCall(int mode, const QString& number) {
    // The call is looked up at this moment, so the transfer applies to whichever call is current
    // now.
    tallux::transferCall(mode, number, currentCallId());
}

void WidgetShell::sendDtmf(const QString& digits) {
    tallux::sendDtmf(digits, currentCallId(), false);
}

bool WidgetShell::accountExists(int number) const {
    AccountRecord record;
    // Account numbers start at 1, so 0 and below are refused without a look at the settings. The
    // loaded record serves only as the test and is dropped.
    return number > 0 && settingsStore().loadAccount(number, record);
}

int WidgetShell::activeAccount() const {
    return settingsStore().accountId;
}

void WidgetShell::switchAccount(int number) {
    SettingsStore& store = settingsStore();
    // The old account leaves the engine while the settings still describe it. removeAccount and
    // registerAccount take no number and work from shared state, so number and record must be
    // replaced between the two calls.
    if (engineState().mainAccountId >= 0)
        removeAccount();
    store.accountId = number;
    store.loadAccount(number, store.account);
    // Saves the choice, so the same account is active at the next start.
    store.save();
    updateTrayAndCallLogTab();
    registerAccount();
}

void WidgetShell::storeAccountPassword(int number, const QString& password) {
    SettingsStore& store = settingsStore();
    AccountRecord record;
    // Reads the whole record first, so that writing it back changes the password and keeps the
    // other fields. An unknown number changes nothing.
    if (!store.loadAccount(number, record))
        return;
    record.password = password;
    store.saveAccount(number, record);
    // The active account has a second copy in memory, which would otherwise keep the old password.
    // Nothing registers again here; reloadActiveAccount does that.
    if (number == store.accountId)
        store.account.password = password;
}

void WidgetShell::reloadActiveAccount() {
    SettingsStore& store = settingsStore();
    if (engineState().mainAccountId >= 0)
        removeAccount();
    // Reads the same account again from the settings, so edits made there take effect and changes
    // held only in memory are dropped. Unlike switchAccount it does not save.
    store.loadAccount(store.accountId, store.account);
    registerAccount();
    updateTrayAndCallLogTab();
}

void WidgetShell::setPasswordOverride(const QString& password) {
    engineState().passwordOverride = password;
}

void WidgetShell::selectPhoneTabAndRaise() {
    raiseWindow();
}

DialReadiness WidgetShell::dialReadiness() const {
    const SettingsStore& store = settingsStore();
    const EngineState& state = engineState();
    // Numbers below 1 mean that no account is chosen, so only the local account can carry a call.
    // If it is not in the engine yet, the answer is Later when the settings enable it and Never
    // when they do not.
    if (store.accountId < 1) {
        if (state.localAccountId >= 0 && pjsua_acc_is_valid(state.localAccountId))
            return DialReadiness::Now;
        return store.enableLocalAccount ? DialReadiness::Later : DialReadiness::Never;
    }
    if (state.mainAccountId >= 0 && pjsua_acc_is_valid(state.mainAccountId)) {
        // An account without a server has nowhere to register, so being valid in the engine is
        // enough.
        if (store.account.server.isEmpty())
            return DialReadiness::Now;
        pjsua_acc_info info;
        // With a server the account is ready once registration was answered with 200, the SIP code
        // for success. A status of 401 or a failed query gives Later, so the number can wait for a
        // registration.
        if (pjsua_acc_get_info(state.mainAccountId, &info) == PJ_SUCCESS && info.status == 200)
            return DialReadiness::Now;
    }
    return DialReadiness::Later;
}

void WidgetShell::setPendingDial(const QString& text) {
    // Holds one target: a newer one replaces the one still waiting.
    engineState().pendingDialTarget = text;
}

void WidgetShell::addToHistory(const QString&) {
    // The dial pad's number history arrives with the dial pad.
}

void WidgetShell::placeCall(const QString& number, bool withVideo) {
    tallux::placeCall(number, withVideo);
}

} // namespace tallux
