#pragma once
// The application core, below every other layer except the platform seam:
//   Application   start-up roles (maintenance run, messenger, owner) and the
//                  exit order, talking to the windows through AppShell
//   SettingsStore  the settings file, the active and the local account
//   Crypto         protection of stored passwords
//   Translate      every text shown to the user passes through translate()
//   Events         the program's event numbers and typed events
//   UpdateCheck    asks the project's web site for a newer version; its
//                  request and its questions go through UpdateCheckHost
//   UrlEncode      percent-encoding of values put into URLs
//   VendorSite     the project's web site address
// Window thread only, unless a header says otherwise.
#include "app/AppShell.h"
#include "app/Application.h"
#include "app/Crypto.h"
#include "app/Events.h"
#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "app/UpdateCheck.h"
#include "app/UrlEncode.h"
#include "app/VendorSite.h"
