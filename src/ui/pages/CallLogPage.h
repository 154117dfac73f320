// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The "Logs" page: the call log as a sortable, filterable list (newest on
// top), calling back or opening a logged number's tab, adding it as a
// contact, copying it, deleting entries, and the exchange with files (export
// to CSV or XML, import from CSV). The rows follow the calls the call state
// records. The Time cells switch from the time alone to date and time within
// five minutes after midnight. Window thread only.
#include "data/CallLog.h"
#include "ui/pages/CallLogModel.h"
#include "ui/pages/ListPage.h"

#include <QTimer>

namespace tallux {

class ContactsStore;
struct Contact;

class CallLogPage final : public ListPage, public CallLogListHooks {
    Q_OBJECT
public:
    // The page shows `log` and follows it until it goes. `repository`, when
    // given, replaces the log's own (tests count the statements).
    CallLogPage(CallLog& log, ContactsStore* contacts, QWidget* parent = nullptr,
                ICallsRepository* repository = nullptr);
    ~CallLogPage() override;

    CallLogModel& model() { return m_model; }

    // Commands of the page's menu and the main window's.
    void runCommand(int command);
    // From the page's menu the filter limits the export; from the main
    // window's menu everything goes.
    void exportLog(bool onlyFiltered);
    void importLog();
    void deleteRows(const std::vector<int>& rows);

    // The call log's Add Contact: the contact dialog with the entry's number
    // and name.
    std::function<void(const Contact& contact)> addContact;

    // CallLogListHooks
    void entryInserted(const CallLogEntry& entry) override;
    void entryUpdated(const CallLogEntry& entry) override;

    // Re-formats the Time cells when the day changed (the 5-minute timer).
    void checkDay(const QDate& today = QDate::currentDate());

protected:
    void filterChanged() override;
    void rowAction(int row) override;
    void deleteSelected() override;
    void contextMenu(const QPoint& mouse, bool fromKeyboard) override;

private:
    CallLog& m_log;
    ICallsRepository& m_repository;
    ContactsStore* m_contacts;
    CallLogModel m_model;
    QTimer m_dayTimer;
};

} // namespace tallux
