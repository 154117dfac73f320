// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program's shortcut buttons as data: the list the settings file keeps,
// what presence reports of their numbers, the shape of the panel the main
// window was built for, and what a new list needs (the buttons rebuilt in
// place, or a new start when the window's size changes). The dial pad's
// ShortcutPanel shows it. Window thread only.
#include "app/ShortcutLine.h"

#include <functional>

namespace tallux {

struct ShortcutPanelShape {
    bool enabled = false; // enableShortcuts
    bool bottom = false;  // shortcutsBottom
    int count = 0;

    bool operator==(const ShortcutPanelShape&) const = default;
};

enum class ShortcutApply { Nothing, Rebuild, Restart };

// What a saved list and options need, against the shape the window was
// built for: nothing while the panel is and was off; the buttons rebuilt
// when the options are the same and so is the panel's size (below: the same
// count; at the right: shortcuts present before and now, or absent both
// times); else a new start.
ShortcutApply shortcutApply(const ShortcutPanelShape& built, const ShortcutPanelShape& now);

class Shortcuts {
public:
    const QList<Shortcut>& list() const { return m_list; }
    // The [Shortcuts] section; an empty path is the program's settings file.
    void load(const QString& filePath = {});
    bool save(const QString& filePath = {}) const;
    // Ends the presence watching of every busy-lamp number and empties the list.
    void clearShortcuts();
    // After clearShortcuts: the new list (at most twelve are kept).
    void setList(QList<Shortcut> list);

    // The panel the main window was built for, and the one the settings and
    // the list ask for now.
    ShortcutPanelShape builtShape;
    ShortcutPanelShape currentShape() const;

    // A presence state. SIP presence (`directoryMode` off) reaches the
    // busy-lamp shortcuts whose number has `address` as presence address; the
    // directory's list reaches every shortcut whose number is `address`.
    // `text`: the lamp's tooltip (by call state, the other party), or empty.
    void setShortcutPresence(const QString& address, int icon, bool ringing, bool directoryMode,
                             const QString& text = {});
    // Every busy-lamp shortcut back to unknown, not ringing.
    void resetShortcutPresence();
    bool anyRinging() const;
    // A busy-lamp shortcut watches this presence address.
    bool watches(const QString& address) const;
    // Subscribes the number of every busy-lamp shortcut.
    void subscribeAll() const;

    // Presence subscriptions (set by the program; unset, nothing happens).
    std::function<void(const QString& number)> subscribe;
    std::function<void(const QString& number)> unsubscribe;
    // Who shows the icons and ringing states: told when they change. A view
    // replaced by another keeps the newer one's call when it goes.
    void setPresenceListener(const void* owner, std::function<void()> changed);
    void removePresenceListener(const void* owner);

private:
    void presenceChanged() const;

    QList<Shortcut> m_list;
    const void* m_listener = nullptr;
    std::function<void()> m_presenceChanged;
};

} // namespace tallux
