// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/controls/AccessibleRoles.h"

#include "ui/controls/FocusFrame.h"

#include <QAbstractSpinBox>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace tallux {

namespace {

// Tells assistive technology what a widget is and what it is called. A role is stored as a
// property on the widget, and roleFactory reads it when Qt asks for the widget's accessible
// interface. Qt keeps an interface once made, so the role has to be set before the first such
// request. Names for fields come from hidden labels tied to them as buddies. A LinkLabel is
// followed through activate() both from the keyboard and from a screen reader.
constexpr const char* kRoleProperty = "talluxAccessibleRole";

class LinkAccessible : public QAccessibleWidget {
public:
    explicit LinkAccessible(LinkLabel* link) : QAccessibleWidget(link, QAccessible::Link) {}

    // The label's own text is markup, so the name is taken from the plain text kept as the
    // accessible name.
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name)
            return widget()->accessibleName();
        return QAccessibleWidget::text(kind);
    }
    // The press action offered here is the one doAction turns into activate(); the two must stay
    // in step.
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction())
            static_cast<LinkLabel*>(widget())->activate();
        else
            QAccessibleWidget::doAction(action);
    }
};

// Answers only for the marked widget's own class, so that Qt's answer for
// its base classes never comes first.
QAccessibleInterface* roleFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType() ||
        className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    // An unmarked widget gets null, which leaves it to Qt's other factories.
    const QVariant role = object->property(kRoleProperty);
    if (!role.isValid())
        return nullptr;
    // A widget marked as a link that is not a LinkLabel has no activate(), so it gets the general
    // interface below.
    if (role.toInt() == QAccessible::Link)
        if (auto* link = qobject_cast<LinkLabel*>(object))
            return new LinkAccessible(link);
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Role(role.toInt()));
}

void installFactory() {
    // The static is initialised once, so the factory is registered a single time however often
    // this is called.
    static const bool installed = (QAccessible::installFactory(roleFactory), true);
    Q_UNUSED(installed);
}

} // namespace

void announceAsWindow(QWidget* window) {
    announceAs(window, QAccessible::Window);
}

void announceAs(QWidget* widget, QAccessible::Role role) {
    installFactory();
    widget->setProperty(kRoleProperty, int(role));
}

namespace {

// Looks only among the field's siblings, which is where relateLabel puts its label.
bool hasLabel(const QWidget* field) {
    const QWidget* parent = field->parentWidget();
    if (!parent)
        return false;
    for (const QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->buddy() == field)
            return true;
    return false;
}

} // namespace

void relateLabelsToNamedFields(QWidget* form) {
    for (QWidget* field : form->findChildren<QWidget*>()) {
        const bool isField = qobject_cast<QLineEdit*>(field) || qobject_cast<QComboBox*>(field) ||
                             qobject_cast<QAbstractSpinBox*>(field);
        // An editable list's own text field belongs to the list.
        if (!isField || qobject_cast<QComboBox*>(field->parentWidget()) ||
            qobject_cast<QAbstractSpinBox*>(field->parentWidget()))
            continue;
        // A field that has its label is passed over, so running this twice on a form adds no
        // second one.
        if (!field->accessibleName().isEmpty() && !hasLabel(field))
            relateLabel(field, field->accessibleName());
        labelEditableText(field);
    }
}

void labelEditableText(QWidget* field) {
    auto* box = qobject_cast<QComboBox*>(field);
    if (!box || !box->lineEdit() || box->accessibleName().isEmpty())
        return;
    // The text typed is the field's value; its name stays the list's.
    if (!hasLabel(box->lineEdit()))
        relateLabel(box->lineEdit(), box->accessibleName());
}

void relateLabel(QWidget* field, const QString& text) {
    // A sibling: that is where a field's labels are looked for.
    auto* label = new QLabel(text, field->parentWidget());
    // Named after its field: "number" gets "number label".
    label->setObjectName(field->objectName() + QStringLiteral(" label"));
    label->setBuddy(field);
    // Hidden, it takes no room in the form, and the buddy tie remains.
    label->hide();
    if (field->accessibleName().isEmpty())
        field->setAccessibleName(text);
}

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    installFactory();
    setProperty(kRoleProperty, int(QAccessible::Link));
    setTextFormat(Qt::RichText);
    // Escaped, so that a "<" in the text is shown and not read as a tag.
    setText(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()));
    // The label itself is the Tab stop; the mouse still follows the link.
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text);
}

void LinkLabel::activate() {
    // The same target as the href in the text, so a slot gets one value from mouse and keyboard
    // alike.
    emit linkActivated(QStringLiteral("#"));
}

void LinkLabel::paintEvent(QPaintEvent* event) {
    // The text is drawn first, so the focus frame lies on top.
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    drawFocusFrame(painter, *this, 0);
}

void LinkLabel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        activate();
        event->accept();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

} // namespace tallux
