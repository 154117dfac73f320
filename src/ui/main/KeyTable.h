// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The main window's keyboard: which key does what, in the main window and
// its pages. Window thread only.
#include "ui/main/MainMenu.h"

namespace tallux {

struct KeyPress {
    int key = 0; // Qt::Key
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool menuButtonFocused = false;
};

struct KeyAction {
    enum class Kind {
        None,
        AnswerRinging,   // F2
        HangupAll,       // F4, Alt+F4: every call, the window stays
        FocusPage,       // Esc on the Menu button; F10 on the Menu button
        NextTab,         // Ctrl+Tab
        PreviousTab,     // Ctrl+Shift+Tab
        FocusMenuButton, // F10 elsewhere, or Alt released alone
        Command,         // a main window command
    };
    Kind kind = Kind::None;
    int command = kCommandNone;

    bool operator==(const KeyAction&) const = default;
};

// A key pressed.
KeyAction keyPressAction(const KeyPress& press);
// The Alt key released with no other key pressed while it was down.
KeyAction altReleasedAlone(bool ctrl);

} // namespace tallux
