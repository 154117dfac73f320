// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/dialpad/DialPad.h"

#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "ui/controls/AnchoredResizing.h"
#include "ui/controls/ColorButton.h"
#include "ui/controls/StateButton.h"
#include "ui/dialpad/DialKey.h"
#include "ui/dialpad/LevelSlider.h"
#include "ui/main/MainWindow.h"
#include "ui/main/WindowPlacement.h"
#include "ui/shell/Desktop.h"
#include "ui/shortcuts/ShortcutDispatch.h"
#include "ui/shortcuts/ShortcutPanel.h"
#include "ui/shortcuts/Shortcuts.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>

namespace tallux {

namespace {

// The meters' scale: the bridge's 0-255 over the sliders' 0-100, the
// microphone a little more sensitive than the speaker.
constexpr double kMicrophoneMeterScale = 0.95;
constexpr double kSpeakerMeterScale = 1.15;

// Stands for the Backspace key when padKeyFor() is asked, whatever text the platform gives that
// key.
constexpr QChar kBackspaceChar = u'\b';

} // namespace

DialPad::DialPad(Desktop& desktop, std::unique_ptr<DialPadActions> actions, QWidget* parent)
    : QWidget(parent), m_desktop(desktop), m_actions(std::move(actions)),
      m_history(settingsStore().iniFilePath) {
    // The page grows by the shortcut panel the main window was built for.
    const ShortcutPanelShape& panel = m_desktop.shortcuts.builtShape;
    // The difference between the growth with this panel and the growth without one, so a part
    // common to both is not added to the page twice.
    const QSize growth = panel.enabled ? shortcutPanelGrowth(true, panel.bottom, panel.count) -
                                             shortcutPanelGrowth(false, false, 0)
                                       : QSize(0, 0);
    // Must come before buildControls(), which places the logo and the voicemail controls from
    // height(). The page is not shown yet, so Qt holds the resize event back until it is; by then
    // m_resizing, which scaleFonts() reads, exists.
    resize(kDesignWidth + growth.width(), kDesignHeight + growth.height());
    buildControls();
    anchorControls();
    connectControls();
    showVoicemail(m_desktop.messages);
    if (panel.enabled) {
        m_shortcuts = new ShortcutPanel(this, m_desktop.shortcuts, panel.bottom);
        m_shortcuts->run = [&desktop = m_desktop](const Shortcut& shortcut, bool useSecond) {
            runShortcut(desktop, shortcut, useSecond);
        };
        m_shortcuts->buildShortcutButtons();
    }
    // Needs the controls and the m_resizing that anchorControls() made.
    scaleFonts();
    // The page's focus is the number box's.
    setFocusProxy(m_number);
    m_meterTimer.setInterval(kMeterIntervalMs);
    connect(&m_meterTimer, &QTimer::timeout, this, &DialPad::meterTick);

    // The level model outlives its pages (a page may be replaced).
    DialPadLevels& levels = m_desktop.levels;
    // The guard turns null when this page is destroyed, so a late call from the model does
    // nothing. A page built later puts its own callback in this place.
    levels.onChanged = [page = QPointer<DialPad>(this)] {
        if (page)
            page->showLevels();
    };
    // Captures the desktop and not the page, so it stays valid after the page is gone; the window
    // may not exist yet while the program starts.
    levels.onStored = [&desktop = m_desktop] {
        if (desktop.window)
            desktop.window->scheduleSettingsSave();
    };
    // Start-up: the stored levels, neither direction muted, the history,
    // the buttons for an empty box.
    levels.reload();
    m_history.load();
    {
        // Filling an empty combo box selects its first entry, and each change would run
        // updateCallButtons(). The signals stay blocked until the choice and the text are cleared
        // again, and the buttons are then set once below.
        const QSignalBlocker quiet(m_number);
        m_number->addItems(m_history.entries());
        m_number->setCurrentIndex(-1);
        m_number->setEditText({});
    }
    updateCallButtons(false);
}

DialPad::~DialPad() {
    m_meterTimer.stop();
}

void DialPad::buildShortcutButtons() {
    if (m_shortcuts)
        m_shortcuts->buildShortcutButtons();
}

DialPad* dialPadOf(const Desktop& desktop) {
    return desktop.window ? qobject_cast<DialPad*>(desktop.window->page(MainWindow::PhoneTab))
                          : nullptr;
}

// --- typing and DTMF ---

QString DialPad::number() const {
    return m_number->currentText();
}

// A changed text makes the box emit editTextChanged, which runs updateCallButtons(); an equal text
// emits nothing.
void DialPad::setNumber(const QString& text) {
    m_number->setEditText(text);
}

void DialPad::showParty(const QString& party) {
    setNumber(party);
    m_number->lineEdit()->setCursorPosition(0);
}

void DialPad::typeDigits(const QString& text, bool noDtmf) {
    if (!noDtmf)
        sendDtmf(text, false);
    QLineEdit* edit = m_number->lineEdit();
    // Moves the cursor to the end and drops any selection, so that insert() appends instead of
    // replacing marked text.
    edit->end(false);
    edit->insert(text);
}

void DialPad::sendDtmf(const QString& digits, bool force) {
    const int callId = m_actions->currentCallId();
    // The rules get the prefill state and the call id, -1 included; this method just carries out
    // their answer.
    const DtmfRequest request = dtmfRequestFor(digits, callId, m_prefill, force);
    switch (request.action) {
    case DtmfRequest::Action::Prefill:
        setNumber(request.digits);
        // Switched on after the text is set: setNumber() refreshes the buttons, and showButtons()
        // may end prefill mode on the way.
        setPrefill(true);
        break;
    case DtmfRequest::Action::Send:
        m_actions->sendDtmf(request.digits, callId);
        break;
    case DtmfRequest::Action::Nothing:
        break;
    }
}

void DialPad::sendPrefilled() {
    // Taken before the box is cleared. Emptying the box may already end prefill mode through
    // showButtons(); the setPrefill(false) below then returns at once.
    const QString digits = number().trimmed();
    sendDtmf(digits, true);
    setNumber({});
    setPrefill(false);
}

void DialPad::setPrefill(bool on) {
    // showButtons() may ask for this on any refresh, so an unchanged state must not lay the page
    // out again.
    if (on == m_prefill)
        return;
    m_prefill = on;
    m_send->setVisible(on);
    placeNumberBox();
}

// --- numbers and calls ---

void DialPad::addToHistory(const QString& number) {
    // When add() returns false, neither the box nor the settings file is touched.
    if (!m_history.add(number))
        return;
    {
        // Clearing and refilling changes the text and the index several times; blocked, the
        // buttons are not worked out from a half-filled list.
        const QSignalBlocker quiet(m_number);
        m_number->clear();
        m_number->addItems(m_history.entries());
    }
    // Leaves the first entry's text in the box. In single-call mode it stays there; otherwise
    // dial() empties the box next.
    m_number->setCurrentIndex(0);
    saveHistory();
}

void DialPad::saveHistory() {
    // save() is evaluated first, so each new number is still tried after a failure; the flag holds
    // back just the repeated warning.
    if (m_history.save() || m_historySaveFailed)
        return;
    // Told once: the numbers stay in the list until the program ends.
    m_historySaveFailed = true;
    m_desktop.tellWithoutWaiting(
        QMessageBox::Warning,
        translate(QStringLiteral("The dialed numbers could not be saved in the settings file "
                                 "\"%1\"."))
            .arg(settingsStore().iniFilePath));
}

// value_or() evaluates its argument even when the caller gave a value, so m_actions is asked on
// each call and must be set before the first one.
void DialPad::updateCallButtons(std::optional<bool> textPresent, std::optional<bool> activeCalls) {
    CallButtonsInput input;
    input.textPresent = textPresent.value_or(!number().isEmpty());
    input.activeCalls = activeCalls.value_or(m_actions->hasActiveCalls());
    input.singleMode = settingsStore().singleMode;
    // isHidden() tells whether End itself was hidden. isVisible() would also be false while the
    // whole page is out of sight, for example behind another tab.
    input.endVisible = !m_end->isHidden();
    showButtons(callButtonsFor(input));
}

// Applies the rules' answer in one place. Hold, End and Call Transfer come and go together, and
// "R" and "<" swap, since they share one place in the grid.
void DialPad::showButtons(const DialPadButtons& buttons) {
    m_call->setVisible(buttons.callVisible);
    m_hold->setVisible(buttons.endVisible);
    m_end->setVisible(buttons.endVisible);
    m_transfer->setVisible(buttons.endVisible);
    // Without a number Call looks unavailable and does nothing, yet stays a
    // Tab stop: a keyboard user finds it where a mouse user sees it.
    m_callAvailable = buttons.callEnabled;
    if (buttons.callEnabled)
        m_call->setColors(QColor(76, 217, 100), Qt::white);
    else
        m_call->setColors(QColor(222, 222, 222), Qt::black);
    m_call->setAccessibleDescription(
        buttons.callEnabled ? QString() : translate(QStringLiteral("Type a number first")));
    m_keys[u'R']->setVisible(buttons.redialShown);
    m_keys[u'<']->setVisible(!buttons.redialShown);
    if (buttons.endPrefill)
        setPrefill(false);
    // Hold and Transfer follow the current call's own state, not the rules' answer, so they are
    // read again at each refresh.
    const HoldTransferButtons call = m_actions->currentCallButtons();
    m_hold->setEnabled(call.holdEnabled);
    m_hold->setChecked(call.holdChecked);
    m_transfer->setEnabled(call.transferEnabled);
    // Comes last because a hidden button cannot take the focus; End has been shown above by then.
    if (buttons.focusEnd)
        m_end->setFocus(Qt::OtherFocusReason);
}

bool DialPad::callReady() const {
    return !m_call->isHidden() && m_callAvailable;
}

void DialPad::dial() {
    // A box holding just spaces counts as empty and places no call.
    const QString text = number().trimmed();
    // A call that could not be placed leaves the number in the box and out of the history, ready
    // for another try.
    if (text.isEmpty() || !m_actions->placeCall(text))
        return;
    addToHistory(text);
    if (!settingsStore().singleMode) {
        setNumber({});
        updateCallButtons();
    }
}

void DialPad::dialVoicemail() {
    // Goes straight to the call operation: the voicemail number enters neither the box nor the
    // history.
    if (!m_voicemailNumber.isEmpty())
        m_actions->placeCall(m_voicemailNumber);
}

void DialPad::redial() {
    m_actions->redialLastCall();
}

void DialPad::clearNumber() {
    setNumber({});
    // Clearing an already empty box emits no signal, so the buttons are updated here in any case.
    updateCallButtons();
}

void DialPad::backspace() {
    QString text = number();
    // Drops the last character wherever the cursor stands; on an empty text chop() does nothing.
    text.chop(1);
    setNumber(text);
}

void DialPad::endCall() {
    const int callId = m_actions->currentCallId();
    // Zero is a valid call id; -1 means that no call tab is selected.
    if (callId >= 0)
        m_actions->endCall(callId);
    else
        m_actions->hangupAll();
}

void DialPad::refresh() {
    m_number->lineEdit()->deselect();
    scheduleCallButtons();
}

// Gathers several reports into one update: after the first, the others return until the event loop
// has run the timer. If the page is destroyed before that, Qt drops the pending call, since the
// page is its context object.
void DialPad::scheduleCallButtons() {
    if (m_buttonsPending)
        return;
    m_buttonsPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the update, so a change reported during it schedules another pass instead
        // of being lost.
        m_buttonsPending = false;
        updateCallButtons();
    });
}

