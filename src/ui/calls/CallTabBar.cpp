// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/calls/CallTabBar.h"

#include <QEvent>
#include <QHelpEvent>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QToolTip>

#include <algorithm>
#include <utility>

namespace tallux {

namespace {

// Between the tab's text and its button, as the bar leaves for a button widget.
constexpr int kButtonPadding = 4;

} // namespace

CallTabBar::CallTabBar(QWidget* parent) : QTabBar(parent) {
    // The current tab may be drawn larger by a style.
    connect(this, &QTabBar::currentChanged, this, [this](int index) {
        // m_current still names the tab that was current until now, so both the old and the new
        // one are measured again.
        forget(m_current);
        forget(index);
        m_current = index;
    });
}

// The size is forgotten before the base class is called, because setTabText lays the bar out and
// asks for sizes; forgetting afterwards would leave the old width in that layout. The same order
// holds for setIcon.
void CallTabBar::setText(int index, const QString& text) {
    forget(index);
    setTabText(index, text);
}

void CallTabBar::setIcon(int index, const QIcon& icon) {
    forget(index);
    setTabIcon(index, icon);
}

// Returns the kept size, measuring on first need. While m_measuringSmallest is set the text in
// place is the elided one, so the call neither returns a kept size nor keeps what it measures; an
// index without an entry is also just measured.
QSize CallTabBar::tabSizeHint(int index) const {
    const auto measure = [&] {
        // The bar leaves room for a button widget only; ours is drawn.
        QSize size = QTabBar::tabSizeHint(index);
        // A 100 x 24 tab with a 16 x 16 close button becomes 120 x 24 on a horizontal bar and 100
        // x 44 on a vertical one.
        const QSize close = closeButtonSize();
        if (isVertical())
            size += QSize(0, close.height() + kButtonPadding);
        else
            size += QSize(close.width() + kButtonPadding, 0);
        return size;
    };
    if (m_measuringSmallest || index < 0 || size_t(index) >= m_sizes.size())
        return measure();
    std::optional<QSize>& kept = m_sizes[size_t(index)].size;
    if (!kept)
        kept = measure();
    return *kept;
}

QSize CallTabBar::minimumTabSizeHint(int index) const {
    const auto measure = [&] {
        m_measuringSmallest = true;
        const QSize size = QTabBar::minimumTabSizeHint(index);
        m_measuringSmallest = false;
        return size;
    };
    if (index < 0 || size_t(index) >= m_sizes.size())
        return measure();
    std::optional<QSize>& kept = m_sizes[size_t(index)].smallest;
    if (!kept)
        kept = measure();
    return *kept;
}

// The style works out the place from the tab's rectangle and the button size that initStyleOption
// puts in the option, so painting and hit testing share one answer.
QRect CallTabBar::closeButtonRect(int index) const {
    if (index < 0 || index >= count())
        return {};
    QStyleOptionTab option;
    initStyleOption(&option, index);
    return style()->subElementRect(closeButtonSide() == LeftSide ? QStyle::SE_TabBarTabLeftButton
                                                                 : QStyle::SE_TabBarTabRightButton,
                                   &option, this);
}

QSize CallTabBar::closeButtonSize() const {
    if (!m_closeSize)
        m_closeSize =
            QSize(style()->pixelMetric(QStyle::PM_TabCloseIndicatorWidth, nullptr, this),
                  style()->pixelMetric(QStyle::PM_TabCloseIndicatorHeight, nullptr, this));
    return *m_closeSize;
}

QTabBar::ButtonPosition CallTabBar::closeButtonSide() const {
    return ButtonPosition(style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, this));
}

int CallTabBar::closeButtonAt(const QPoint& position) const {
    const int index = tabAt(position);
    return index >= 0 && closeButtonRect(index).contains(position) ? index : -1;
}

