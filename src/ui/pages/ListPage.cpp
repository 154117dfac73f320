// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/pages/ListPage.h"

#include "app/Translate.h"
#include "sip/MessageTab.h"
#include "sip/PlaceCall.h"
#include "ui/controls/Icons.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/controls/Theme.h"
#include "ui/main/MainWindow.h"
#include "ui/shell/TestSeams.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace tallux {

namespace {

// The list and the filter field use a font 12 pixels high at 96 dots per inch.
constexpr int kFontPixels = 12;
constexpr int kSearchIconSize = 16;
constexpr int kMargin = 4;

bool defaultAsk(QWidget* parent, const QString& title, const QString& text) {
    if (std::optional<bool> answer = nextScriptedAnswer())
        return *answer;
    QMessageBox* box =
        createMessageBox(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, parent);
    box->setWindowTitle(title);
    box->setDefaultButton(QMessageBox::No);
    const int answer = box->exec();
    box->deleteLater();
    return answer == QMessageBox::Yes;
}

void defaultTell(QWidget* parent, const QString& text) {
    appendTestRecord(QStringLiteral("error: ") + text);
    if (messageBoxesScripted())
        return;
    askMessageBox(QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::Ok, parent);
}

} // namespace

bool ListView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QTreeView::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!index.isValid() || text.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    // Only a text the cell cuts needs its tool tip.
    const QRect cell = visualRect(index);
    int room = cell.width() - 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) - 6;
    if (!index.data(Qt::DecorationRole).isNull())
        room -= iconSize().isValid() ? iconSize().width() + 4 : 20;
    if (fontMetrics().horizontalAdvance(text) > room)
        QToolTip::showText(help->globalPos(), text, viewport(), cell);
    else
        QToolTip::hideText();
    return true;
}

ListPage::ListPage(QWidget* parent) : QWidget(parent) {
    QFont font = this->font();
    font.setPixelSize(kFontPixels);

    m_list = new ListView(this);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setFont(font);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setIconSize(QSize(kSearchIconSize, kSearchIconSize));
    m_list->setSortingEnabled(true);
    m_list->header()->setSectionsMovable(true);
    m_list->header()->setStretchLastSection(false);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            rowAction(firstSelectedRow() >= 0 ? firstSelectedRow() : index.row());
    });

    m_searchIcon = new QLabel(this);
    m_searchIcon->setObjectName(QStringLiteral("searchIcon"));
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("filter"));
    m_filter->setFont(font);
    m_filter->setClearButtonEnabled(true);
    // The icon labels the search box; the box's clear button says what it does.
    m_searchIcon->setBuddy(m_filter);
    m_searchIcon->setAccessibleName(translate(QStringLiteral("Search")));
    if (auto* clear = m_filter->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"))) {
        clear->setText(translate(QStringLiteral("Clear")));
        clear->setToolTip(clear->text());
    }
    m_filter->installEventFilter(this);
    connect(m_filter, &QLineEdit::textChanged, this, [this] { filterChanged(); });

    auto* filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(kMargin, 0, kMargin, 0);
    filterRow->setSpacing(kMargin);
    filterRow->addWidget(m_searchIcon);
    filterRow->addWidget(m_filter, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, kMargin);
    layout->setSpacing(kMargin);
    layout->addWidget(m_list, 1);
    layout->addLayout(filterRow);

    auto showIcon = [this] {
        m_searchIcon->setPixmap(
            programIcon(kIconSearch)
                .pixmap(QSize(kSearchIconSize, kSearchIconSize), devicePixelRatioF()));
    };
    showIcon();
    connect(&Theme::instance(), &Theme::darkChanged, this, showIcon);

    setFocusProxy(m_list);
    setTabOrder(m_list, m_filter);

    ask = [this](const QString& title, const QString& text) {
        return defaultAsk(this, title, text);
    };
    tell = [this](const QString& text) {
        defaultTell(this, text);
    };
    call = [](const QString& number, const QString& name) {
        placeCall(number, false, name);
    };
    message = [](const QString& number, const QString& name) {
        openMessageTab(number, name);
    };
}

QString ListPage::filterText() const {
    return m_filter->text();
}

void ListPage::clearFilterField() {
    if (!m_filter->text().isEmpty())
        m_filter->clear();
}

std::vector<int> ListPage::selectedRows() const {
    std::vector<int> rows;
    if (!m_list->selectionModel())
        return rows;
    const QModelIndexList selected = m_list->selectionModel()->selectedRows();
    rows.reserve(size_t(selected.size()));
    for (const QModelIndex& index : selected)
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

int ListPage::firstSelectedRow() const {
    const std::vector<int> rows = selectedRows();
    return rows.empty() ? -1 : rows.front();
}

void ListPage::setModel(QAbstractItemModel* model, const std::vector<int>& defaultWidths,
                        const std::vector<int SettingsStore::*>& widthSettings) {
    m_list->setModel(model);
    if (m_list->accessibleName().isEmpty())
        m_list->setAccessibleName(accessibleName());
    m_widthSettings = widthSettings;
    m_settingWidths = true;
    const SettingsStore& store = settingsStore();
    for (size_t column = 0; column < defaultWidths.size(); ++column) {
        const int stored = column < widthSettings.size() ? store.*widthSettings[column] : 0;
        m_list->setColumnWidth(int(column), stored >= 1 ? stored : defaultWidths[column]);
    }
    m_settingWidths = false;
    connect(m_list->header(), &QHeaderView::sectionResized, this,
            [this](int column, int, int newSize) { columnResized(column, newSize); });
}

void ListPage::columnResized(int column, int newSize) {
    if (m_settingWidths || column < 0 || size_t(column) >= m_widthSettings.size())
        return;
    settingsStore().*m_widthSettings[size_t(column)] = newSize;
    if (auto* window = qobject_cast<MainWindow*>(this->window()))
        window->scheduleSettingsSave();
}

void ListPage::callOrMessage(const QString& number, const QString& name) {
    if (settingsStore().singleMode)
        call(number, name);
    else
        message(number, name);
}

QAction* ListPage::execMenu(QMenu& menu, const QPoint& mouse, bool fromKeyboard) {
    QPoint at = mouse;
    if (fromKeyboard) {
        const int row = firstSelectedRow();
        const QRect rect = row >= 0 ? m_list->visualRect(m_list->model()->index(row, 0))
                                    : QRect(QPoint(8, 8), QSize(1, 1));
        at = m_list->viewport()->mapToGlobal(rect.isValid() ? rect.center() : QPoint(8, 8));
    }
    return menu.exec(at);
}

bool ListPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == m_filter && key->key() == Qt::Key_Escape && !m_filter->text().isEmpty()) {
            m_filter->clear();
            return true;
        }
        if ((watched == m_list || watched == m_filter) && enter && key->modifiers() == 0) {
            if (const int row = firstSelectedRow(); row >= 0)
                rowAction(row);
            return true;
        }
        if (watched == m_list && key->key() == Qt::Key_Delete && key->modifiers() == 0) {
            deleteSelected();
            return true;
        }
    } else if (event->type() == QEvent::ContextMenu &&
               (watched == m_list || watched == m_list->viewport())) {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        contextMenu(menu->globalPos(), menu->reason() == QContextMenuEvent::Keyboard);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tallux
