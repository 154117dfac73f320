// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the command-line interpreter may do to the program (CommandTarget),
// on the call and account operations of the engine. Window thread only.
#include "ui/shell/CommandTarget.h"

namespace tallux {

// Binds the command-line interpreter's abstract target to the running program. CommandProcessor
// decides what a text means and calls these methods through CommandTarget, so it needs to know
// neither the engine nor the windows. Every method acts at once on shared state reached through
// the Desktop or through the engine's and the settings' own accessors; the class keeps no state of
// its own.
struct Desktop;

class CommandActions final : public CommandTarget {
public:
    explicit CommandActions(Desktop& desktop) : m_desktop(desktop) {}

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
    void saveDiagnostics(const QString& path) override;
    void selectPhoneTabAndRaise() override;
    DialReadiness dialReadiness() const override;
    void setPendingDial(const QString& text) override;
    void addToHistory(const QString& number) override;
    void placeCall(const QString& number, bool withVideo) override;
    QString voicemailNumber() const override;

private:
    // Not owned: the Desktop must outlive this object.
    Desktop& m_desktop;
};

} // namespace tallux
