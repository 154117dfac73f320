// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The call window's tab bar. Tabs of earlier calls stay until the user closes
// them, so it may hold hundreds; the bar lays every tab out again for each
// tab added or changed, asking each one's size and elided size. They are kept
// here and asked of the style again only for a tab whose text, icon or state
// changed; a tab scrolled off the bar is described without its text; the
// bar paints only the tabs in view; and each tab's close button is drawn and
// clicked on the bar itself rather than being a widget of its own (a
// thousand buttons would each be moved at every layout and told of every
// activation of the window). So one call's event costs about the same with
// 20 tabs as with 1 000. A click on a tab's close button emits
// tabCloseRequested. Tabs are never hidden (setTabVisible). Window thread
// only.
#include <QStyleOptionTab>
#include <QTabBar>

#include <optional>
#include <utility>
#include <vector>

namespace tallux {

class CallTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit CallTabBar(QWidget* parent = nullptr);

    // The setters that change a tab's size; they forget its kept size first.
    void setText(int index, const QString& text);
    void setIcon(int index, const QIcon& icon);

    // Where tab `index` draws its close button; empty for no such tab.
    QRect closeButtonRect(int index) const;

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void initStyleOption(QStyleOptionTab* option, int index) const override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void forget(int index);
    QSize closeButtonSize() const;
    ButtonPosition closeButtonSide() const;
    // The tab whose close button is under `position`, else -1.
    int closeButtonAt(const QPoint& position) const;
    void setHoveredClose(int index);
    bool isVertical() const;
    // The tabs that reach into the bar's rectangle: [first, end).
    std::pair<int, int> tabsInView() const;

    // Per tab: its size and its smallest (elided) size, as last asked.
    struct Sizes {
        std::optional<QSize> size;
        std::optional<QSize> smallest;
    };
    mutable std::vector<Sizes> m_sizes;
    // How a tab off the bar is described, but for its place.
    mutable std::optional<QStyleOptionTab> m_offBar;
    mutable std::optional<QSize> m_closeSize;
    // minimumTabSizeHint measures through tabSizeHint with the elided text.
    mutable bool m_measuringSmallest = false;
    int m_current = -1;
    int m_hoveredClose = -1;
    int m_pressedClose = -1;
    // The bar's scroll buttons, found by name once painting starts.
    QWidget* m_scrollLeft = nullptr;
    QWidget* m_scrollRight = nullptr;
};

} // namespace tallux
