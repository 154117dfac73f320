// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/main/KeyTable.h"

#include "app/VendorSite.h"

#include <Qt>

namespace tallux {

// Maps one key press, with its modifiers and whether the Menu button has the focus, to an action
// value, and changes no window state itself. A first switch settles the function keys, Esc and
// Tab, each with its own modifier rule. A second one handles the letters and is reached only with
// Ctrl down and Alt up. A default KeyAction, of kind None, means that the key has no action here.
KeyAction keyPressAction(const KeyPress& press) {
    using Kind = KeyAction::Kind;
    // F2, F4 and Esc while Ctrl is up or Alt is down; the Ctrl combinations
    // only while Ctrl is down and Alt up.
    const bool plainKeys = !press.ctrl || press.alt;
    // The exact opposite of plainKeys: Ctrl+Alt+F4 counts as plain and hangs up, while Ctrl+Alt+Q
    // does nothing.
    const bool ctrlKeys = press.ctrl && !press.alt;
    switch (press.key) {
    case Qt::Key_F2:
        return plainKeys ? KeyAction{Kind::AnswerRinging} : KeyAction{};
    case Qt::Key_F4:
        return plainKeys ? KeyAction{Kind::HangupAll} : KeyAction{};
    case Qt::Key_Escape:
        return plainKeys && press.menuButtonFocused ? KeyAction{Kind::FocusPage} : KeyAction{};
    case Qt::Key_F10:
        return press.menuButtonFocused ? KeyAction{Kind::FocusPage}
                                       : KeyAction{Kind::FocusMenuButton};
    case Qt::Key_Tab:
        return ctrlKeys ? KeyAction{press.shift ? Kind::PreviousTab : Kind::NextTab} : KeyAction{};
    case Qt::Key_Backtab: // Shift+Tab arrives as Backtab
        return ctrlKeys ? KeyAction{Kind::PreviousTab} : KeyAction{};
    default:
        break;
    }
    if (!ctrlKeys)
        return {};
    switch (press.key) {
    case Qt::Key_I:
    case Qt::Key_QuoteLeft:
        return {Kind::Command, kCommandMicrophoneMute};
    case Qt::Key_O:
        return {Kind::Command, kCommandSpeakerMute};
    case Qt::Key_Q:
        return {Kind::Command, kCommandExit};
    case Qt::Key_S:
        return {Kind::Command, kCommandShortcuts};
    case Qt::Key_P:
        return {Kind::Command, kCommandSettings};
    case Qt::Key_L:
        return {Kind::Command, kCommandEditLocalAccount};
    case Qt::Key_M:
        return {Kind::Command, kCommandEditAccountFirst};
    case Qt::Key_W:
        // Without a site the key yields no action, just as the menu leaves out its entry by
        // default.
        if (!hasVendorSite())
            return {};
        return {Kind::Command, kCommandVisitWebsite};
    default:
        return {};
    }
}

KeyAction altReleasedAlone(bool ctrl) {
    return ctrl ? KeyAction{} : KeyAction{KeyAction::Kind::FocusMenuButton};
}

} // namespace tallux
