// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/dialpad/VoicemailButton.h"

#include "app/Translate.h"
#include "ui/controls/FocusFrame.h"
#include "ui/controls/Icons.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolButton>

#include <algorithm>

namespace tallux {

namespace {

// Draws a voicemail button whose look follows from a number and a message summary. setVoicemail()
// stores both, rebuilds the tooltip, hides the button when the number is empty and asks for a
// repaint. paintEvent() then works out icon and badge through lit() and badgeText(), painting from
// back to front: face, icon, badge, focus frame.
constexpr int kIconExtent = 22;
constexpr int kFocusInset = 2;
constexpr int kMostCounted = 99;
const QColor kBadgeFace(229, 57, 53);

} // namespace

VoicemailButton::VoicemailButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Makes Qt repaint the button as the mouse enters or leaves, which the underMouse() test in
    // paintEvent() relies on.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(translate(QStringLiteral("Voicemail")));
}

void VoicemailButton::setVoicemail(const QString& number, const MessageSummary& summary) {
    m_number = number;
    m_summary = summary;
    QString tip = translate(QStringLiteral("Voicemail")) + QStringLiteral(" (") + number + u')';
    // The counts go on a second line, which is left out when there is no text for them.
    if (const QString counts = messageSummaryText(summary); !counts.isEmpty())
        tip += u'\n' + counts;
    setToolTip(tip);
    setAccessibleDescription(tip);
    setVisible(!number.isEmpty());
    update();
}

QString VoicemailButton::badgeText() const {
    const int count = newVoiceMessages(m_summary);
    // Messages can wait without a new voice message among them; the icon is then lit but carries
    // no badge.
    if (!lit() || count <= 0)
        return {};
    // 99 still shows as "99"; 100 is the first to show as "99+".
    return count > kMostCounted ? QStringLiteral("%1+").arg(kMostCounted) : QString::number(count);
}

QSize VoicemailButton::sizeHint() const {
    return {kIconExtent + 10, kIconExtent + 10};
}

void VoicemailButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Flat until the mouse is over it or it is pressed.
    if (underMouse() || isDown()) {
        QStyleOptionToolButton face;
        face.initFrom(this);
        face.state |=
            QStyle::State_AutoRaise | (isDown() ? QStyle::State_Sunken : QStyle::State_Raised);
        style()->drawPrimitive(QStyle::PE_PanelButtonTool, &face, &painter, this);
    }
    // Leaves at least two pixels on each side: the 32-pixel size hint gives the full 22, a button
    // 20 pixels wide gives 16.
    const int extent = std::min({kIconExtent, width() - 4, height() - 4});
    const QRect iconBox(QPoint((width() - extent) / 2, (height() - extent) / 2),
                        QSize(extent, extent));
    programIcon(lit() ? kIconVoicemailWaiting : kIconVoicemail).paint(&painter, iconBox);

    if (const QString badge = badgeText(); !badge.isEmpty()) {
        QFont small = font();
        // Scales the badge with the icon, but not below 8 pixels: an extent of 22 gives 9, while
        // 16 would give 6 and is raised to 8.
        small.setPixelSize(std::max(8, extent * 9 / 22));
        small.setBold(true);
        painter.setFont(small);
        const QFontMetrics metrics(small);
        const int side = metrics.height();
        // Never narrower than high, so a short text gets a circle and a longer one a pill. With a
        // side of 12, a text 18 pixels wide makes the badge 24 wide.
        const int wide = std::max(side, metrics.horizontalAdvance(badge) + side / 2);
        const QRect box(width() - wide - 1, 1, wide, side);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kBadgeFace);
        painter.drawRoundedRect(box, side / 2.0, side / 2.0);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, badge);
    }
    drawFocusFrame(painter, *this, kFocusInset);
}

} // namespace tallux
