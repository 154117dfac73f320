// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What screen readers are told a control is where Qt's own guess is wrong:
// the program's top-level windows are windows (AT-SPI "frame"), not plain
// widgets, and its links are links that Return or a screen reader's press
// activates. A factory for QAccessible answers for the widgets marked here;
// it is installed with the first mark. Window thread only.
#include <QAccessible>
#include <QLabel>

class QWidget;

namespace tallux {

// Announced as a window (the main, call and incoming-call windows).
void announceAsWindow(QWidget* window);
// Announced with this role (the status bar).
void announceAs(QWidget* widget, QAccessible::Role role);

// A field whose label on screen is no label (a column title, a check box, a
// placeholder) is labelled for screen readers by an invisible label with
// this text; the field takes it as its name too, unless it has one.
void relateLabel(QWidget* field, const QString& text);
// The same for each field below `form` that has a name but no label of its
// own (the name says what the field is; the label repeats it).
void relateLabelsToNamedFields(QWidget* form);
// An editable list's text field, labelled with the list's name.
void labelEditableText(QWidget* field);

// A link in a dialog: underlined text in the link colour, reached by Tab,
// activated by a click, Return, Space or a screen reader's press, each of
// which emits linkActivated; announced with the role link.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString& text, QWidget* parent = nullptr);

    void activate();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tallux
