// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the windows' sides of the engine and of the application object share:
// the main window, the call log and contacts stores, the dial pad's levels
// and the command interpreter, and the message boxes. Window thread only.
#include "sip/SipEventTexts.h"
#include "ui/dialpad/DialPadLevels.h"
#include "ui/shell/CommandProcessor.h"
#include "ui/shortcuts/Shortcuts.h"

#include <QHash>
#include <QList>
#include <QMessageBox>
#include <QPointer>

#include <functional>
#include <memory>

namespace tallux {

class CallLog;
class CallWindow;
class ContactsStore;
class IncomingCallWindow;
class MainWindow;
class MediaKeys;
class PresenceLink;
class SettingsStore;
class TransferDialog;
class UpdateChecker;

struct Desktop {
    explicit Desktop(SettingsStore& settings);
    ~Desktop();

    QPointer<MainWindow> window;
    CommandProcessor commands;
    DialPadLevels levels;
    Shortcuts shortcuts; // loaded before the main window is built
    std::unique_ptr<CallLog> callLog;
    std::unique_ptr<ContactsStore> contacts;
    // SIP presence and the remote directory on the contacts; with the contacts.
    std::unique_ptr<PresenceLink> presence;
    QList<int> incomingCalls; // calls whose incoming-call window is open, in order of opening
    QHash<int, QPointer<IncomingCallWindow>> incomingWindows; // their windows
    QPointer<CallWindow> callWindow;                          // created hidden with the main window
    QPointer<TransferDialog> transferDialog;                  // at most one at a time
    UpdateChecker* updates = nullptr;
    MessageSummary messages;              // the voicemail box's last message summary
    std::unique_ptr<MediaKeys> mediaKeys; // with the main window
    // The exit order (the application object's shutdown).
    std::function<void()> onCloseRequested;
    // The exit order, then a new start of the program (an import that
    // changes what the window is built from).
    std::function<void()> onRestartRequested;

    // Shows, raises and activates the main window.
    void raiseWindow();
    // A box the user answers before anything goes on.
    void showError(const QString& text, const QString& detail = {});
    // A box that does not wait for its click: whatever runs goes on.
    void tellWithoutWaiting(QMessageBox::Icon icon, const QString& text);
};

} // namespace tallux
