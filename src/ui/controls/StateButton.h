// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A two-state button that does not flip itself when clicked: its owner
// decides the state (a mute that follows the level model, a hold that
// follows the call). Window thread only.
#include <QPushButton>

namespace tallux {

class StateButton : public QPushButton {
public:
    explicit StateButton(QWidget* parent = nullptr) : QPushButton(parent) { setCheckable(true); }

protected:
    void nextCheckState() override {}
};

} // namespace tallux
