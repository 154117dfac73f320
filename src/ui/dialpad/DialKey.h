// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A key of the dial pad: the platform's button face (normal, hot under the
// mouse, pressed) with its caption centred on one line, digits in the text
// colour and the other keys in grey, and a focus rectangle 3 pixels inside
// the edge. Window thread only.
#include <QAbstractButton>

namespace tallux {

class DialKey : public QAbstractButton {
    Q_OBJECT
public:
    // `grey` for the keys that are no digits ("+", "R", "<", "C").
    DialKey(const QString& caption, bool grey, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    static QColor captionColor(const QPalette& palette, bool grey);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_grey;
};

} // namespace tallux
