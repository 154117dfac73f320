// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A level slider (0-100) with a live meter: a grey channel over which the
// meter's range shows in the highlight colour, red once it reaches the end;
// the handle on top. Window thread only.
#include <QSlider>

namespace tallux {

class LevelSlider : public QSlider {
    Q_OBJECT
public:
    explicit LevelSlider(QWidget* parent = nullptr);

    // The meter covers 0 .. `end` of the range (cut to it); 0 clears it.
    void setMeter(int end);
    int meter() const { return m_meter; }

    // The meter's colour: the highlight, red when it reaches the range's end.
    static QColor meterColor(const QPalette& palette, int end);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_meter = 0;
};

} // namespace tallux
