// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Call history and contacts: the call log store ("call_log.db"), the contacts
// store ("Contacts.xml"), the remote directory with presence, the CSV
// dialect of every import and export, and the contacts' vCard files. Window thread only, except
// where a header says otherwise.
//
// CSV files       TextFile.h (text file with code pages, UTF-16 detection),
//                 CsvFile.h (records of comma-separated fields)
// Call log        CallLogEntry.h (row, types, validation), Database.h (opening),
//                 ICallsRepository.h / CallsRepository.h (the table),
//                 CallLog.h (call_log.db, trimming, list hooks, process-wide log),
//                 CallLogMigration.h (section "Calls" of the settings file),
//                 CallLogWriter.h (recordCall, setCallDuration, setCallInfo),
//                 CallLogExchange.h (CSV and XML export, CSV import)
// Contacts        Contact.h (record, normalizeContact), ContactsFile.h
//                 (Contacts.xml), ContactsStore.h (list, merge, look-ups, list
//                 and presence hooks), ContactsExchange.h (CSV reader, exports),
//                 ContactsXmlImport.h (XML files as import records)
// vCard files     VCardText.h (escapes, quoted-printable, character sets),
//                 VCardLines.h (folding, unfolding, property lines),
//                 VCardReader.h (cards as import records), VCardWriter.h (export)
// Directory       DirectoryAnswer.h (request address, answers, refresh),
//                 RemoteDirectory.h (downloads, merging, the reload timer),
//                 ContactsPresenceDisplay.h (presence states shown on contacts)
// Damaged files   DamagedFile.h (moving a file aside before starting afresh)
#include "data/CallLog.h"
#include "data/CallLogExchange.h"
#include "data/CallLogMigration.h"
#include "data/CallLogWriter.h"
#include "data/ContactsExchange.h"
#include "data/ContactsFile.h"
#include "data/ContactsPresenceDisplay.h"
#include "data/ContactsStore.h"
#include "data/CsvFile.h"
#include "data/DamagedFile.h"
#include "data/Database.h"
#include "data/DirectoryAnswer.h"
#include "data/RemoteDirectory.h"
#include "data/VCardReader.h"
#include "data/VCardWriter.h"
