// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/dialpad/LevelSlider.h"

#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>

namespace tallux {

namespace {
// Paints a horizontal slider in three layers: a grey channel, the meter's bar over it, and the
// style's own handle on top. setMeter() keeps the meter's end and asks for a repaint only when it
// changed, and paintEvent() reads it. The meter is independent of the slider's value, which places
// only the handle.
constexpr int kMaximum = 100;
constexpr int kChannelInsetX = 6;
constexpr int kChannelInsetY = 3;
constexpr int kChannelHeight = 2 * kChannelInsetY + 1;
const QColor kChannel(170, 170, 170);
const QColor kMeterAtEnd(Qt::red);
} // namespace

LevelSlider::LevelSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setRange(0, kMaximum);
    setPageStep(10);
    setFocusPolicy(Qt::StrongFocus);
}

void LevelSlider::setMeter(int end) {
    end = std::clamp(end, 0, kMaximum);
    if (end == m_meter)
        return;
    m_meter = end;
    update();
}

QColor LevelSlider::meterColor(const QPalette& palette, int end) {
    return end >= kMaximum ? kMeterAtEnd : palette.color(QPalette::Highlight);
}

void LevelSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect channel(kChannelInsetX, height() / 2 - kChannelInsetY, width() - 2 * kChannelInsetX,
                        kChannelHeight);
    painter.fillRect(channel, kChannel);
    if (m_meter > 0) {
        QRect meter = channel;
        // Multiplying before the integer division keeps the precision: a channel 200 pixels wide
        // with the meter at 45 gives 90.
        meter.setWidth(channel.width() * m_meter / kMaximum);
        painter.fillRect(meter, meterColor(palette(), m_meter));
    }
    QStyleOptionSlider handle;
    initStyleOption(&handle);
    // Asking for the handle alone keeps the style from drawing its groove over the meter.
    handle.subControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &handle, &painter, this);
}

} // namespace tallux