// Describes a tab in one of two ways: a tab that reaches into the bar, or has no valid rectangle,
// gets the full description of the base class, and one scrolled away gets a copy of m_offBar with
// its own rectangle and button size filled in.
void CallTabBar::initStyleOption(QStyleOptionTab* option, int index) const {
    const QRect where = tabRect(index);
    const QSize close = closeButtonSize();
    const bool onLeft = closeButtonSide() == LeftSide;
    if (!where.isValid() || rect().intersects(where)) {
        QTabBar::initStyleOption(option, index);
        // The style keeps the text clear of the button by this size.
        (onLeft ? option->leftButtonSize : option->rightButtonSize) = close;
        return;
    }
    // Off the bar: what places the tab and its close button, no text to
    // shape; the rest of the description is the same for every such tab.
    if (!m_offBar) {
        m_offBar.emplace();
        m_offBar->initFrom(this);
        // This description serves many tabs, so the focus and pointer state that initFrom took
        // from the bar must not stay in it.
        m_offBar->state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        m_offBar->shape = shape();
        m_offBar->documentMode = documentMode();
        m_offBar->iconSize = iconSize();
        m_offBar->row = 0;
        m_offBar->position = QStyleOptionTab::Middle;
    }
    *option = *m_offBar;
    option->rect = where;
    option->leftButtonSize = onLeft ? close : QSize();
    option->rightButtonSize = onLeft ? QSize() : close;
}

void CallTabBar::tabInserted(int index) {
    m_sizes.insert(m_sizes.begin() + index, Sizes{});
    if (m_current >= index)
        ++m_current;
    // Both marks are indices that may now mean other tabs. Resetting them also abandons a press in
    // progress, so its release closes nothing.
    m_hoveredClose = m_pressedClose = -1;
    QTabBar::tabInserted(index);
}

void CallTabBar::tabRemoved(int index) {
    if (index >= 0 && size_t(index) < m_sizes.size())
        m_sizes.erase(m_sizes.begin() + index);
    if (m_current > index)
        --m_current;
    m_hoveredClose = m_pressedClose = -1;
    QTabBar::tabRemoved(index);
}

// Font and style decide sizes, so every kept value goes; palette, enabled state and activation
// touch only the shared description, and the sizes stay. The entries are reset, not removed, to
// keep one for each tab. All this comes before the base class, which may lay the bar out again.
void CallTabBar::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
        std::fill(m_sizes.begin(), m_sizes.end(), Sizes{});
        m_offBar.reset();
        m_closeSize.reset();
        break;
    case QEvent::PaletteChange:
    case QEvent::EnabledChange:
    case QEvent::ActivationChange:
        m_offBar.reset();
        break;
    default:
        break;
    }
    QTabBar::changeEvent(event);
}

// Hover events only update the mark and still go on to the base class. A tool tip over a close
// button is answered here and ends here, so the tab's own tool tip does not replace it.
bool CallTabBar::event(QEvent* event) {
    // The bar is told of the pointer by hover events (mouse moves come only
    // with a button down).
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverMove)
        setHoveredClose(closeButtonAt(static_cast<QHoverEvent*>(event)->position().toPoint()));
    else if (event->type() == QEvent::HoverLeave)
        setHoveredClose(-1);
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const int index = closeButtonAt(help->pos()); index >= 0) {
            QToolTip::showText(help->globalPos(), QTabBar::tr("Close Tab"), this,
                               closeButtonRect(index));
            return true;
        }
    }
    return QTabBar::event(event);
}

// Both searches rely on tabs lying in order, so that before() holds for a leading run and after()
// for a trailing one. With 1000 tabs of 100 pixels, scrolled by 5000 in a bar 400 wide, tab 49
// ends at -1 and tab 54 starts at 400, which gives {50, 54} after about ten steps each.
std::pair<int, int> CallTabBar::tabsInView() const {
    // Tabs follow one another along the bar: those in view are a run found
    // by halving, whatever the count.
    const bool vertical = isVertical();
    const bool mirrored = !vertical && layoutDirection() == Qt::RightToLeft;
    const QRect bar = rect();
    const auto before = [&](int index) {
        const QRect r = tabRect(index);
        return vertical ? r.bottom() < bar.top()
                        : (mirrored ? r.left() > bar.right() : r.right() < bar.left());
    };
    const auto after = [&](int index) {
        const QRect r = tabRect(index);
        return vertical ? r.top() > bar.bottom()
                        : (mirrored ? r.right() < bar.left() : r.left() > bar.right());
    };
    int low = 0;
    int high = count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        before(middle) ? low = middle + 1 : high = middle;
    }
    const int first = low;
    // The search for the end starts at the first tab in view, since the run cannot end earlier;
    // with no tab in view both values are equal.
    high = count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        after(middle) ? high = middle : low = middle + 1;
    }
    return {first, low};
}

