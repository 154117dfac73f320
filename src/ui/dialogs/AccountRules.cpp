// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/dialogs/AccountRules.h"

namespace tallux {

// Small rules without shared state for typed account values: a refresh of 0 becomes 300, while a
// keep-alive of 0 is kept and just negative values become 15.
int savedRegisterRefresh(int typed) {
    return typed < 1 ? 300 : typed;
}

int savedKeepAlive(int typed) {
    return typed < 0 ? 15 : typed;
}

bool requiredFieldsMissing(int number, const AccountRecord& record) {
    return number != kLocalAccount && (record.username.isEmpty() || record.domain.isEmpty());
}

bool deleteOffered(int number, const AccountRecord& record) {
    return number >= 2 || (number == 1 && !record.username.isEmpty());
}

} // namespace tallux
