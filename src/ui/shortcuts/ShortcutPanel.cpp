// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/shortcuts/ShortcutPanel.h"

#include "ui/controls/ColorButton.h"
#include "ui/controls/DialogUnits.h"
#include "ui/controls/Icons.h"
#include "ui/shortcuts/Shortcuts.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace tallux {

namespace {
constexpr int kButtonFontCell = 11;
constexpr int kBlinkFrame = 0;
constexpr int kIconSize = 16;
} // namespace

ShortcutPanel::ShortcutPanel(QWidget* page, Shortcuts& shortcuts, bool bottom)
    : QObject(page), m_page(page), m_shortcuts(shortcuts), m_bottom(bottom),
      m_builtSize(page->size()) {
    m_blink.setInterval(kBlinkMs);
    connect(&m_blink, &QTimer::timeout, this, &ShortcutPanel::blinkTick);
    m_page->installEventFilter(this);
    m_shortcuts.setPresenceListener(this, [this] { showPresence(); });
}

ShortcutPanel::~ShortcutPanel() {
    m_shortcuts.removePresenceListener(this);
}

void ShortcutPanel::buildShortcutButtons() {
    for (QPushButton* button : m_buttons)
        delete button;
    m_buttons.clear();
    m_blink.stop();
    const QList<Shortcut>& list = m_shortcuts.list();
    m_slots = shortcutSlots(int(list.size()), m_bottom, m_builtSize);
    m_shown.assign(size_t(list.size()), -1);
    const QFont font = fontWithCell(m_page->font(), kButtonFontCell);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Shortcut& shortcut = list[i];
        auto* button = new ColorButton(shortcut.label, m_page);
        button->setObjectName(QStringLiteral("shortcut %1").arg(i + 1));
        button->setAccessibleName(shortcut.label);
        button->setFont(font);
        button->setFocusPolicy(Qt::TabFocus);
        button->setIconSize(QSize(kIconSize, kIconSize));
        // A toggle is a two-state button.
        button->setCheckable(!shortcut.number2.isEmpty());
        connect(button, &QPushButton::clicked, this, [this, index = int(i)] { clicked(index); });
        m_buttons.push_back(button);
        button->show();
    }
    place();
    showPresence();
    m_shortcuts.subscribeAll();
}

int ShortcutPanel::shownIcon(int index) const {
    return index >= 0 && size_t(index) < m_shown.size() ? m_shown[size_t(index)] : -1;
}

void ShortcutPanel::clicked(int index) {
    const QList<Shortcut>& list = m_shortcuts.list();
    if (m_buttons.size() != size_t(list.size()) || index >= int(list.size()))
        return;
    // The button is checked already when the click arrives.
    QPointer<QPushButton> button = m_buttons[size_t(index)];
    const bool checked = button->isChecked();
    const Shortcut shortcut = list[index]; // the action may replace the list
    if (run)
        run(shortcut, !checked);
    if (button)
        button->setText(checked && !shortcut.label2.isEmpty() ? shortcut.label2 : shortcut.label);
}

void ShortcutPanel::setIcon(int index, int image) {
    if (m_shown[size_t(index)] == image)
        return;
    m_shown[size_t(index)] = image;
    m_buttons[size_t(index)]->setIcon(image < 0 ? QIcon()
                                                : programIcon(kIconPresenceFirst + image));
}

// Busy-lamp buttons show their state from the start (unknown until told);
// others only once the directory reports one for their number.
void ShortcutPanel::showPresence() {
    const QList<Shortcut>& list = m_shortcuts.list();
    if (m_buttons.size() != size_t(list.size()))
        return;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Shortcut& s = list[i];
        const bool shown = s.blf || s.ringing || s.presenceIcon != Shortcut().presenceIcon;
        setIcon(int(i), shown ? s.presenceIcon : -1);
        m_buttons[size_t(i)]->setToolTip(s.presenceText);
    }
    if (m_shortcuts.anyRinging()) {
        if (!m_blink.isActive()) {
            m_blinkDark = false;
            m_blink.start();
        }
    } else {
        m_blink.stop();
    }
}

void ShortcutPanel::blinkTick() {
    const QList<Shortcut>& list = m_shortcuts.list();
    if (m_buttons.size() != size_t(list.size()) || !m_shortcuts.anyRinging()) {
        m_blink.stop();
        showPresence();
        return;
    }
    m_blinkDark = !m_blinkDark;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].ringing)
            setIcon(int(i), m_blinkDark ? kBlinkFrame : list[i].presenceIcon);
}

void ShortcutPanel::place() {
    const QSize growth = m_page->size() - m_builtSize;
    for (size_t i = 0; i < m_buttons.size() && i < m_slots.size(); ++i)
        m_buttons[i]->setGeometry(anchoredRect(m_slots[i].rect, growth, m_slots[i].anchor));
}

bool ShortcutPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_page && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

} // namespace tallux
