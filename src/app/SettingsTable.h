// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The [Settings] keys in the order the file is written, each with its type rule,
// default and field. One table drives reading and writing, so a field cannot
// be read and then forgotten by the save.
#include "app/SettingsStore.h"

#include <span>
#include <variant>

namespace tallux {

enum class KeyRule {
    Int,            // "%d"; an empty value reads as the default
    Bool,           // "0"/"1"; true when the value reads as a non-zero integer
    BoolOnlyOne,    // true only when the value is exactly "1"
    BoolUnlessZero, // true unless the value is exactly "0"
    String,
    QuotedString, // written inside double quotes so surrounding spaces survive
    DtmfMethod,   // written "1", "2" or "3", anything else "0"
    AccountId,    // read by the account rules of the load, written "%d"
};

struct SettingsKey {
    const char16_t* name;
    KeyRule rule;
    std::variant<int SettingsStore::*, bool SettingsStore::*, QString SettingsStore::*> field;
    const char16_t* defaultValue;
};

struct SettingsTable {
    static std::span<const SettingsKey> keys();
};

} // namespace tallux
