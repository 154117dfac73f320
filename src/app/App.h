// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The application core, below every other layer except the platform seam:
//   Application    start-up roles (maintenance run, messenger, owner) and the
//                  exit order, talking to the windows through AppShell
//   SettingsStore  the settings file (ProfileFile, SettingsTable), the active
//                  and the local account (AccountRecord); stack threads read
//                  the fields its header marks
//   Address        SIP addresses and dialled numbers: parsing, building, the
//                  account a call uses, dialing prefix and dial plans
//   CallType       the kinds of call the call log keeps
//   Crypto         protection of stored passwords
//   Translate      every text shown to the user passes through translate()
//                  (LanguagePack, EmbeddedLanguagePack)
//   Events         the program's event numbers and typed events
//   HttpRequest    the background HTTP client (any thread starts a request;
//                  the answer arrives as an event on the window thread)
//   UpdateCheck    asks the project's web site for a newer version
//   Maintenance    removing a user's installation, deleting user data
//   CrashReports   the report after a fatal fault, then a new start or the
//                  message (CrashReportText; CrashTrigger in test builds)
//   BoolText, LegacyText, UrlEncode, VendorSite: small shared helpers
// Window thread only, unless a header says otherwise.
#include "app/Address.h"
#include "app/AppShell.h"
#include "app/Application.h"
#include "app/CallType.h"
#include "app/CrashReports.h"
#include "app/Crypto.h"
#include "app/Events.h"
#include "app/HttpRequest.h"
#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "app/UpdateCheck.h"
#include "app/UrlEncode.h"
#include "app/VendorSite.h"
