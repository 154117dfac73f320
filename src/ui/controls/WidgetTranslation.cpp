// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/controls/WidgetTranslation.h"

#include "app/LocaleName.h"
#include "app/Translate.h"
#include "ui/controls/QtTranslation.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace tallux {

namespace {

// Setters run only when the text changes: a line edit loses its cursor and
// undo history, a label its selection, on every setText.
template <typename Setter> void replaceText(const QString& text, Setter&& set) {
    if (text.isEmpty())
        return;
    const QString translated = translate(text);
    if (translated != text)
        set(translated);
}

void translateControl(QWidget* control) {
    if (auto* label = qobject_cast<QLabel*>(control)) {
        replaceText(label->text(), [label](const QString& t) { label->setText(t); });
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        replaceText(button->text(), [button](const QString& t) { button->setText(t); });
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        replaceText(group->title(), [group](const QString& t) { group->setTitle(t); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(control); edit && edit->isReadOnly()) {
        // Only a read-only field gets here; the text of an editable one is the user's own input.
        replaceText(edit->text(), [edit](const QString& t) { edit->setText(t); });
    }
}

// True when no window lies between the control and the given window.
bool belongsTo(const QWidget* control, const QWidget* window) {
    // Walks up from the control itself, so a child dialog is turned down as well as what it
    // contains. A label in a group box of the window passes: neither the label nor the box is a
    // window.
    for (const QWidget* w = control; w && w != window; w = w->parentWidget()) {
        if (w->isWindow())
            return false;
    }
    return true;
}

} // namespace

void loadInterfaceTranslation() {
    // The pack comes first: both the direction and the locale name below are read from it.
    loadEmbeddedLanguagePack();
    applyLanguagePackDirection();
    loadQtTranslation(localeNameOfLocaleId(languagePackLocaleId()));
}

void freeInterfaceTranslation() {
    freeLanguagePack();
    // Set again after the pack is gone, so the direction no longer follows the freed pack.
    applyLanguagePackDirection();
    freeQtTranslation();
}

void applyLanguagePackDirection() {
    QGuiApplication::setLayoutDirection(languagePackRightToLeft() ? Qt::RightToLeft
                                                                  : Qt::LeftToRight);
}

void translateWindow(QWidget* window) {
    if (!window)
        return;
    replaceText(window->windowTitle(), [window](const QString& t) { window->setWindowTitle(t); });
    // The search goes through all levels, including dialogs parented to this window, which is why
    // each control is checked with belongsTo.
    const QList<QWidget*> controls = window->findChildren<QWidget*>();
    for (QWidget* control : controls) {
        // A dialog parented to this window translates itself when it opens.
        if (belongsTo(control, window))
            translateControl(control);
    }
}

void translateMenu(QMenu* menu) {
    if (!menu)
        return;
    // A submenu's title is the text of its action in this menu, so it is translated here; the
    // items inside need a call of their own.
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        const QString text = action->text();
        // Only the part before the TAB is looked up: "Copy", TAB, "Ctrl+C" is looked up as "Copy",
        // and the rest, TAB included, is put back behind the translation.
        const qsizetype tab = text.indexOf(u'\t');
        const QString head = tab < 0 ? text : text.first(tab);
        // Skips items without a text, as separators usually are, and those that start with the
        // TAB.
        if (head.isEmpty())
            continue;
        const QString translated = translate(head) + (tab < 0 ? QString() : text.sliced(tab));
        if (translated != text)
            action->setText(translated);
    }
}

} // namespace tallux
