// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/dialogs/ConfigExchangeDialog.h"

#include "app/ConfigExchange.h"
#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "sip/Accounts.h"
#include "ui/controls/DialogControls.h"
#include "ui/dialpad/DialPad.h"
#include "ui/main/MainWindow.h"
#include "ui/shell/Desktop.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tallux {

namespace {

// Lets the user choose accounts and sections and copies them between the program's settings file
// and another ini file, in the direction set by the mode. The constructor builds the controls and
// then fills them from the source file, so buildControls() has to run before fill(). Entries move
// between the two lists, and the right-hand list, from top to bottom, is what gets copied.
// accept() passes the choice to the export or import step; an import also brings the running
// program up to date or asks for a restart.
const QString kSettingsSection = QStringLiteral("Settings");
const QString kShortcutsSection = QStringLiteral("Shortcuts");

QToolButton* arrowButton(Qt::ArrowType arrow, const QString& purpose, const char* name,
                         QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(purpose);
    button->setToolTip(purpose);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// The box is ticked and offered only when the file has something to copy.
void offerSection(QCheckBox* box, const QString& file, const QString& section) {
    // Tick and availability are both set each time, so a tick left from an earlier import file
    // does not outlive a file without that section.
    const bool present = fileSectionHasKeys(file, section);
    box->setChecked(present);
    box->setEnabled(present);
}

// After a move the next entry of the list is selected, so that the key
// moves one entry after another.
void moveCurrent(QListWidget* from, QListWidget* to) {
    // Taking row 1 of three leaves two, and min(1, 1) selects the entry that moved up. Taking the
    // last, row 2, selects row 1, the new last. The moved entry goes to the end of the other list,
    // so entries line up there in the order they were moved.
    const int row = from->currentRow();
    // An entry can be current without being selected, and such an entry stays where it is. The row
    // is tested first because currentItem() is null when there is none.
    if (row < 0 || !from->currentItem()->isSelected())
        return;
    to->addItem(from->takeItem(row));
    if (from->count() > 0)
        from->setCurrentRow(std::min(row, from->count() - 1));
}

} // namespace

// A suffix the user typed is kept, whatever it is: "backup" becomes "backup.ini", while
// "backup.txt" and "my.phone" stay as they are.
QString exportFileWithExtension(const QString& chosen) {
    return QFileInfo(chosen).suffix().isEmpty() ? chosen + QStringLiteral(".ini") : chosen;
}

ConfigExchangeDialog::ConfigExchangeDialog(Desktop& desktop, Mode mode, const QString& importFile,
                                           QWidget* parent)
    : BaseDialog(parent, true), m_desktop(desktop), m_mode(mode), m_importFile(importFile) {
    setObjectName(mode == Mode::Export ? QStringLiteral("exportDialog")
                                       : QStringLiteral("importDialog"));
    setWindowTitle(mode == Mode::Export ? translate(QStringLiteral("Export Configuration"))
                                        : translate(QStringLiteral("Import Configuration")));
    // Held in a member so that it can be replaced; the file dialog opens when the export runs, not
    // here. The settings file's own name is suggested.
    chooseExportFile = [this] {
        const SettingsStore& store = settingsStore();
        return QFileDialog::getSaveFileName(this, windowTitle(),
                                            QFileInfo(store.iniFilePath).fileName(),
                                            translate(QStringLiteral("Ini Files (*.ini)")));
    };
    buildControls();
    fill();
}

void ConfigExchangeDialog::buildControls() {
    auto* form = new QWidget(this);
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(0, 0, 0, 0);

    auto heading = [form](const QString& title, const QString& hint) {
        auto* box = new QVBoxLayout;
        box->setSpacing(0);
        box->addWidget(new QLabel(title, form));
        auto* hintLabel = new QLabel(hint, form);
        QFont small = hintLabel->font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        hintLabel->setFont(small);
        hintLabel->setForegroundRole(QPalette::PlaceholderText);
        box->addWidget(hintLabel);
        return box;
    };
    m_others = new QListWidget(form);
    m_others->setObjectName(QStringLiteral("accounts"));
    m_others->setAccessibleName(translate(QStringLiteral("Accounts")));
    m_selected = new QListWidget(form);
    m_selected->setObjectName(QStringLiteral("selectedAccounts"));
    m_selected->setAccessibleName(translate(QStringLiteral("Selected Accounts")));
    // The dialog filters both lists' events, which is how eventFilter() sees Space and Delete
    // before the lists do. The width leaves room for about 24 letters of the current font.
    for (QListWidget* list : {m_others, m_selected}) {
        list->installEventFilter(this);
        list->setMinimumWidth(list->fontMetrics().horizontalAdvance(u'x') * 24);
    }
    grid->addLayout(heading(translate(QStringLiteral("Accounts")),
                            translate(QStringLiteral("Use Space key to add account"))),
                    0, 0);
    grid->addLayout(heading(translate(QStringLiteral("Selected Accounts")),
                            translate(QStringLiteral("Use Delete key to remove account"))),
                    0, 2);

    auto* add = arrowButton(Qt::RightArrow, translate(QStringLiteral("Add")), "add", form);
    auto* remove = arrowButton(Qt::LeftArrow, translate(QStringLiteral("Remove")), "remove", form);
    auto* up = arrowButton(Qt::UpArrow, translate(QStringLiteral("Move Up")), "up", form);
    auto* down = arrowButton(Qt::DownArrow, translate(QStringLiteral("Move Down")), "down", form);
    connect(add, &QToolButton::clicked, this, &ConfigExchangeDialog::addSelected);
    connect(remove, &QToolButton::clicked, this, &ConfigExchangeDialog::removeSelected);
    connect(up, &QToolButton::clicked, this, [this] { moveSelected(-1); });
    connect(down, &QToolButton::clicked, this, [this] { moveSelected(1); });
    auto* between = new QVBoxLayout;
    between->addStretch();
    between->addWidget(add);
    between->addWidget(remove);
    between->addStretch();
    auto* order = new QVBoxLayout;
    order->addStretch();
    order->addWidget(up);
    order->addWidget(down);
    order->addStretch();
    grid->addWidget(m_others, 1, 0);
    grid->addLayout(between, 1, 1);
    grid->addWidget(m_selected, 1, 2);
    grid->addLayout(order, 1, 3);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    m_settings = new QCheckBox(translate(QStringLiteral("Settings")), form);
    m_settings->setObjectName(QStringLiteral("settings"));
    m_shortcuts = new QCheckBox(translate(QStringLiteral("Shortcuts")), form);
    m_shortcuts->setObjectName(QStringLiteral("shortcuts"));
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(m_settings);
    boxes->addWidget(m_shortcuts);
    boxes->addStretch();
    // The boxes span all four columns: the two lists, the arrows between them and the order
    // arrows.
    grid->addLayout(boxes, 2, 0, 1, 4);

    const ButtonRow buttons =
        createButtonRow(m_mode == Mode::Export ? translate(QStringLiteral("Export"))
                                               : translate(QStringLiteral("Import")),
                        this);
    connect(buttons.accept, &QPushButton::clicked, this, &ConfigExchangeDialog::accept);
    connect(buttons.cancel, &QPushButton::clicked, this, &ConfigExchangeDialog::reject);
    layOutFormAndButtons(*this, form, buttons.widget, true);
}

// Everything is filled again from the new file, so earlier moves and ticks are lost. An export
// takes its contents from the settings file and is not affected by this path.
void ConfigExchangeDialog::setImportFile(const QString& path) {
    m_importFile = path;
    fill();
}

// Every account is copied unless taken off the list.
void ConfigExchangeDialog::fill() {
    SettingsStore& store = settingsStore();
    const bool exporting = m_mode == Mode::Export;
    const QString file = exporting ? store.iniFilePath : m_importFile;
    // Both lists are emptied, since an entry moved to the left earlier would otherwise appear on
    // both sides after the refill.
    m_others->clear();
    m_selected->clear();
    // An export passes an empty path and lists from the store, with the last argument following
    // whether the local account is enabled. An import passes its file and true, whatever the
    // setting here.
    m_selected->addItems(exchangeEntries(store, exporting ? QString() : file,
                                         !exporting || store.enableLocalAccount));
    // moveCurrent() ignores a list without a selected entry, so the first one is selected for the
    // keys and arrows to work at once.
    if (m_selected->count() > 0)
        m_selected->setCurrentRow(0);
    offerSection(m_settings, file, kSettingsSection);
    offerSection(m_shortcuts, file, kShortcutsSection);
}

void ConfigExchangeDialog::addSelected() {
    moveCurrent(m_others, m_selected);
}

void ConfigExchangeDialog::removeSelected() {
    moveCurrent(m_selected, m_others);
}

// The order matters because chosenEntries() hands it on. The target counts after the entry is
// taken out: in A, B, C, moving row 0 by 1 leaves B, C and gives B, A, C. Moves past either end do
// nothing.
void ConfigExchangeDialog::moveSelected(int step) {
    const int row = m_selected->currentRow();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= m_selected->count())
        return;
    m_selected->insertItem(target, m_selected->takeItem(row));
    m_selected->setCurrentRow(target);
}

