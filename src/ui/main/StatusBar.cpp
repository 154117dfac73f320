// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/main/StatusBar.h"

#include "app/Translate.h"
#include "ui/controls/AccessibleRoles.h"
#include "ui/controls/Icons.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace tallux {

namespace {

// Lays out the status line as an icon, a stretching text, a message sign and a framed pane, and
// keeps the last two hidden until they have something to show. The setters write straight into the
// child widgets, and the text getters read back from them, so there is no second copy of the
// texts. Left clicks go to an optional callback and context menu requests leave as a signal.
constexpr int kIconSize = 16;

// Paints its icon at the screen's scale each time, so it stays sharp.
class IconView : public QWidget {
public:
    using QWidget::QWidget;
    void setIcon(const QIcon& icon) {
        m_icon = icon;
        // Only schedules a repaint; the icon is drawn later in paintEvent.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_icon.paint(&painter, rect());
    }

private:
    QIcon m_icon;
};

} // namespace

StatusBar::StatusBar(QWidget* parent)
    : QWidget(parent), m_iconView(new IconView(this)), m_text(new QLabel(this)),
      m_messages(new QLabel(this)), m_pane(new QLabel(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 1, 4, 1);
    layout->setSpacing(4);
    m_iconView->setFixedSize(kIconSize, kIconSize);
    // Screen readers hear the state change with the line's text.
    announceAs(this, QAccessible::StatusBar);
    setAccessibleName(translate(QStringLiteral("Status")));
    m_text->setObjectName(QStringLiteral("status"));
    m_text->setTextFormat(Qt::PlainText);
    // A label otherwise asks for the width of its whole text; this minimum lets a long status be
    // cut off instead of holding the window wide.
    m_text->setMinimumWidth(1);
    m_pane->setObjectName(QStringLiteral("pane1"));
    m_pane->setTextFormat(Qt::PlainText);
    m_pane->setFrameShape(QFrame::StyledPanel);
    m_pane->setFrameShadow(QFrame::Sunken);
    m_pane->hide();
    m_messages->setObjectName(QStringLiteral("messages"));
    m_messages->setTextFormat(Qt::PlainText);
    m_messages->hide();
    layout->addWidget(m_iconView);
    // The stretch of 1 gives the spare width to the status text, and the other widgets keep their
    // own size.
    layout->addWidget(m_text, 1);
    layout->addWidget(m_messages);
    layout->addWidget(m_pane);
    setMinimumHeight(18);
}

// An empty action switches the click off: the tip is then ignored and the cursor goes back to the
// arrow.
void StatusBar::setClickAction(std::function<void()> action, const QString& tip) {
    m_clicked = std::move(action);
    m_text->setToolTip(m_clicked ? tip : QString());
    m_text->setCursor(m_clicked ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// The event position and the children's geometry are both in the bar's coordinates, so they
// compare directly. Clicks on the message sign or the second pane are left out; the icon and the
// text count as the status.
void StatusBar::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && m_clicked &&
        !m_pane->geometry().contains(event->position().toPoint()) &&
        !m_messages->geometry().contains(event->position().toPoint()))
        m_clicked();
}

void StatusBar::setStatus(const QString& text, int icon) {
    m_text->setText(text);
    m_text->setToolTip(text);
    m_iconView->setAccessibleName(text);
    m_icon = icon;
    // The cast holds because the constructor creates m_iconView as an IconView, a type known only
    // in this source file, which is why the member is a plain QWidget.
    static_cast<IconView*>(m_iconView)->setIcon(programIcon(icon));
}

QString StatusBar::statusText() const {
    return m_text->text();
}

void StatusBar::setSecondPane(const QString& text) {
    m_pane->setText(text);
    // A hidden widget takes no room in the layout, so an empty text gives its width back to the
    // status.
    m_pane->setVisible(!text.isEmpty());
}

void StatusBar::setMessages(bool waiting, int newCount, const QString& tip) {
    // The envelope, as the dial pad's mark.
    QString text = QStringLiteral("\u2709");
    // With 3 new messages the text is the envelope, a space and 3; with 0 it is the envelope
    // alone.
    if (newCount > 0)
        text += u' ' + QString::number(newCount);
    // The text is cleared as well as hidden, so messagesText() is empty when no messages wait.
    m_messages->setText(waiting ? text : QString());
    m_messages->setToolTip(tip);
    m_messages->setAccessibleName(tip);
    m_messages->setVisible(waiting);
}

QString StatusBar::messagesText() const {
    return m_messages->text();
}

QString StatusBar::secondPaneText() const {
    return m_pane->text();
}

void StatusBar::paintEvent(QPaintEvent*) {
    // A line sets the bar apart from the page above it.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
}

void StatusBar::contextMenuEvent(QContextMenuEvent* event) {
    // The position is sent in screen coordinates, ready for opening a menu there.
    emit menuRequested(event->globalPos());
}

} // namespace tallux
