// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What a shortcut button does: the action keys with the labels the shortcuts
// dialog lists (in its order), and the combined keys ("call or transfer")
// resolved at the moment of the click. Window thread (the labels are
// translated).
#include <QString>

#include <array>

namespace tallux {

struct ShortcutType {
    const char* key;
    const char* label;
};

inline constexpr std::array<ShortcutType, 11> kShortcutTypes{{
    {"call", "Call"},
    {"dtmf", "DTMF"},
    {"transfer", "Blind Transfer"},
    {"attendedTransfer", "Attended Transfer"},
    {"conference", "Conference"},
    {"callOrBT", "Call/Blind Transfer"},
    {"callOrAT", "Call/Attended Transfer"},
    {"callOrConference", "Call/Conference"},
    {"runBatch", "Run Batch"},
    {"callURL", "Call URL"},
    {"popURL", "Pop URL"},
}};

// The index of the key in kShortcutTypes; -1 for any other ("video" and
// "message" come only from stored lines).
int shortcutTypeIndex(const QString& key);
// The dialog's label, translated; a label with "/" has its halves translated
// one by one and joined by " / ".
QString shortcutTypeLabel(int index);
// "callOrBT", "callOrAT" and "callOrConference" become the transfer kind while
// a call is in progress, else "call"; other keys stay.
QString resolveShortcutType(const QString& type, bool inCall);

} // namespace tallux
