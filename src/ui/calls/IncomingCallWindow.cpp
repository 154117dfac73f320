// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/calls/IncomingCallWindow.h"

#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "sip/CallOperations.h"
#include "sip/CallUi.h"
#include "ui/calls/IncomingPlacement.h"
#include "ui/calls/TransferDialog.h"
#include "ui/controls/AccessibleRoles.h"
#include "ui/controls/ButtonKeys.h"
#include "ui/controls/Icons.h"
#include "ui/controls/SolidButton.h"
#include "ui/controls/Theme.h"
#include "ui/main/MainWindow.h"
#include "ui/shell/Desktop.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>

namespace tallux {

namespace {

// Puts up a window for a ringing call and passes the user's choice on. openIncomingCallWindow
// works out the position, lists the call and then calls present(), which decides from the settings
// whether the window shows now. Buttons and keys hand the call id to the call functions and leave
// the window standing; closeIncomingCallWindow takes it down. The call ids in incomingCalls and
// the windows in incomingWindows are changed together, and a move by the user is written to the
// shared settings.
constexpr int kNamePixels = 20;
constexpr int kHintPixels = 10;
constexpr int kTextWidth = 260;
constexpr int kTransferIconSize = 16;
const QColor kAnswerFace(76, 217, 100);
const QColor kDeclineFace(255, 59, 48);

QLabel* plainLabel(const QString& text, QWidget* parent) {
    // Callers' names and numbers are the peer's words: never markup.
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFixedWidth(kTextWidth);
    return label;
}

} // namespace

// The window has no parent, so no other widget deletes it; it lives until closeIncomingCallWindow
// disposes of it.
IncomingCallWindow::IncomingCallWindow(Desktop& desktop, int callId, const QString& name,
                                       const QString& number)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_desktop(desktop), m_callId(callId) {
    setObjectName(QStringLiteral("incomingCall"));
    setWindowTitle(translate(QStringLiteral("Incoming Call")));
    announceAsWindow(this);
    // A screen reader says who calls as the window appears.
    setAccessibleName(translate(QStringLiteral("Incoming Call")) + QStringLiteral(": ") +
                      (name.isEmpty() ? number : name));
    const SettingsStore& store = settingsStore();
    // The window flags are set before the first show, because changing them on a visible window
    // hides it.
    setWindowFlag(Qt::WindowStaysOnTopHint, store.bringToFrontOnIncoming || store.alwaysOnTop);
    if (!store.bringToFrontOnIncoming) {
        // Placed and shown without ever taking the keyboard focus.
        setWindowFlag(Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
    }
    buildControls(name, number);
    followDarkDialogColours(this);
    // The size is settled once the controls exist and hidden labels are left out of the hint.
    // openIncomingCallWindow reads size() before the window is shown, so this cannot wait for
    // show().
    setFixedSize(sizeHint());
}

void IncomingCallWindow::buildControls(const QString& name, const QString& number) {
    m_name = plainLabel(name, this);
    m_name->setObjectName(QStringLiteral("name"));
    QFont bold = m_name->font();
    bold.setPixelSize(kNamePixels);
    bold.setBold(true);
    m_name->setFont(bold);
    QLabel* numberLabel = plainLabel(number, this);
    numberLabel->setObjectName(QStringLiteral("number"));
    // Without a number the label is hidden, so the layout leaves no empty row for it.
    numberLabel->setVisible(!number.isEmpty());

    const auto colouredButton = [this](const QString& objectName, const QString& text,
                                       const QColor& face) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(objectName);
        button->setAccessibleName(text);
        button->setAutoDefault(false);
        setSolidFace(button, face, Qt::white);
        return button;
    };
    QPushButton* answer =
        colouredButton(QStringLiteral("answer"), translate(QStringLiteral("Answer")), kAnswerFace);
    QPushButton* decline = colouredButton(QStringLiteral("decline"),
                                          translate(QStringLiteral("Decline")), kDeclineFace);
    auto* transfer = new QPushButton(translate(QStringLiteral("Transfer")), this);
    transfer->setObjectName(QStringLiteral("transfer"));
    transfer->setAccessibleName(transfer->text());
    transfer->setIcon(programIcon(kIconTransfer));
    transfer->setIconSize(QSize(kTransferIconSize, kTransferIconSize));
    transfer->setAutoDefault(false);

    m_hint = new QLabel(translate(QStringLiteral("close window to ignore call")), this);
    m_hint->setObjectName(QStringLiteral("hint"));
    QFont small = m_hint->font();
    small.setPixelSize(kHintPixels);
    m_hint->setFont(small);
    m_hint->setEnabled(false);
    // The hint would be untrue with noIgnoreCall, since closeEvent then declines.
    m_hint->setVisible(!settingsStore().noIgnoreCall);

    connect(answer, &QPushButton::clicked, this, [this] { answerCall(m_callId, 0); });
    connect(decline, &QPushButton::clicked, this, [this] { declineIncomingCall(m_callId); });
    // The dialog carries this call's id, which closeForwardDialog compares to close the forward of
    // this call and no other.
    connect(transfer, &QPushButton::clicked, this,
            [this] { openTransferDialog(m_desktop, TransferMode::Forward, m_callId); });

    auto* choice = new QHBoxLayout;
    choice->addWidget(answer, 1);
    choice->addWidget(decline, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_hint, 1);
    bottom->addWidget(transfer);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_name);
    layout->addWidget(numberLabel);
    layout->addSpacing(4);
    layout->addLayout(choice);
    layout->addLayout(bottom);
}

