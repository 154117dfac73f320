// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The main window's first page ("Phone"): the number box with the history of
// dialled numbers, twelve keys with "+", "R"/"<" and "C", the call buttons
// (Call, or Hold, End and Call Transfer while single-call mode shows a call),
// the speaker and microphone mute buttons with their level sliders and live
// meters, and the logo. It shows and changes the desktop's level model, sends
// digits typed during a call as DTMF, and keeps its meters running only while
// calls have media. Window thread only.
#include "sip/SipEventTexts.h"
#include "ui/dialpad/DialPadActions.h"
#include "ui/dialpad/DialPadLevels.h"
#include "ui/dialpad/DialPadRules.h"
#include "ui/dialpad/NumberHistory.h"

#include <QTimer>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace tallux {

class AnchoredResizing;
class ColorButton;
class DialKey;
class LevelSlider;
class ProductLogo;
class ShortcutPanel;
class StateButton;
class StepLabel;
class VoicemailButton;
struct Desktop;

class DialPad : public QWidget {
    Q_OBJECT
public:
    // The page as designed at 96 dots per inch; it grows with the window.
    static constexpr int kDesignWidth = 243;
    static constexpr int kDesignHeight = 468;
    static constexpr int kMeterIntervalMs = 100;

    DialPad(Desktop& desktop, std::unique_ptr<DialPadActions> actions, QWidget* parent = nullptr);
    ~DialPad() override;

    // --- typing and DTMF ---
    // Sends `text` as DTMF to the current call (unless `noDtmf`) and appends
    // it to the number box.
    void typeDigits(const QString& text, bool noDtmf);
    // Digits for the current call; a trailing "?" puts them into the box
    // with "Send" beside it instead. `force` sends while "Send" is shown.
    void sendDtmf(const QString& digits, bool force);
    // "Send": the box's digits go to the call, the box is cleared.
    void sendPrefilled();

    // --- numbers and calls ---
    void addToHistory(const QString& number);
    // Unknown values are read: the box's text, the call window's calls.
    void updateCallButtons(std::optional<bool> textPresent = {},
                           std::optional<bool> activeCalls = {});
    void dial();
    // "Call" is on the page and may be pressed.
    bool callReady() const;
    void redial();
    void clearNumber();
    void backspace();
    // The selected call tab's call, else every call.
    void endCall();
    // A call changed: the box's selection goes, and the buttons follow the
    // calls and the current call once the event loop runs again. The engine
    // may report while it holds a call's record; the buttons ask the stack
    // about the calls, which must not wait for that record.
    void refresh();
    void scheduleCallButtons();

    // --- levels ---
    // The meters run while calls have media; they stop by themselves after.
    void startLevelMeters();
    bool levelMetersRunning() const { return m_meterTimer.isActive(); }
    // --- voicemail ---
    // The voicemail button shows while the active account has a voicemail
    // number and is lit while messages wait; without a number a small mark
    // beside the logo says that messages wait.
    void showVoicemail(const MessageSummary& summary);
    bool messagesWaiting() const { return m_messagesWaiting; }
    // Calls the voicemail number, when there is one.
    void dialVoicemail();

    // --- shortcuts ---
    // The shortcut buttons again from the program's list (only when the
    // panel was on when the main window was built).
    void buildShortcutButtons();
    ShortcutPanel* shortcutPanel() const { return m_shortcuts; }

    // --- what it shows ---
    QString number() const;
    // Replaces the box's text (single-call mode: the call's party).
    void setNumber(const QString& text);
    // Shows whom a call is with, from the start of the name or number.
    void showParty(const QString& party);
    QStringList history() const { return m_history.entries(); }
    bool prefillMode() const { return m_prefill; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // DialPadLayout.cpp: the controls at their design places, their growth
    // and fonts, their icons.
    void buildControls();
    void connectControls();
    void anchorControls();
    void scaleFonts();
    void placeNumberBox();
    void refreshIcons();

    void showLevels();
    void showButtons(const DialPadButtons& buttons);
    void setPrefill(bool on);
    void runPadKey(const PadKey& key);
    bool enterPressed();
    bool escapePressed();
    bool numberBoxHasFocus() const;
    void muteClicked(AudioDirection direction);
    void sliderMoved(AudioDirection direction, int position);
    void meterTick();
    void saveHistory();

    Desktop& m_desktop;
    std::unique_ptr<DialPadActions> m_actions;
    NumberHistory m_history;

    QComboBox* m_number = nullptr;
    QPushButton* m_send = nullptr;
    std::map<QChar, DialKey*> m_keys; // "0"-"9", "*", "#", "+", "R", "<", "C"
    ColorButton* m_call = nullptr;
    ColorButton* m_end = nullptr;
    StateButton* m_hold = nullptr;
    QPushButton* m_transfer = nullptr;
    StateButton* m_speakerMute = nullptr;
    StateButton* m_microphoneMute = nullptr;
    LevelSlider* m_speaker = nullptr;
    LevelSlider* m_microphone = nullptr;
    StepLabel* m_speakerDown = nullptr;
    StepLabel* m_speakerUp = nullptr;
    StepLabel* m_microphoneDown = nullptr;
    StepLabel* m_microphoneUp = nullptr;
    ProductLogo* m_logo = nullptr;
    QLabel* m_voicemail = nullptr; // the mark
    VoicemailButton* m_voicemailButton = nullptr;
    QString m_voicemailNumber;
    AnchoredResizing* m_resizing = nullptr;
    ShortcutPanel* m_shortcuts = nullptr;

    QTimer m_meterTimer;
    bool m_prefill = false;
    bool m_callAvailable = false; // Call has something to dial or a call to show
    bool m_messagesWaiting = false;
    bool m_showingLevels = false;
    bool m_iconsShown = false;
    bool m_historySaveFailed = false;
    bool m_buttonsPending = false;
};

// The main window's dial pad page, when it has one.
DialPad* dialPadOf(const Desktop& desktop);

} // namespace tallux