bool CallTabBar::isVertical() const {
    return shape() == RoundedWest || shape() == RoundedEast || shape() == TriangularWest ||
           shape() == TriangularEast;
}

void CallTabBar::paintEvent(QPaintEvent* event) {
    // The bar's own painting describes every tab, also the hundreds scrolled
    // away, at each repaint; this one draws the same for the tabs in view.
    if (!m_scrollLeft) {
        // These are the names QTabBar gives its own scroll buttons. Without them the code below
        // takes the bar as not scrolling: no clipping and no tears.
        m_scrollLeft = findChild<QWidget*>(QStringLiteral("ScrollLeftButton"));
        m_scrollRight = findChild<QWidget*>(QStringLiteral("ScrollRightButton"));
    }
    const auto [first, end] = tabsInView();
    const int selected = currentIndex();
    QStylePainter painter(this);

    QStyleOptionTabBarBase base;
    base.initFrom(this);
    base.shape = shape();
    base.documentMode = documentMode();
    QStyleOptionTab overlapOption;
    overlapOption.shape = shape();
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, &overlapOption, this);
    // The base line is a strip along the edge that faces the page: with tabs on top, a height of
    // 30 and an overlap of 2, it starts at y 28 and is 2 high.
    if (parentWidget() && overlap > 0) {
        switch (shape()) {
        case RoundedNorth:
        case TriangularNorth:
            base.rect = QRect(0, height() - overlap, width(), overlap);
            break;
        case RoundedSouth:
        case TriangularSouth:
            base.rect = QRect(0, 0, width(), overlap);
            break;
        case RoundedEast:
        case TriangularEast:
            base.rect = QRect(0, 0, overlap, height());
            break;
        case RoundedWest:
        case TriangularWest:
            base.rect = QRect(width() - overlap, 0, overlap, height());
            break;
        }
    }
    if (count() > 0)
        base.tabBarRect = tabRect(0) | tabRect(count() - 1);
    base.selectedTabRect = tabRect(selected);
    if (drawBase())
        painter.drawPrimitive(QStyle::PE_FrameTabBarBase, base);

    // Tabs never shine through the scroll buttons.
    const bool scrolls = m_scrollLeft && m_scrollLeft->isVisible();
    if (scrolls) {
        QRegion buttons = m_scrollLeft->geometry();
        if (m_scrollRight && m_scrollRight->isVisible())
            buttons |= m_scrollRight->geometry();
        painter.setClipRegion(QRegion(rect()) - buttons);
    }
    const auto tabOption = [this](int index) {
        QStyleOptionTab option;
        initStyleOption(&option, index);
        if (!(option.state & QStyle::State_Enabled))
            option.palette.setCurrentColorGroup(QPalette::Disabled);
        return option;
    };
    const auto drawClose = [&](int index) {
        QStyleOption option;
        option.initFrom(this);
        option.rect = closeButtonRect(index);
        option.state |= QStyle::State_AutoRaise;
        option.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
        // A pressed button looks sunken only while the pointer is on it; once the pointer slides
        // off it is drawn flat, matching mouseReleaseEvent, which then closes nothing.
        const bool hovered = index == m_hoveredClose;
        const bool pressed = index == m_pressedClose;
        if (isEnabled() && hovered && !pressed)
            option.state |= QStyle::State_Raised | QStyle::State_MouseOver;
        if (hovered && pressed)
            option.state |= QStyle::State_Sunken;
        if (index == selected)
            option.state |= QStyle::State_Selected;
        painter.drawPrimitive(QStyle::PE_IndicatorTabClose, option);
    };
    // The current tab last, over its neighbours.
    for (int index = first; index < end; ++index) {
        if (index == selected || !tabRect(index).intersects(event->rect()))
            continue;
        painter.drawControl(QStyle::CE_TabBarTab, tabOption(index));
        drawClose(index);
    }
    if (selected >= 0 && tabRect(selected).intersects(event->rect())) {
        painter.drawControl(QStyle::CE_TabBarTab, tabOption(selected));
        drawClose(selected);
    }

    // Where tabs go on beyond the scroll buttons, the style may draw a tear.
    if (scrolls && count() > 0) {
        painter.setClipping(false);
        const QRect bar = rect();
        const bool vertical = isVertical();
        const QRect firstRect = tabRect(0);
        const QRect lastRect = tabRect(count() - 1);
        // The start is compared with the bar's edge but the end with the scroll buttons, which
        // cover the bar's far end. Right to left swaps the sides.
        const bool cutAtStart =
            vertical ? firstRect.top() < bar.top()
                     : (layoutDirection() == Qt::RightToLeft ? firstRect.right() > bar.right()
                                                             : firstRect.left() < bar.left());
        const QRect buttons =
            m_scrollLeft->geometry() | (m_scrollRight ? m_scrollRight->geometry() : QRect());
        const bool cutAtEnd =
            vertical ? lastRect.bottom() > buttons.top()
                     : (layoutDirection() == Qt::RightToLeft ? lastRect.left() < buttons.right()
                                                             : lastRect.right() > buttons.left());
        if (cutAtStart) {
            // The tear is described like the tab just before the first one in view, or tab 0 when
            // there is none. Its rectangle is first set to the whole bar because the style derives
            // the tear's place from it.
            QStyleOptionTab tear = tabOption(std::max(first - 1, 0));
            tear.rect = bar;
            tear.rect = style()->subElementRect(QStyle::SE_TabBarTearIndicatorLeft, &tear, this);
            painter.drawPrimitive(QStyle::PE_IndicatorTabTearLeft, tear);
        }
        if (cutAtEnd) {
            QStyleOptionTab tear = tabOption(std::max(end - 1, 0));
            tear.rect = bar;
            tear.rect = style()->subElementRect(QStyle::SE_TabBarTearIndicatorRight, &tear, this);
            painter.drawPrimitive(QStyle::PE_IndicatorTabTearRight, tear);
        }
    }
}

void CallTabBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // As with a button on the tab: pressing it does not select the tab.
        if (const int index = closeButtonAt(event->position().toPoint()); index >= 0) {
            m_pressedClose = index;
            setHoveredClose(index);
            // setHoveredClose repaints nothing when the pointer was already on the button, so the
            // press asks for its own repaint.
            update(closeButtonRect(index));
            event->accept();
            return;
        }
    }
    QTabBar::mousePressEvent(event);
}

void CallTabBar::mouseMoveEvent(QMouseEvent* event) {
    setHoveredClose(closeButtonAt(event->position().toPoint()));
    // While a close button is held, the base class sees no moves and cannot treat them as dragging
    // a tab.
    if (m_pressedClose >= 0) {
        event->accept();
        return;
    }
    QTabBar::mouseMoveEvent(event);
}

void CallTabBar::mouseReleaseEvent(QMouseEvent* event) {
    if (m_pressedClose >= 0 && event->button() == Qt::LeftButton) {
        // The mark is cleared before the signal goes out, since a slot may remove the tab and
        // shift the indices; the index is not used after the emit. Releasing elsewhere drops the
        // press.
        const int index = std::exchange(m_pressedClose, -1);
        update(closeButtonRect(index));
        event->accept();
        if (closeButtonAt(event->position().toPoint()) == index)
            emit tabCloseRequested(index);
        return;
    }
    QTabBar::mouseReleaseEvent(event);
}

void CallTabBar::leaveEvent(QEvent* event) {
    setHoveredClose(-1);
    QTabBar::leaveEvent(event);
}

// Repaints only the button that loses the mark and the one that gains it; moves within one button
// cost nothing. update() merely schedules the painting, so setting m_hoveredClose after the loop
// is in time.
void CallTabBar::setHoveredClose(int index) {
    if (index == m_hoveredClose)
        return;
    for (int changed : {m_hoveredClose, index}) {
        if (changed >= 0 && changed < count())
            update(closeButtonRect(changed));
    }
    m_hoveredClose = index;
}

void CallTabBar::forget(int index) {
    if (index >= 0 && size_t(index) < m_sizes.size())
        m_sizes[size_t(index)] = Sizes{};
}

} // namespace tallux
