// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/pages/ContactsPage.h"

#include "app/Translate.h"
#include "data/ContactsExchange.h"
#include "data/ContactsXmlImport.h"
#include "data/VCardReader.h"
#include "data/VCardWriter.h"
#include "sip/PlaceCall.h"
#include "ui/controls/FileDialogs.h"
#include "ui/dialogs/ContactDialog.h"
#include "ui/pages/PageMenus.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QSet>

namespace tallux {

ContactsPage::ContactsPage(ContactsStore& store, QWidget* parent)
    : ListPage(parent), m_store(store), m_model(store) {
    setObjectName(QStringLiteral("Contacts"));
    list()->setAccessibleName(translate(QStringLiteral("Contacts")));
    filterField()->setAccessibleName(translate(QStringLiteral("Search")));
    setModel(&m_model, {160, 100, 120},
             {&SettingsStore::contactsWidth0, &SettingsStore::contactsWidth1,
              &SettingsStore::contactsWidth2});
    m_model.refill();
    list()->sortByColumn(kContactsName, Qt::AscendingOrder);
    m_store.setListHooks(this);
    m_dialog = new ContactDialog(
        store, [this](const QString& title, const QString& text) { return ask(title, text); },
        this);
    pickup = [](const QString& number) {
        pickupCall(number);
    };
}

ContactsPage::~ContactsPage() {
    if (m_store.listHooks() == this)
        m_store.setListHooks(nullptr);
}

// --- the store's list hooks ---

void ContactsPage::clearFilter() {
    clearFilterField();
}

std::vector<Contact*> ContactsPage::rows() const {
    return m_model.rows();
}

void ContactsPage::contactAdded(Contact& contact) {
    m_model.contactAdded(contact);
}

void ContactsPage::contactChanged(Contact& contact) {
    m_model.contactChanged(contact);
}

void ContactsPage::contactRemoved(Contact& contact) {
    m_model.contactRemoved(contact);
}

void ContactsPage::resort() {
    m_model.resort();
}

// --- the page ---

void ContactsPage::filterChanged() {
    m_model.setFilter(filterText());
}

void ContactsPage::rowAction(int row) {
    const Contact* contact = m_model.contactAt(row);
    if (!contact)
        return;
    if (transferTo && transferTo(contact->number, contact->name))
        return;
    callOrMessage(contact->number, contact->name);
}

void ContactsPage::openDialog(const Contact& contact) {
    m_dialog->open(contact);
}

void ContactsPage::deleteSelected() {
    const std::vector<int> rows = selectedRows();
    if (rows.empty())
        return;
    if (!ask(translate(QStringLiteral("Delete Contact")),
             translate(QStringLiteral("Are you sure you want to delete the selected items?"))))
        return;
    deleteRows(rows);
}

void ContactsPage::deleteRows(const std::vector<int>& rows) {
    QSet<QString> numbers;
    for (int row : rows)
        if (const Contact* contact = m_model.contactAt(row))
            numbers.insert(contact->number);
    clearFilterField();
    // Every contact of a deleted number goes, shown or not.
    std::vector<Contact*> doomed;
    for (Contact* contact : m_model.rows())
        if (numbers.contains(contact->number))
            doomed.push_back(contact);
    for (Contact* contact : doomed) {
        m_model.contactRemoved(*contact);
        m_store.deleteContact(contact);
    }
    if (!doomed.empty())
        m_store.saveContacts();
}

void ContactsPage::contextMenu(const QPoint& mouse, bool fromKeyboard) {
    const std::vector<int> rows = selectedRows();
    ContactsMenuState state;
    state.selectedRows = int(rows.size());
    if (const Contact* first = rows.empty() ? nullptr : m_model.contactAt(rows.front())) {
        state.ringing = first->ringing;
        state.number = first->number;
        state.phone = first->phone;
        state.mobile = first->mobile;
    }
    const SettingsStore& settings = settingsStore();
    // By call state, the server may name the ringing call itself.
    state.pickupAvailable = (settings.enableFeatureCodeCP && !settings.featureCodeCP.isEmpty()) ||
                            settings.blfMode == u"dialog";
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("contactsMenu"));
    fillPageMenu(menu, contactsMenu(state));
    if (QAction* chosen = execMenu(menu, mouse, fromKeyboard))
        runCommand(pageCommandOf(chosen));
}

void ContactsPage::runCommand(int command) {
    const int row = firstSelectedRow();
    const Contact* contact = m_model.contactAt(row);
    switch (command) {
    case kPageCall:
        if (contact)
            call(contact->number, contact->name);
        break;
    case kPageCallPhone:
        if (contact)
            call(contact->phone.isEmpty() ? contact->number : contact->phone, contact->name);
        break;
    case kPageCallMobile:
        if (contact)
            call(contact->mobile.isEmpty() ? contact->number : contact->mobile, contact->name);
        break;
    case kPageCallPickup:
        if (contact && contact->ringing && pickup)
            pickup(contact->number);
        break;
    case kPageAdd:
        openDialog(Contact());
        break;
    case kPageEdit:
        if (contact)
            openDialog(*contact);
        break;
    case kPageCopy:
        if (contact)
            QApplication::clipboard()->setText(contact->number);
        break;
    case kPageDelete:
        deleteSelected();
        break;
    case kPageExport:
        exportContacts(true);
        break;
    case kPageImport:
        importContacts();
        break;
    default:
        break;
    }
}

void ContactsPage::exportContacts(bool fromPage) {
    if (!fromPage)
        clearFilterField();
    const QString filter = filterText();
    QString name = translate(QStringLiteral("%s Contacts"))
                       .replace(QStringLiteral("%s"), QString::fromLatin1(kBrandName));
    if (!filter.isEmpty())
        name += u' ' + filter;
    const ChosenFile file =
        chooseSaveFile(this, translate(QStringLiteral("Export Contacts")), name, true, true);
    if (file.path.isEmpty())
        return;
    // The rows as they are shown: the filter's contacts in the current order.
    const std::vector<Contact*>& shown = m_model.rows();
    const std::vector<const Contact*> contacts(shown.begin(), shown.end());
    const bool written = file.vcard ? exportContactsVCard(contacts, file.path)
                         : file.xml ? exportContactsXml(contacts, file.path)
                                    : exportContactsCsv(contacts, file.path);
    if (!written)
        tell(translate(QStringLiteral("Failed to open file for writing %s"))
                 .replace(QStringLiteral("%s"), file.path));
}

void ContactsPage::importContacts() {
    const ChosenFile file =
        chooseOpenFile(this, translate(QStringLiteral("Import Contacts")), true, true);
    if (file.path.isEmpty())
        return;
    clearFilterField();
    ContactsCsv read = file.vcard ? readContactsVCard(file.path)
                       : file.xml ? readContactsXml(file.path)
                                  : readContactsCsv(file.path, false);
    if (!read.error.isEmpty())
        tell(read.error);
    else if (!read.records.empty())
        m_store.mergeContacts(read.records, false);
    m_model.resort();
}

} // namespace tallux
