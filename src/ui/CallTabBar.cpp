#include "ui/CallTabBar.h"

#include <QEvent>
#include <QStyleOptionTab>

#include <algorithm>

namespace tallux {

CallTabBar::CallTabBar(QWidget* parent) : QTabBar(parent) {
    // The current tab may be drawn larger by a style.
    connect(this, &QTabBar::currentChanged, this, [this](int index) {
        forget(m_current);
        forget(index);
        m_current = index;
    });
}

void CallTabBar::setText(int index, const QString& text) {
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
    if (!where.isValid() || rect().intersects(where)) {
        QTabBar::initStyleOption(option, index);
        return;
    }
    // Off the bar: what places the tab and its close button, no text to shape.
    option->initFrom(this);
    option->state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    option->rect = where;
    option->shape = shape();
    option->documentMode = documentMode();
    option->iconSize = iconSize();
    option->text.clear();
    option->icon = QIcon();
    const QWidget* left = tabButton(index, LeftSide);
    const QWidget* right = tabButton(index, RightSide);
    option->leftButtonSize = left ? left->size() : QSize();
    option->rightButtonSize = right ? right->size() : QSize();
    option->row = 0;
    option->position = QStyleOptionTab::Middle;
}

void CallTabBar::tabInserted(int index) {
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
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        std::fill(m_sizes.begin(), m_sizes.end(), Sizes{});
    QTabBar::changeEvent(event);
}

void CallTabBar::forget(int index) {
    if (index >= 0 && size_t(index) < m_sizes.size())
        m_sizes[size_t(index)] = Sizes{};
}

} // namespace tallux
