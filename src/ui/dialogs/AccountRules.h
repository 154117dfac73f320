// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The account dialog's rules that need no window. Any thread.
#include "app/AccountRecord.h"

namespace tallux {

// The dialog's account numbers besides 1, 2, ...
inline constexpr int kNewAccount = -1;
inline constexpr int kLocalAccount = 0;

// "Register Refresh" below 1 is saved as 300; "Keep-Alive" below 0 as 15.
int savedRegisterRefresh(int typed);
int savedKeepAlive(int typed);

// A SIP account needs a user name and a domain; the local account nothing.
bool requiredFieldsMissing(int number, const AccountRecord& record);

// "Delete Account" is offered for accounts 2 and above, and for account 1
// once it has a user name.
bool deleteOffered(int number, const AccountRecord& record);

} // namespace tallux
