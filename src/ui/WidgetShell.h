/*
 * Puts five separate interfaces on one object, so that the application object, the engine and the
 * command interpreter reach the same window, audio levels and data stores through different base
 * classes. A command line arrives on the AppShell side; CommandProcessor interprets such lines and
 * acts by calling a CommandTarget, which this class also is. Calls are named in two ways: by SIP
 * Call-ID text for the log and by an int for the incoming-call windows.
 */
#pragma once
#include "app/AppShell.h"
#include "sip/ActionShell.h"
#include "sip/CallUi.h"
#include "sip/EngineUi.h"
#include "ui/CommandProcessor.h"
#include "ui/CommandTarget.h"
#include "ui/DialPadLevels.h"

#include <QList>
#include <QMessageBox>
#include <QPointer>

#include <functional>
#include <memory>

namespace tallux {

class AddressWatcher;
class CallLog;
class ContactsStore;
class EngineEventTarget;
class MainWindow;
class PowerEvents;
class UpdateChecker;

// The application object's and the engine's view of the user interface, on
// Qt Widgets. Until the call window, the dial pad and the incoming-call
// windows exist, it keeps their state itself and writes the call log.
class WidgetShell : public AppShell,
                    public EngineUi,
                    public ActionShell,
                    public CallUi,
                    public CommandTarget {
public:
    WidgetShell();
    // The body must stand where the classes declared above by name are complete types, since
    // std::unique_ptr cannot delete an incomplete one.
    ~WidgetShell() override;

    bool askYesNo(const QString& text, bool noIsDefault) override;
    void showError(const QString& text) override;
    void showNotice(const QString& text) override;
    bool createMainWindow() override;
    void showMainWindow() override;
    void raiseMainWindow() override;
    void destroyMainWindow() override;
    void startEngine() override;
    void stopEngine() override;
    bool engineRunning() const override;
    void startAccounts() override;
    void handleCommandLine(const QString& text) override;

    // EngineUi
    void showStatus(const QString& text, int icon) override;
    void setTitle(const QString& title) override;
    bool mainWindowOnScreen() const override;
    bool askRetry(const QString& text) override;
    void exitProgram() override;
    void showErrorBox(const QString& text) override;
    void autoCheckForUpdates() override;
    void dialPendingTarget(const QString& target) override;

    // CallUi
    void applyAudioLevels() override;
    void bringMainWindowForward() override;
    bool mainWindowIsForeground() const override;
    void recordCall(const QString& remoteUri, const QString& name, int type,
                    const QString& sipCallId) override;
    void setCallDuration(int seconds, const QString& sipCallId) override;
    void setCallInfo(const QString& text, const QString& sipCallId) override;
    QString contactName(const QString& number) override;
    void openIncomingWindow(int callId, const QString& name, const QString& number,
                            bool video) override;
    void closeIncomingWindow(int callId) override;
    int incomingWindowCount() const override;

    // CommandTarget
    void minimizeToTray() override;
    void answerRinging() override;
    void hangupAll(bool keepHeld) override;
    void hangupIncoming() override;
    void hangupOutgoing() override;
    void toggleHold() override;
    void transferCall(TransferMode mode, const QString& number) override;
    void sendDtmf(const QString& digits) override;
    bool accountExists(int number) const override;
    int activeAccount() const override;
    void switchAccount(int number) override;
    void storeAccountPassword(int number, const QString& password) override;
    void reloadActiveAccount() override;
    void setPasswordOverride(const QString& password) override;
    void selectPhoneTabAndRaise() override;
    DialReadiness dialReadiness() const override;
    void setPendingDial(const QString& text) override;
    void addToHistory(const QString& number) override;
    // The number must not be empty: the command-line fuzz target aborts if the interpreter ever
    // passes an empty one.
    void placeCall(const QString& number, bool withVideo) override;

    // ActionShell
    void openUrl(const QString& url) override;
    void showMessage(const QString& text) override;

    // Called when the user closes the main window.
    std::function<void()> onCloseRequested;

private:
    void openDataStores();
    // A message box that does not wait for its click: the start goes on.
    void tellWithoutWaiting(QMessageBox::Icon icon, const QString& text);
    void raiseWindow();

    // Turns null by itself when the window is deleted, whoever deletes it, so test it before use.
    QPointer<MainWindow> m_window;
    CommandProcessor m_commands;
    // A level lies between 0 and 100 in both directions; the command-line fuzz target aborts on
    // any other value.
    DialPadLevels m_levels;
    std::unique_ptr<CallLog> m_callLog;
    std::unique_ptr<ContactsStore> m_contacts;
    QList<int> m_incomingCalls; // calls whose incoming-call window is open
    // Members are destroyed in reverse order, so m_addresses and then this one go while the
    // stores, the levels and the command processor still exist. Keep whatever they may call into
    // declared above them.
    std::unique_ptr<EngineEventTarget> m_events;
    std::unique_ptr<AddressWatcher> m_addresses;
    // Unlike the unique_ptr members, this pointer and m_updates delete nothing when the shell's
    // members are destroyed, and unlike m_window they do not turn null when their object goes
    // away.
    PowerEvents* m_power = nullptr;
    UpdateChecker* m_updates = nullptr;
};

} // namespace tallux