// --- keyboard ---

bool DialPad::numberBoxHasFocus() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == m_number || m_number->isAncestorOf(focus));
}

void DialPad::runPadKey(const PadKey& key) {
    switch (key.kind) {
    case PadKey::Kind::None:
        break;
    case PadKey::Kind::Type:
        // find() and not []: an unknown key would otherwise add a null entry to the map, which
        // scaleFonts() walks without a check.
        if (auto it = m_keys.find(key.key); it != m_keys.end())
            it->second->setFocus(Qt::ShortcutFocusReason);
        typeDigits(key.text, key.noDtmf);
        break;
    case PadKey::Kind::SendDtmf:
        sendDtmf(key.text, false);
        break;
    case PadKey::Kind::Backspace:
        m_keys[u'<']->setFocus(Qt::ShortcutFocusReason);
        backspace();
        break;
    }
}

bool DialPad::enterPressed() {
    const bool callsShown = settingsStore().singleMode && !m_end->isHidden();
    // With a call shown, Enter ends it. While End is disabled nothing happens, yet the key still
    // counts as handled, so it does not go on to the box.
    if (!callsShown)
        dial();
    else if (m_end->isEnabled())
        endCall();
    return true;
}

bool DialPad::escapePressed() {
    // With a call shown in single-call mode Esc ends that call and leaves the text alone;
    // otherwise it goes back to the box and empties it.
    if (settingsStore().singleMode && !m_end->isHidden()) {
        endCall();
        return true;
    }
    m_number->setFocus(Qt::ShortcutFocusReason);
    if (!number().isEmpty())
        clearNumber();
    return true;
}

