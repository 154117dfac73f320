// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A window as a screen reader meets it: its accessible tree walked through
// QAccessible (offscreen, in-process), the interactive controls counted with
// those that have no name and the form fields no label is related to, and
// the stops of its Tab cycle.
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <set>

namespace tallux::testing {

struct AccessibleFigures {
    int controls = 0;
    QStringList unnamed;    // "role objectName (class)"
    QStringList unlabelled; // form fields without a label relation
    QAccessible::Role role = QAccessible::NoRole;
};

inline bool isInteractive(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::PageTab:
    case QAccessible::PageTabList:
    case QAccessible::Link:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

inline bool isFormField(QAccessible::Role role) {
    return role == QAccessible::EditableText || role == QAccessible::ComboBox ||
           role == QAccessible::SpinBox;
}

inline QString describe(QAccessibleInterface* iface) {
    QObject* object = iface->object();
    QString text = QStringLiteral("role %1").arg(int(iface->role()));
    if (object)
        text += u' ' + object->objectName() + QStringLiteral(" (") +
                QString::fromLatin1(object->metaObject()->className()) + u')';
    return text;
}

inline void walkAccessible(QAccessibleInterface* iface, AccessibleFigures& figures, int depth = 0) {
    if (!iface || !iface->isValid() || depth > 40)
        return;
    if (iface->state().invisible)
        return;
    const QAccessible::Role role = iface->role();
    if (depth > 0 && isInteractive(role)) {
        ++figures.controls;
        if (iface->text(QAccessible::Name).trimmed().isEmpty())
            figures.unnamed << describe(iface);
        if (isFormField(role) && iface->relations(QAccessible::Label).isEmpty())
            figures.unlabelled << describe(iface);
    }
    // A list's rows and cells are its data, not controls of the window.
    if (role == QAccessible::List || role == QAccessible::Tree || role == QAccessible::Table)
        return;
    for (int i = 0; i < iface->childCount(); ++i)
        walkAccessible(iface->child(i), figures, depth + 1);
}

inline AccessibleFigures auditWindow(QWidget* window) {
    AccessibleFigures figures;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(window);
    if (!iface)
        return figures;
    figures.role = iface->role();
    walkAccessible(iface, figures);
    return figures;
}

// The widgets Tab reaches from the window's focus, in order, once round.
inline QList<QWidget*> tabCycle(QWidget* window, int most = 200) {
    QList<QWidget*> stops;
    window->activateWindow();
    QApplication::setActiveWindow(window);
    (void)QTest::qWaitForWindowActive(window, 2000);
    QWidget* start = QApplication::focusWidget();
    if (!start || start->window() != window) {
        for (QWidget* next = window->nextInFocusChain(); next && next != window;
             next = next->nextInFocusChain()) {
            if ((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled()) {
                next->setFocus(Qt::TabFocusReason);
                break;
            }
        }
        start = QApplication::focusWidget();
    }
    if (!start)
        return stops;
    stops << start;
    for (int i = 0; i < most; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (!now || now == start || stops.contains(now))
            break;
        stops << now;
    }
    return stops;
}

} // namespace tallux::testing