// Returning true keeps the key from the list, which has its own use for Space. Each key works in
// one list: Space in the left one, Delete in the right one; all other events go on to the base
// class.
bool ConfigExchangeDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == m_others && key == Qt::Key_Space) {
            addSelected();
            return true;
        }
        if (watched == m_selected && key == Qt::Key_Delete) {
            removeSelected();
            return true;
        }
    }
    return BaseDialog::eventFilter(watched, event);
}

// The accounts are handed on by their displayed text, in list order, so the text has to stay
// exactly as exchangeEntries() gave it.
QStringList ConfigExchangeDialog::chosenEntries() const {
    QStringList entries;
    for (int i = 0; i < m_selected->count(); ++i)
        entries << m_selected->item(i)->text();
    return entries;
}

// With no account and no section chosen the button does nothing and the dialog stays open. Closing
// is left to the two steps, as an export can still be called off in the file dialog.
void ConfigExchangeDialog::accept() {
    if (m_selected->count() == 0 && !m_settings->isChecked() && !m_shortcuts->isChecked())
        return;
    if (m_mode == Mode::Export)
        exportConfiguration();
    else
        importConfiguration();
}

// An empty name, as from a cancelled file dialog, returns to this dialog with the choice intact.
// Once a file is named the dialog closes even if writing fails, and the failure is told in a
// separate message.
void ConfigExchangeDialog::exportConfiguration() {
    const QString chosen = chooseExportFile ? chooseExportFile() : QString();
    if (chosen.isEmpty())
        return;
    const QString file = exportFileWithExtension(chosen);
    // The namespace is spelled out because the member function of the same name hides the free
    // one.
    if (!tallux::exportConfiguration(settingsStore(), file, chosenEntries(),
                                     m_settings->isChecked(), m_shortcuts->isChecked()))
        m_desktop.tellWithoutWaiting(QMessageBox::Warning,
                                     translate(QStringLiteral("Failed to open file for writing %s"))
                                         .replace(QStringLiteral("%s"), file));
    BaseDialog::accept();
}

