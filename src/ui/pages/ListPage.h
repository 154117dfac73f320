// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the call log and contacts pages share: a list with sortable columns
// whose widths are kept in the settings, a search icon and a filter field
// beneath it, the keys (Enter and double click run the row action, Delete
// deletes, Escape empties the filter, the menu key opens the context menu),
// and the questions, boxes and calls a page makes, which tests replace.
// Window thread only.
#include "app/SettingsStore.h"

#include <QTreeView>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractItemModel;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;

namespace tallux {

// A list whose tool tips show the texts its cells cut.
class ListView : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;

protected:
    bool viewportEvent(QEvent* event) override;
};

class ListPage : public QWidget {
    Q_OBJECT
public:
    explicit ListPage(QWidget* parent = nullptr);

    QTreeView* list() const { return m_list; }
    QLineEdit* filterField() const { return m_filter; }
    QString filterText() const;
    // Empties the filter field when it holds text (the list refills).
    void clearFilterField();
    // The selected rows, top to bottom.
    std::vector<int> selectedRows() const;
    int firstSelectedRow() const;

    // A Yes/No question with No the default: true for Yes.
    std::function<bool(const QString& title, const QString& text)> ask;
    // A box with a message and OK.
    std::function<void(const QString& text)> tell;
    // Places a call, or opens the number's tab in the call window.
    std::function<void(const QString& number, const QString& name)> call;
    std::function<void(const QString& number, const QString& name)> message;

protected:
    // The model, its columns' default widths and the settings that keep the
    // widths the user drags (a stored width of at least 1 wins).
    void setModel(QAbstractItemModel* model, const std::vector<int>& defaultWidths,
                  const std::vector<int SettingsStore::*>& widthSettings);
    // Calls when calls go one at a time (`singleMode`), else opens the tab.
    void callOrMessage(const QString& number, const QString& name);
    // Shows the menu at the mouse, or for the keyboard at the first selected
    // row (near the list's corner when none is selected). The chosen action,
    // or null.
    QAction* execMenu(QMenu& menu, const QPoint& mouse, bool fromKeyboard);

    virtual void filterChanged() = 0;
    virtual void rowAction(int row) = 0;
    virtual void deleteSelected() = 0;
    virtual void contextMenu(const QPoint& mouse, bool fromKeyboard) = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void columnResized(int column, int newSize);

    ListView* m_list = nullptr;
    QLabel* m_searchIcon = nullptr;
    QLineEdit* m_filter = nullptr;
    std::vector<int SettingsStore::*> m_widthSettings;
    bool m_settingWidths = false;
};

} // namespace tallux
