// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The language pack applied to widgets. Window thread only.
class QMenu;
class QWidget;

namespace tallux {

// Loads the language pack carried inside the program and lays the user
// interface out in its reading direction. Called before the first window.
void loadInterfaceTranslation();
// Frees the pack; texts already shown stay as they are.
void freeInterfaceTranslation();
// Sets the application's layout direction from the loaded pack.
void applyLanguagePackDirection();

// Replaces the window's title and the texts of its labels, buttons (the
// program's own included), group boxes and read-only line edits by their
// translations. Other controls, and controls of other windows parented to
// this one, keep their texts.
void translateWindow(QWidget* window);
// Replaces the text of each item of the menu, not entering submenus; a
// shortcut hint after a TAB follows the translation unchanged.
void translateMenu(QMenu* menu);

} // namespace tallux
