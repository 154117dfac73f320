// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/shell/CommandActions.h"
#include "app/Translate.h"
#include "ui/shell/Diagnostics.h"

#include "app/SettingsStore.h"
#include "sip/CallOperations.h"
#include "sip/Dtmf.h"
#include "sip/EngineState.h"
#include "ui/dialpad/DialPad.h"
#include "ui/main/MainWindow.h"
#include "ui/shell/Desktop.h"

namespace tallux {

// Carries the interpreter's requests over to the call and account functions, the settings store,
// the engine state and the windows. Most methods pass straight through to the free function of the
// same name. The tallux:: qualifier matters there: without it, a call such as answerRinging()
// would find the method itself and recurse. The main window and the dial pad can be absent, so
// methods that use them test for null first.
void CommandActions::minimizeToTray() {
    if (m_desktop.window)
        m_desktop.window->hide();
}

void CommandActions::answerRinging() {
    tallux::answerRinging();
}

void CommandActions::hangupAll(bool keepHeld) {
    tallux::hangupAll(keepHeld);
}

void CommandActions::hangupIncoming() {
    tallux::hangupIncoming();
}

void CommandActions::hangupOutgoing() {
    tallux::hangupOutgoing();
}

void CommandActions::toggleHold() {
    tallux::toggleHold();
}

void CommandActions::transferCall(TransferMode mode, const QString& number) {
    tallux::transferCall(mode, number, currentCallId());
}

// Prefers the dial pad; without one the digits go straight to the current call. Both routes pass
// false, so neither forces the sending.
void CommandActions::sendDtmf(const QString& digits) {
    if (DialPad* pad = dialPadOf(m_desktop))
        pad->sendDtmf(digits, false);
    else
        tallux::sendDtmf(digits, currentCallId(), false);
}

// The record is only a scratch target for the load and is dropped. Numbers below 1 are refused
// before the store is asked.
bool CommandActions::accountExists(int number) const {
    AccountRecord record;
    return number > 0 && settingsStore().loadAccount(number, record);
}

int CommandActions::activeAccount() const {
    return settingsStore().accountId;
}

void CommandActions::switchAccount(int number) {
    tallux::switchAccount(number);
}

void CommandActions::storeAccountPassword(int number, const QString& password) {
    tallux::storeAccountPassword(number, password);
}

void CommandActions::reloadActiveAccount() {
    tallux::reloadActiveAccount();
}

// Changes the engine's run-time state only; the settings store is not touched here.
void CommandActions::setPasswordOverride(const QString& password) {
    engineState().passwordOverride = password;
}

// Success is silent; only a failure opens a box, with the reason filled in as %1.
void CommandActions::saveDiagnostics(const QString& path) {
    QString error;
    if (!tallux::saveDiagnostics(m_desktop, path, nullptr, error))
        m_desktop.showError(
            translate(QStringLiteral("The diagnostics could not be saved: %1")).arg(error));
}

// The tab is selected first, so the window comes forward already showing it.
void CommandActions::selectPhoneTabAndRaise() {
    if (m_desktop.window) {
        m_desktop.window->selectTab(MainWindow::PhoneTab);
        m_desktop.window->showFromTray(false);
    }
}

DialReadiness CommandActions::dialReadiness() const {
    return tallux::dialReadiness();
}

void CommandActions::setPendingDial(const QString& text) {
    engineState().pendingDialTarget = text;
}

void CommandActions::addToHistory(const QString& number) {
    if (DialPad* pad = dialPadOf(m_desktop))
        pad->addToHistory(number);
}

void CommandActions::placeCall(const QString& number, bool withVideo) {
    tallux::placeCall(number, withVideo);
}

// The account number decides, not the record: without an active account the result is empty
// whatever store.account holds, and CommandProcessor::dialVoicemail() then dials nothing.
QString CommandActions::voicemailNumber() const {
    const SettingsStore& store = settingsStore();
    return store.accountId > 0 ? store.account.voicemailNumber : QString();
}

} // namespace tallux
