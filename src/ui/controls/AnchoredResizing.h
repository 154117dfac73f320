// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Proportional resizing: each anchored control moves and grows by a share of
// the window's growth since it was built (percentages 0-100, each product
// cut to whole pixels), and the window never gets smaller than it was built.
// Window thread only.
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

namespace tallux {

struct Anchor {
    int moveX = 0;
    int moveY = 0;
    int sizeX = 0;
    int sizeY = 0;
};

// Where a control whose rectangle was `initial` goes when the window grew by
// `growth` (negative growth shrinks).
QRect anchoredRect(const QRect& initial, QSize growth, const Anchor& anchor);

class AnchoredResizing : public QObject {
public:
    // Follows `window`'s resizes from now on; its present size is the one
    // it was built with and its minimum.
    explicit AnchoredResizing(QWidget* window);

    // Remembers the control with its present rectangle.
    void anchor(QWidget* control, const Anchor& anchor);
    // The size the growth is measured from (the window may have been
    // resized before the controls were anchored).
    QSize initialSize() const { return m_initialSize; }
    // Places every anchored control for the window's present size.
    void apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> control;
        Anchor anchor;
        QRect initial;
    };
    QWidget* m_window;
    QSize m_initialSize;
    std::vector<Entry> m_entries;
};

} // namespace tallux
