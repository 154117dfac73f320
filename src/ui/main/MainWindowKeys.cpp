// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's keyboard: the key table applied to the window and its
// pages.
#include "ui/main/MainWindow.h"

#include "sip/AnswerCall.h"
#include "sip/EngineState.h"
#include "ui/controls/ButtonKeys.h"
#include "ui/controls/IconButton.h"

#include <QApplication>
#include <QKeyEvent>

#include <pjsua-lib/pjsua.h>

namespace tallux {

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QWidget::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys of the main window and its pages only, once per key (not again
    // for each parent the event travels through).
    if (!widget || widget->window() != this || widget != QApplication::focusWidget())
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyRelease) {
        if (key->key() == Qt::Key_Alt && m_altAlone && !key->isAutoRepeat()) {
            m_altAlone = false;
            runKeyAction(altReleasedAlone(key->modifiers() & Qt::ControlModifier));
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    return handleKeyPress(key) || QWidget::eventFilter(watched, event);
}

bool MainWindow::handleKeyPress(QKeyEvent* event) {
    if (event->key() == Qt::Key_Alt) {
        m_altAlone = true;
        return false;
    }
    m_altAlone = false;
    // Return presses the Menu button as Space does; on the dial pad Return
    // keeps dialling (or ending the call shown) from whichever key has focus.
    if (m_menuButton->hasFocus() && pressFocusedButton(event, this))
        return true;
    KeyPress press;
    press.key = event->key();
    press.ctrl = event->modifiers() & Qt::ControlModifier;
    press.alt = event->modifiers() & Qt::AltModifier;
    press.shift = event->modifiers() & Qt::ShiftModifier;
    press.menuButtonFocused = m_menuButton->hasFocus();
    const KeyAction action = keyPressAction(press);
    if (action.kind == KeyAction::Kind::None)
        return false;
    runKeyAction(action);
    return true;
}

void MainWindow::runKeyAction(const KeyAction& action) {
    switch (action.kind) {
    case KeyAction::Kind::None:
        break;
    case KeyAction::Kind::AnswerRinging:
        answerRinging();
        break;
    case KeyAction::Kind::HangupAll:
        // Every call, by the stack; the window stays.
        if (engineStarted)
            pjsua_call_hangup_all();
        break;
    case KeyAction::Kind::FocusPage:
        focusCurrentTab();
        break;
    case KeyAction::Kind::NextTab:
        selectTab(-1);
        break;
    case KeyAction::Kind::PreviousTab:
        selectTab(-2);
        break;
    case KeyAction::Kind::FocusMenuButton:
        m_menuButton->setFocus(Qt::ShortcutFocusReason);
        break;
    case KeyAction::Kind::Command:
        runCommand(action.command);
        break;
    }
}

} // namespace tallux
