// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The small window of one ringing incoming call: who calls (the name in
// bold, the number below), Answer, Decline, Transfer (forward) and the hint
// that closing it ignores the call (with `noIgnoreCall`, closing declines).
// Unless `bringToFrontOnIncoming` is set it never takes the keyboard focus:
// a person typing elsewhere must not answer or decline by accident. Its
// place when moved is kept as `ringinX`/`ringinY`. Window thread only.
#include <QWidget>

class QLabel;
class QPushButton;

namespace tallux {

struct Desktop;

class IncomingCallWindow : public QWidget {
    Q_OBJECT
public:
    IncomingCallWindow(Desktop& desktop, int callId, const QString& name, const QString& number);

    int callId() const { return m_callId; }
    // Shows the window as the settings ask: in front and active with
    // `bringToFrontOnIncoming`, else without taking the focus and only while
    // the main window is on screen (the tray's notification tells otherwise).
    void present();

    QLabel* nameLabel() const { return m_name; }
    QLabel* hintLabel() const { return m_hint; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void buildControls(const QString& name, const QString& number);
    // Without declining: the call rings on (ignored).
    void ignore();

    Desktop& m_desktop;
    int m_callId;
    QLabel* m_name = nullptr;
    QLabel* m_hint = nullptr;
};

// Opens the window of a ringing call, placed by the settings (a cascade
// below the last one open), and lists it.
IncomingCallWindow* openIncomingCallWindow(Desktop& desktop, int callId, const QString& name,
                                           const QString& number);
// Takes the call's window off the list and destroys it; false when it had none.
bool closeIncomingCallWindow(Desktop& desktop, int callId);
// The tray's click brought the main window back: every incoming window shows.
void showIncomingCallWindows(Desktop& desktop);

} // namespace tallux
