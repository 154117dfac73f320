#pragma once
// Call history and contacts: the call log store ("call_log.db"), the contacts
// store ("Contacts.xml"), the remote directory with presence, and the CSV
// dialect of every import and export. Window thread only.
