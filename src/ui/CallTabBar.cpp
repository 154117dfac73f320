/*
 * Keeps the two size hints of each tab in m_sizes, one entry per tab in the bar's order, filled
 * when first asked for and emptied by forget(). Inserting and removing tabs moves the entries and
 * m_current along, so an index means the same tab here as in the bar. Tabs outside the visible bar
 * are described from one shared template, m_offBar, which is built on first use and dropped when
 * the widget's look changes.
 */
#include "ui/CallTabBar.h"

#include <QEvent>
#include <QStyleOptionTab>

#include <algorithm>

namespace tallux {

CallTabBar::CallTabBar(QWidget* parent) : QTabBar(parent) {
    // The current tab may be drawn larger by a style.
    connect(this, &QTabBar::currentChanged, this, [this](int index) {
        // The signal names only the new tab, so the previous one is remembered in m_current; both
        // change state and lose their kept sizes.
        forget(m_current);
        forget(index);
        m_current = index;
    });
}

void CallTabBar::setText(int index, const QString& text) {
    // Forgotten first, because the base setter may lay the bar out at once and would be given the
    // old size.
    forget(index);
    setTabText(index, text);
}

void CallTabBar::setIcon(int index, const QIcon& icon) {
    forget(index);
    setTabIcon(index, icon);
}

QSize CallTabBar::tabSizeHint(int index) const {
    if (index < 0 || size_t(index) >= m_sizes.size())
        return QTabBar::tabSizeHint(index);
    std::optional<QSize>& kept = m_sizes[size_t(index)].size;
    if (!kept)
        kept = QTabBar::tabSizeHint(index);
    return *kept;
}

QSize CallTabBar::minimumTabSizeHint(int index) const {
    if (index < 0 || size_t(index) >= m_sizes.size())
        return QTabBar::minimumTabSizeHint(index);
    std::optional<QSize>& kept = m_sizes[size_t(index)].smallest;
    if (!kept)
        kept = QTabBar::minimumTabSizeHint(index);
    return *kept;
}

void CallTabBar::initStyleOption(QStyleOptionTab* option, int index) const {
    const QRect where = tabRect(index);
    // A tab without a valid rectangle takes the full description as well.
    if (!where.isValid() || rect().intersects(where)) {
        QTabBar::initStyleOption(option, index);
        return;
    }
    // Off the bar: what places the tab and its close button, no text to
    // shape; the rest of the description is the same for every such tab.
    if (!m_offBar) {
        m_offBar.emplace();
        m_offBar->initFrom(this);
        // Focus and hover belong to the moment the template is built and must not stick to every
        // later tab.
        m_offBar->state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        m_offBar->shape = shape();
        m_offBar->documentMode = documentMode();
        m_offBar->iconSize = iconSize();
        m_offBar->row = 0;
        m_offBar->position = QStyleOptionTab::Middle;
    }
    *option = *m_offBar;
    option->rect = where;
    const QWidget* left = tabButton(index, LeftSide);
    const QWidget* right = tabButton(index, RightSide);
    option->leftButtonSize = left ? left->size() : QSize();
    option->rightButtonSize = right ? right->size() : QSize();
}

void CallTabBar::tabInserted(int index) {
    // The entry goes in before the base class is told. With m_current at 2, a tab inserted at 1
    // moves it to 3.
    m_sizes.insert(m_sizes.begin() + index, Sizes{});
    if (m_current >= index)
        ++m_current;
    QTabBar::tabInserted(index);
}

void CallTabBar::tabRemoved(int index) {
    if (index >= 0 && size_t(index) < m_sizes.size())
        m_sizes.erase(m_sizes.begin() + index);
    if (m_current > index)
        --m_current;
    QTabBar::tabRemoved(index);
}

void CallTabBar::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
        // The entries are emptied, not removed: their number must go on matching the tabs.
        std::fill(m_sizes.begin(), m_sizes.end(), Sizes{});
        m_offBar.reset();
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

void CallTabBar::forget(int index) {
    if (index >= 0 && size_t(index) < m_sizes.size())
        m_sizes[size_t(index)] = Sizes{};
}

} // namespace tallux
