// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The two accounts in the stack (the active SIP account and the local account
// for calls by IP address), registration, the status line and the published
// presence. Window thread only.
#include "app/AccountRecord.h"
#include "sip/EngineEvents.h"
#include "sip/StatusIcons.h"

#include <pjsua-lib/pjsua.h>

#include <list>
#include <memory>

namespace tallux {

// A stack account configuration together with the texts it points to.
struct AccountConfig {
    pjsua_acc_config config;
    std::list<QByteArray> texts;
    pj_str_t keep(const QString& text);
};

// `local`: the record is the local account (transport restriction, no STUN,
// no password override).
std::unique_ptr<AccountConfig> buildAccountConfig(const AccountRecord& record, bool local);

void addLocalAccount();
void startAccounts();
void registerAccount();
void removeAccount();
// The engine stops: the active account unregisters and unpublishes, and the
// answers (one authentication round included) are waited for, at most
// `budgetMs`. The account stays in the stack.
void endRegistrationBeforeStop(int budgetMs);

// Shows the status line; an empty text (or "-") means: work it out from the account.
void setStatus(const QString& text, int icon, bool interactive);
void setPresence(bool online, bool quiet);

// Account changes of the account dialog and menus.
// Makes account `number` the active one: the current one leaves the stack,
// the new one is loaded, the settings are saved at once, the tray follows and
// the account is added to the stack.
void switchAccount(int number);
// The account menu's command: the active account is deactivated (it leaves
// the stack, the title and status are cleared); any other becomes active.
// The settings are saved at once and the active account, if any, is added.
void toggleAccount(int number);
// The lowest account number whose section loads; 0 when there is none.
int firstConfiguredAccount();
// A SIP account exists, or the local account is switched on: without either
// the status line says that no account is configured.
bool accountConfigured();
// Removes the active account from the stack, loads it again from the
// settings and adds it again (its password changed).
void reloadActiveAccount();
// Stores a password into account `number` (protected in the settings file),
// and into the active account's record when it is the active one.
void storeAccountPassword(int number, const QString& password);

// Whether a number handed in from outside can be dialled at once.
enum class DialReadiness {
    Now,   // the active account (or the local account) can place the call
    Later, // keep it as the pending dial target until the account registers
    Never, // no account that could ever place it: drop it
};
DialReadiness dialReadiness();
// Saves a SIP account (number 0 or below: a new number) and makes it active.
void saveSipAccount(int number, const AccountRecord& record);
void saveLocalAccount(const AccountRecord& record);
// Deletes account n, moving the later ones down by one.
void deleteSipAccount(int number);

// Registration event handlers (window thread).
void onRegStarted(int renew);
void onRegState(const RegState& state);

} // namespace tallux
