// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/shortcuts/Shortcuts.h"

#include "app/SettingsStore.h"
#include "sip/Buddies.h"

#include <algorithm>
#include <utility>

namespace tallux {

namespace {
constexpr int kUnknownPresence = 7;

QString settingsPath(const QString& filePath) {
    return filePath.isEmpty() ? settingsStore().iniFilePath : filePath;
}
} // namespace

ShortcutApply shortcutApply(const ShortcutPanelShape& built, const ShortcutPanelShape& now) {
    if (!built.enabled && !now.enabled)
        return ShortcutApply::Nothing;
    if (built.enabled != now.enabled || built.bottom != now.bottom)
        return ShortcutApply::Restart;
    const bool sameSize =
        now.bottom ? built.count == now.count : (built.count > 0) == (now.count > 0);
    return sameSize ? ShortcutApply::Rebuild : ShortcutApply::Restart;
}

void Shortcuts::load(const QString& filePath) {
    m_list = loadShortcuts(settingsPath(filePath));
}

bool Shortcuts::save(const QString& filePath) const {
    return saveShortcuts(m_list, settingsPath(filePath));
}

void Shortcuts::clearShortcuts() {
    // The list empties first: a buddy stays only while something else still
    // watches its address.
    const QList<Shortcut> old = std::exchange(m_list, {});
    if (unsubscribe)
        for (const Shortcut& shortcut : old)
            if (shortcut.blf && !shortcut.number.isEmpty())
                unsubscribe(shortcut.number);
}

void Shortcuts::setList(QList<Shortcut> list) {
    if (list.size() > kMaxShortcuts)
        list.resize(kMaxShortcuts);
    m_list = std::move(list);
}

ShortcutPanelShape Shortcuts::currentShape() const {
    const SettingsStore& store = settingsStore();
    return {store.enableShortcuts, store.shortcutsBottom, int(m_list.size())};
}

void Shortcuts::setShortcutPresence(const QString& address, int icon, bool ringing,
                                    bool directoryMode, const QString& text) {
    bool changed = false;
    for (Shortcut& shortcut : m_list) {
        const bool matches = directoryMode ? shortcut.number == address
                                           : shortcut.blf && !shortcut.number.isEmpty() &&
                                                 presenceAddress(shortcut.number) == address;
        if (!matches)
            continue;
        shortcut.presenceIcon = icon;
        shortcut.ringing = ringing;
        shortcut.presenceText = text;
        changed = true;
    }
    if (changed)
        presenceChanged();
}

void Shortcuts::resetShortcutPresence() {
    for (Shortcut& shortcut : m_list) {
        if (shortcut.blf) {
            shortcut.presenceIcon = kUnknownPresence;
            shortcut.ringing = false;
            shortcut.presenceText.clear();
        }
    }
    presenceChanged();
}

void Shortcuts::setPresenceListener(const void* owner, std::function<void()> changed) {
    m_listener = owner;
    m_presenceChanged = std::move(changed);
}

void Shortcuts::removePresenceListener(const void* owner) {
    if (m_listener != owner)
        return;
    m_listener = nullptr;
    m_presenceChanged = nullptr;
}

void Shortcuts::presenceChanged() const {
    if (m_presenceChanged)
        m_presenceChanged();
}

bool Shortcuts::anyRinging() const {
    return std::any_of(m_list.begin(), m_list.end(), [](const Shortcut& s) { return s.ringing; });
}

bool Shortcuts::watches(const QString& address) const {
    return std::any_of(m_list.begin(), m_list.end(), [&](const Shortcut& s) {
        return s.blf && !s.number.isEmpty() && presenceAddress(s.number) == address;
    });
}

void Shortcuts::subscribeAll() const {
    if (subscribe)
        for (const Shortcut& shortcut : m_list)
            if (shortcut.blf && !shortcut.number.isEmpty())
                subscribe(shortcut.number);
}

} // namespace tallux
