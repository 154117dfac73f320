// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the command-line interpreter may do to the program. The interpreter
// keeps the rules that are plain text; everything that needs the engine, the
// settings or the windows goes through here. The main window implements it on
// the call and account operations; tests record the calls. Window thread only.
#include "sip/Accounts.h"
#include "sip/TransferCall.h"

#include <QString>

namespace tallux {

class CommandTarget {
public:
    virtual ~CommandTarget() = default;

    // --- calls ---
    virtual void minimizeToTray() = 0;
    virtual void answerRinging() = 0;
    virtual void hangupAll(bool keepHeld) = 0;
    virtual void hangupIncoming() = 0;
    virtual void hangupOutgoing() = 0;
    virtual void toggleHold() = 0;
    // Transfers the current call (the call window's selected tab).
    virtual void transferCall(TransferMode mode, const QString& number) = 0;
    // DTMF as the dial pad sends it (no force).
    virtual void sendDtmf(const QString& digits) = 0;

    // --- accounts ---
    virtual bool accountExists(int number) const = 0;
    // The active account's number (`accountId`); below 1 when there is none.
    virtual int activeAccount() const = 0;
    // Makes account `number` the active one: removes the current one from the
    // stack, loads the new one, saves the settings at once, updates the tray
    // tooltip and adds the account to the stack.
    virtual void switchAccount(int number) = 0;
    // Stores the password into the account and saves the account (protected).
    virtual void storeAccountPassword(int number, const QString& password) = 0;
    // Removes the active account from the stack, reloads it from the settings,
    // adds it again and updates the tray tooltip.
    virtual void reloadActiveAccount() = 0;
    // The run-time password of the active account, kept until the program ends.
    virtual void setPasswordOverride(const QString& password) = 0;
    // Writes the support bundle to the file.
    virtual void saveDiagnostics(const QString& path) = 0;

    // --- dialling ---
    // Selects the "Phone" tab and brings the main window forward.
    virtual void selectPhoneTabAndRaise() = 0;
    virtual DialReadiness dialReadiness() const = 0;
    virtual void setPendingDial(const QString& text) = 0;
    // Puts the number at the top of the dial pad's history.
    virtual void addToHistory(const QString& number) = 0;
    // Places the call; a failure is shown to the user by the call operation.
    virtual void placeCall(const QString& number, bool withVideo) = 0;
    // The active account's voicemail number; empty when it has none.
    virtual QString voicemailNumber() const = 0;
};

} // namespace tallux
