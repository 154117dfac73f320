// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The main window's call log and contacts pages over the desktop's stores,
// wired to presence, the shortcuts, the transfer dialog and each other.
// Window thread only.

namespace tallux {

class CallLogPage;
class ContactsPage;
struct Desktop;

struct InstalledPages {
    ContactsPage* contacts = nullptr; // null when the contacts store did not open
    CallLogPage* callLog = nullptr;   // null when the call log did not open
};
InstalledPages installPages(Desktop& desktop);

} // namespace tallux