// The store and the file are dealt with first, then the running program. The result's flags decide
// which parts need action, so a new kind of imported data needs its own flag and step here.
void ConfigExchangeDialog::importConfiguration() {
    SettingsStore& store = settingsStore();
    const ImportResult result = tallux::importConfiguration(
        store, m_importFile, chosenEntries(), m_settings->isChecked(), m_shortcuts->isChecked());
    // The dialog leaves the screen before a restart is asked for or the main window is changed;
    // accept() at the end then sets its result.
    hide();
    // A failed write is told but does not end the import: the steps below still follow their own
    // flags.
    if (!result.written) {
        const QString notice = store.takeNotice();
        m_desktop.tellWithoutWaiting(
            QMessageBox::Warning,
            notice.isEmpty() ? translate(QStringLiteral("Failed to open file for writing %s"))
                                   .replace(QStringLiteral("%s"), store.iniFilePath)
                             : notice);
    }
    // A restart replaces the live updates in the other branch, which are skipped even if no
    // restart handler is set.
    if (result.restart) {
        if (m_desktop.onRestartRequested)
            m_desktop.onRestartRequested();
    } else {
        // The imported shortcuts replace the buttons at once.
        if (result.shortcutsImported) {
            // The old shortcuts go first, then the new ones are loaded, and the buttons are built
            // last because they show what was loaded. There may be no dial pad, in which case just
            // the data changes.
            m_desktop.shortcuts.clearShortcuts();
            m_desktop.shortcuts.load();
            if (DialPad* pad = dialPadOf(m_desktop))
                pad->buildShortcutButtons();
        }
        // The running engine takes the imported local account at once.
        if (result.localImported) {
            // The record is read back from the store, where account 0 is the local one, and then
            // handed on as if it had been saved in its dialog.
            AccountRecord local;
            store.loadAccount(0, local);
            saveLocalAccount(local);
        }
        // This runs after the local account is applied, and just when there is a main window to
        // take the command.
        if (result.makeFirstActive && m_desktop.window)
            m_desktop.window->runCommand(kCommandAccountFirst);
    }
    BaseDialog::accept();
}

} // namespace tallux