void IncomingCallWindow::present() {
    const SettingsStore& store = settingsStore();
    const MainWindow* main = m_desktop.window;
    // A missing main window counts as one that is not visible.
    const bool mainVisible = main && main->isVisible();
    if (store.bringToFrontOnIncoming) {
        // The main window is raised first, so that this window, raised after it, ends up in front.
        if (mainVisible)
            m_desktop.raiseWindow();
        show();
        raise();
        activateWindow();
    } else if (mainVisible) {
        show();
    } else {
        // The window stays listed but hidden, and no alert is sent for it. showIncomingCallWindows
        // can still bring it up later.
        return; // with the main window in the tray, the tray's notification tells
    }
    // Spoken at once by a screen reader, whichever window has the focus.
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

// Asks the call UI to let the window go instead of hiding it here, so that the lists in Desktop do
// not keep a window the user has dismissed.
void IncomingCallWindow::ignore() {
    callUi().closeIncomingWindow(m_callId);
}

void IncomingCallWindow::closeEvent(QCloseEvent* event) {
    // The window goes when the call's window list lets it go.
    event->ignore();
    // Qt would hide the window if the event were accepted. Refusing it leaves both outcomes to the
    // call code, which gets the call id either way.
    if (settingsStore().noIgnoreCall)
        declineIncomingCall(m_callId);
    else
        ignore();
}

void IncomingCallWindow::keyPressEvent(QKeyEvent* event) {
    // A focused button gets the key first; when it takes it, Escape and F2 are not looked at.
    if (pressFocusedButton(event, this))
        return;
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        ignore();
        return;
    }
    // F2 answers here too, as in the main window.
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        answerCall(m_callId, 0);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Remembers where the user puts the window. The move() in openIncomingCallWindow comes before the
// window is visible and is skipped here, so a random or cascaded place does not replace the saved
// one.
void IncomingCallWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (!isVisible() || windowState() != Qt::WindowNoState)
        return;
    SettingsStore& store = settingsStore();
    // An unchanged place schedules no save.
    if (store.ringinX == x() && store.ringinY == y())
        return;
    // The frame's corner is stored, the same measure that move() takes when the place is used
    // again. The new values count at once, even when there is no main window to schedule the save.
    store.ringinX = x();
    store.ringinY = y();
    if (m_desktop.window)
        m_desktop.window->scheduleSettingsSave();
}

IncomingCallWindow* openIncomingCallWindow(Desktop& desktop, int callId, const QString& name,
                                           const QString& number) {
    // A second request for a listed call returns the window it has, with its name and number as
    // they were.
    if (desktop.incomingCalls.contains(callId))
        return desktop.incomingWindows.value(callId);
    auto* window = new IncomingCallWindow(desktop, callId, name, number);
    const SettingsStore& store = settingsStore();
    IncomingPlacementInput in;
    in.size = window->size();
    in.randomPosition = store.randomAnswerBox;
    in.multiMonitor = store.multiMonitor;
    // The primary monitor goes in first, because incomingWindowPosition takes the front area as
    // the primary one. The loop below skips it so that it is not listed twice.
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        in.workAreas.push_back(primary->availableGeometry());
        in.virtualArea = primary->availableVirtualGeometry();
    }
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            in.workAreas.push_back(screen->availableGeometry());
    // Walks from the newest call back to the first that has a window. With calls 3 and 5 listed,
    // the window of 5 sets the cascade. The new call is not listed yet, so it cannot find itself.
    for (auto it = desktop.incomingCalls.crbegin(); it != desktop.incomingCalls.crend(); ++it) {
        if (const IncomingCallWindow* last = desktop.incomingWindows.value(*it)) {
            in.lastOpen = last->pos();
            break;
        }
    }
    in.saved = QPoint(store.ringinX, store.ringinY);
    in.random = [] {
        // bounded() leaves out its upper limit, so the added one makes kRandomRange itself
        // possible.
        return int(QRandomGenerator::global()->bounded(kRandomRange + 1));
    };
    // Moved before it is shown, so it appears in its place without a jump.
    window->move(incomingWindowPosition(in));
    desktop.incomingCalls << callId;
    desktop.incomingWindows.insert(callId, window);
    window->present();
    return window;
}

// Both entries go before the window does, so a second call for the same id finds nothing and
// returns false.
bool closeIncomingCallWindow(Desktop& desktop, int callId) {
    if (!desktop.incomingCalls.removeOne(callId))
        return false;
    if (IncomingCallWindow* window = desktop.incomingWindows.take(callId)) {
        window->hide();
        // Deletion waits for the event loop, because one of the window's own handlers, such as
        // closeEvent, may still be running.
        window->deleteLater();
    }
    return true;
}

// Uses plain show() and not present(), so nothing is raised, activated or announced again.
void showIncomingCallWindows(Desktop& desktop) {
    for (int callId : std::as_const(desktop.incomingCalls))
        if (IncomingCallWindow* window = desktop.incomingWindows.value(callId))
            window->show();
}

} // namespace tallux
