// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/pages/CallLogPage.h"

#include "app/Translate.h"
#include "data/CallLogExchange.h"
#include "data/Contact.h"
#include "data/ContactsStore.h"
#include "ui/controls/FileDialogs.h"
#include "ui/pages/PageMenus.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>

namespace tallux {

namespace {

// Joins the call log's store, its list model and the page's commands. Recorded calls arrive
// through the list hooks and go to the model, while deletions and imports change the repository
// first and then bring the model in line, row by row or by a reload. Menu choices become command
// numbers that runCommand() carries out on the current selection. A timer and each inserted call
// refresh the day the Time cells are formatted for.
constexpr int kDayCheckMs = 5 * 60 * 1000;
// From this many selected rows on, one statement deletes them all.
constexpr size_t kDeleteInOneStatement = 100;

} // namespace

CallLogPage::CallLogPage(CallLog& log, ContactsStore* contacts, QWidget* parent,
                         ICallsRepository* repository)
    : ListPage(parent), m_log(log), m_repository(repository ? *repository : log.repository()),
      m_contacts(contacts) {
    setObjectName(QStringLiteral("Logs"));
    list()->setAccessibleName(translate(QStringLiteral("Logs")));
    filterField()->setAccessibleName(translate(QStringLiteral("Search")));
    // The five numbers are column widths, matched by position with the five settings members that
    // follow.
    setModel(&m_model, {160, 100, 135, 70, 120},
             {&SettingsStore::callsWidth0, &SettingsStore::callsWidth1, &SettingsStore::callsWidth2,
              &SettingsStore::callsWidth3, &SettingsStore::callsWidth4});
    m_model.reload(m_repository);
    // Newest calls on top.
    list()->sortByColumn(kCallLogTime, Qt::DescendingOrder);
    // The hooks are set once the model is loaded, so a reported call meets a filled list.
    m_log.setListHooks(this);
    m_dayTimer.setInterval(kDayCheckMs);
    connect(&m_dayTimer, &QTimer::timeout, this, [this] { checkDay(); });
    m_dayTimer.start();
}

CallLogPage::~CallLogPage() {
    // Another listener may have replaced this page in the meantime, and its hooks must stay in
    // place.
    if (m_log.listHooks() == this)
        m_log.setListHooks(nullptr);
}

void CallLogPage::checkDay(const QDate& today) {
    m_model.setToday(today);
}

void CallLogPage::filterChanged() {
    m_model.setFilter(filterText());
}

void CallLogPage::entryInserted(const CallLogEntry& entry) {
    // A call just after midnight would otherwise be shown against yesterday's date until the timer
    // next fires.
    checkDay();
    m_model.entryInserted(entry);
}

void CallLogPage::entryUpdated(const CallLogEntry& entry) {
    m_model.entryUpdated(entry);
}

void CallLogPage::rowAction(int row) {
    if (const CallLogEntry* entry = m_model.entryAt(row))
        callOrMessage(entry->number, entry->name);
}

void CallLogPage::deleteSelected() {
    const std::vector<int> rows = selectedRows();
    if (rows.empty())
        return;
    if (!ask(translate(QStringLiteral("Delete Call Log")),
             translate(QStringLiteral("Are you sure you want to delete the selected items?"))))
        return;
    deleteRows(rows);
}

void CallLogPage::deleteRows(const std::vector<int>& rows) {
    try {
        // Up to 99 rows are deleted one by one, and from 100 on a single removeMany() call takes
        // them.
        if (rows.size() < kDeleteInOneStatement) {
            // Rows must be in ascending order. Going from the last to the first keeps the
            // remaining numbers right: with rows 2 and 5, removing 5 leaves 2 where it was, while
            // removing 2 first would shift 5 to 4.
            for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
                if (const CallLogEntry* entry = m_model.entryAt(*row)) {
                    // The store comes first: if it throws, the row is still in the model and the
                    // code goes on to the error message and the reload.
                    m_repository.remove(entry->id);
                    m_model.removeRow(*row);
                }
            }
            // The model already matches the store here, so the reload below is skipped.
            return;
        }
        // Ids are collected before anything is deleted, because row numbers mean nothing to the
        // repository.
        std::vector<int> ids;
        ids.reserve(rows.size());
        for (int row : rows)
            if (const CallLogEntry* entry = m_model.entryAt(row))
                ids.push_back(entry->id);
        m_repository.removeMany(ids);
    } catch (const std::exception& error) {
        tell(QString::fromUtf8(error.what()));
    }
    // Reached after the bulk deletion and after a failure in either path. Reading the store again
    // shows what was really deleted, even if an error stopped the work halfway.
    m_model.reload(m_repository);
}

