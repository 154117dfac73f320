// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The shortcut buttons on the dial pad page: built from the program's list
// at the places ShortcutLayout gives, run on click (a toggle acts on its
// second number every other click and shows its second label meanwhile),
// showing presence icons, the ringing ones blinking every 500 ms. Window
// thread only.
#include "ui/shortcuts/ShortcutLayout.h"

#include <QObject>
#include <QSize>
#include <QTimer>

#include <functional>
#include <vector>

class QPushButton;
class QWidget;

namespace tallux {

struct Shortcut;
class Shortcuts;

class ShortcutPanel : public QObject {
    Q_OBJECT
public:
    static constexpr int kBlinkMs = 500;

    // `page` is the dial pad page at its size as built, the panel included.
    ShortcutPanel(QWidget* page, Shortcuts& shortcuts, bool bottom);
    ~ShortcutPanel() override;

    // The buttons again from the list (the old ones go); the busy-lamp
    // numbers are subscribed after.
    void buildShortcutButtons();
    // What a click runs: the shortcut, on its second number or not.
    std::function<void(const Shortcut& shortcut, bool useSecond)> run;

    const std::vector<QPushButton*>& buttons() const { return m_buttons; }
    bool blinking() const { return m_blink.isActive(); }
    // The presence image each button shows now (-1: none).
    int shownIcon(int index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clicked(int index);
    void showPresence();
    void blinkTick();
    void place();
    void setIcon(int index, int image);

    QWidget* m_page;
    Shortcuts& m_shortcuts;
    bool m_bottom;
    QSize m_builtSize;
    std::vector<QPushButton*> m_buttons;
    std::vector<ShortcutSlot> m_slots;
    std::vector<int> m_shown;
    QTimer m_blink;
    bool m_blinkDark = false;
};

} // namespace tallux
