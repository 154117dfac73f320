// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/main/ProductLogo.h"

#include "app/SettingsStore.h"
#include "ui/controls/Icons.h"

#include <QMouseEvent>
#include <QPainter>

namespace tallux {

namespace {
// Draws the program's icon and name side by side as one centred group and turns right clicks into
// one of two callbacks. The size hint and the painting use the same constants and font, so they
// must change together.
constexpr int kIconSize = 24;
constexpr int kGap = 6;
} // namespace

ProductLogo::ProductLogo(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QString::fromLatin1(kBrandName));
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(16);
    setFont(bold);
}

QSize ProductLogo::sizeHint() const {
    const QFontMetrics metrics(font());
    return {kIconSize + kGap + metrics.horizontalAdvance(QString::fromLatin1(kBrandName)),
            std::max(kIconSize, metrics.height())};
}

void ProductLogo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSize wanted = sizeHint();
    // Centres icon and name together: in a width of 200 with a hint of 120, the icon starts at 40
    // and the name at 40 + 24 + 6 = 70.
    const int left = (width() - wanted.width()) / 2;
    const int top = (height() - kIconSize) / 2;
    programIcon(kIconProgram).paint(&painter, QRect(left, top, kIconSize, kIconSize));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(left + kIconSize + kGap, 0, width(), height()),
                     Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(kBrandName));
}

void ProductLogo::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // buttons() includes the button just pressed, so the right one is masked out to leave those
    // held with it.
    const bool otherButton = event->buttons() & ~Qt::RightButton;
    const bool modifier = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                Qt::AltModifier | Qt::MetaModifier);
    const std::function<void()>& action = otherButton || modifier ? onWebsite : onMenu;
    // Either callback may be unset, and the click then does nothing.
    if (action)
        action();
}

} // namespace tallux