void CallLogPage::contextMenu(const QPoint& mouse, bool fromKeyboard) {
    const std::vector<int> rows = selectedRows();
    const CallLogEntry* first = rows.empty() ? nullptr : m_model.entryAt(rows.front());
    // The page may have been given no contacts store; the entry then counts as not being a
    // contact.
    const bool isContact = first && m_contacts && m_contacts->findContactByNumber(first->number);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("callLogMenu"));
    fillPageMenu(menu, callLogMenu(int(rows.size()), isContact));
    // The chosen action is read while the menu is still in scope. A dismissed menu gives null and
    // runs nothing.
    if (QAction* chosen = execMenu(menu, mouse, fromKeyboard))
        runCommand(pageCommandOf(chosen));
}

void CallLogPage::runCommand(int command) {
    const std::vector<int> rows = selectedRows();
    // Calling, adding and copying act on the first selected row; deleting takes the whole
    // selection.
    const CallLogEntry* first = rows.empty() ? nullptr : m_model.entryAt(rows.front());
    switch (command) {
    case kPageCall:
        if (first)
            call(first->number, first->name);
        break;
    case kPageAdd:
        // addContact is a callback set from outside, and calling an empty std::function would
        // throw.
        if (first && addContact) {
            Contact contact;
            contact.number = first->number;
            contact.name = first->name;
            addContact(contact);
        }
        break;
    case kPageCopy:
        if (first)
            QApplication::clipboard()->setText(first->number);
        break;
    case kPageDelete:
        deleteSelected();
        break;
    case kPageExport:
        exportLog(true);
        break;
    case kPageImport:
        importLog();
        break;
    default:
        break;
    }
}

void CallLogPage::exportLog(bool onlyFiltered) {
    const QString filter = onlyFiltered ? filterText() : QString();
    QString name = translate(QStringLiteral("%s Call Log"))
                       .replace(QStringLiteral("%s"), QString::fromLatin1(kBrandName));
    // The filter becomes part of the suggested file name, so a filtered export can be told from a
    // full one.
    if (!filter.isEmpty())
        name += u' ' + filter;
    const ChosenFile file =
        chooseSaveFile(this, translate(QStringLiteral("Export Call Log")), name, true);
    if (file.path.isEmpty())
        return;
    // The export reads the repository with the filter text, not the model's rows, so the list's
    // sort order is not passed on.
    const bool written = file.xml ? exportCallLogXml(m_repository, filter, file.path)
                                  : exportCallLogCsv(m_repository, filter, file.path);
    if (!written)
        tell(translate(QStringLiteral("Failed to open file for writing %s"))
                 .replace(QStringLiteral("%s"), file.path));
}

void CallLogPage::importLog() {
    const ChosenFile file =
        chooseOpenFile(this, translate(QStringLiteral("Import Call Log")), false);
    if (file.path.isEmpty())
        return;
    // Declared outside the try block because the outcome is examined after it.
    CallLogImport result;
    try {
        result = importCallLogCsv(m_repository, file.path);
    } catch (const std::exception& error) {
        tell(QString::fromUtf8(error.what()));
        return;
    }
    if (!result.opened)
        return;
    if (!result.error.isEmpty()) {
        tell(result.error);
        return;
    }
    // The import wrote to the repository, so the model has to read it again to show the new
    // entries.
    m_model.reload(m_repository);
}

} // namespace tallux
