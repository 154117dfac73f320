// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The drop-down lists of the settings, account and auto-answer dialogs: what
// each entry shows (English, translated when shown) and the value the
// settings store keeps for it, in list order. Any thread.
#include <QString>

#include <span>

namespace tallux {

struct ListChoice {
    const char16_t* label;           // English
    const char16_t* value;           // as stored
    const char16_t* inner = nullptr; // fills the label's "%s", translated too
};
using ChoiceTable = std::span<const ListChoice>;

// Settings dialog.
ChoiceTable dtmfMethodChoices(); // values "0" to "3"
ChoiceTable autoAnswerChoices();
ChoiceTable forwardingChoices();
ChoiceTable denyIncomingChoices();
ChoiceTable updatesIntervalChoices();
ChoiceTable blfModeChoices(); // "presence", "dialog"
// Auto-answer options.
ChoiceTable activeCallsChoices();
// Account dialog.
ChoiceTable hideCallerIdChoices();
ChoiceTable mediaEncryptionChoices();
ChoiceTable transportChoices();

// The position of the entry that stores `value`; -1 when none does.
int choiceIndex(ChoiceTable table, const QString& value);
// The stored value of an entry; empty outside the table.
QString choiceValue(ChoiceTable table, int index);
// What the entry shows, translated.
QString choiceText(const ListChoice& choice);

} // namespace tallux