// Keys that reach the page: the focus is on one of its keys, buttons or
// sliders, or on the page itself.
void DialPad::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        enterPressed();
        return;
    }
    if (key == Qt::Key_Escape) {
        escapePressed();
        return;
    }
    const QString text = event->text();
    // Ctrl and Alt combinations are left to others. Shift is allowed, as many keyboards need it
    // for "*", "#" and "+".
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // Backspace is recognised by its key code; a key whose text is not exactly one character
    // becomes a null character.
    const QChar typed = key == Qt::Key_Backspace ? kBackspaceChar
                        : text.size() == 1       ? text.front()
                                                 : QChar();
    const PadKey action = plain ? padKeyFor(typed, false) : PadKey{};
    if (action.kind == PadKey::Kind::None) {
        // The base class ignores the event, so Qt offers it to the parent widget, where shortcuts
        // of the window can still see it.
        QWidget::keyPressEvent(event);
        return;
    }
    runPadKey(action);
}

// Keys typed into the number box: digits also go to the call, the box
// inserts them itself; Enter and Esc are the page's.
bool DialPad::eventFilter(QObject* watched, QEvent* event) {
    // The filter sits on both the combo box and its text field. Acting just for the one that has
    // the focus keeps a single key press from being sent as DTMF twice.
    if (event->type() != QEvent::KeyPress || watched != QApplication::focusWidget() ||
        !numberBoxHasFocus())
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return enterPressed();
    if (key->key() == Qt::Key_Escape)
        return escapePressed();
    const QString text = key->text();
    if (text.size() == 1 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        runPadKey(padKeyFor(text.front(), true));
    return false;
}

// --- levels ---

void DialPad::muteClicked(AudioDirection direction) {
    m_desktop.levels.clickMute(direction);
}

void DialPad::sliderMoved(AudioDirection direction, int position) {
    // showLevels() sets the sliders, which reports back here; without this return the shown value
    // would be stored as if the user had moved the slider, and showLevels() would be entered
    // again.
    if (m_showingLevels)
        return;
    m_desktop.levels.moveSlider(direction, position);
    // Ignored while the engine is stopped: the slider goes back.
    showLevels();
}

void DialPad::startLevelMeters() {
    // Starting a running timer begins its interval anew, so frequent calls would keep putting the
    // next reading off.
    if (!m_meterTimer.isActive())
        m_meterTimer.start();
}

void DialPad::meterTick() {
    const std::optional<BridgeSignal> signal = m_actions->bridgeSignal();
    // No reading means nothing is left to measure: the meters drop to zero instead of freezing at
    // the last value, and the timer rests until startLevelMeters() is called again.
    if (!signal) {
        m_meterTimer.stop();
        m_speaker->setMeter(0);
        m_microphone->setMeter(0);
        return;
    }
    // Dividing by the scale lifts or lowers the reading, and int() cuts the fraction: a reading of
    // 100 shows as 105 for the microphone (100 / 0.95) and as 86 for the speaker (100 / 1.15).
    m_microphone->setMeter(int(signal->microphone / kMicrophoneMeterScale));
    m_speaker->setMeter(int(signal->speaker / kSpeakerMeterScale));
}

} // namespace tallux
