// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The "Contacts" page: the contacts with their presence icons, starred ones
// first whatever the sort, the filter, calling (number, phone or mobile),
// picking up a ringing contact's call, the contact dialog to add and edit,
// deleting (every contact of the same number), and the exchange with files
// (export to CSV or XML, import from CSV or XML). Window thread only.
#include "data/ContactsStore.h"
#include "ui/pages/ContactsModel.h"
#include "ui/pages/ListPage.h"

namespace tallux {

class ContactDialog;

class ContactsPage final : public ListPage, public ContactsListHooks {
    Q_OBJECT
public:
    // The page shows the store's contacts and follows it until it goes.
    explicit ContactsPage(ContactsStore& store, QWidget* parent = nullptr);
    ~ContactsPage() override;

    ContactsModel& model() { return m_model; }
    ContactDialog& dialog() { return *m_dialog; }

    void runCommand(int command);
    // From the page's menu the filter stays and limits the export; from the
    // main window's menu it is cleared first.
    void exportContacts(bool fromPage);
    void importContacts();
    void deleteRows(const std::vector<int>& rows);
    // The contact dialog filled with `contact` (Add, Edit, the call log's Add Contact).
    void openDialog(const Contact& contact);

    // Picks up the call ringing at a number.
    std::function<void(const QString& number)> pickup;
    // A call in progress takes a contact as its transfer target; null while
    // there is no transfer dialog to open.
    std::function<bool(const QString& number, const QString& name)> transferTo;

    // ContactsListHooks
    void clearFilter() override;
    std::vector<Contact*> rows() const override;
    void contactAdded(Contact& contact) override;
    void contactChanged(Contact& contact) override;
    void contactRemoved(Contact& contact) override;
    void resort() override;

protected:
    void filterChanged() override;
    void rowAction(int row) override;
    void deleteSelected() override;
    void contextMenu(const QPoint& mouse, bool fromKeyboard) override;

private:
    ContactsStore& m_store;
    mutable ContactsModel m_model;
    ContactDialog* m_dialog = nullptr;
};

} // namespace tallux
