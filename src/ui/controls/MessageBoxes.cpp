#include "ui/controls/MessageBoxes.h"

#include "app/SettingsStore.h"

#include <memory>

namespace tallux {

QMessageBox* createMessageBox(QMessageBox::Icon icon, const QString& text,
                              QMessageBox::StandardButtons buttons, QWidget* parent) {
    auto* box = new QMessageBox(icon, QString::fromLatin1(kBrandName), QString(), buttons, parent);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    return box;
}

QMessageBox::StandardButton askMessageBox(QMessageBox::Icon icon, const QString& text,
                                          QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton,
                                          QWidget* parent) {
    std::unique_ptr<QMessageBox> box(createMessageBox(icon, text, buttons, parent));
    box->setDefaultButton(defaultButton);
    box->setWindowModality(Qt::ApplicationModal);
    return QMessageBox::StandardButton(box->exec());
}

void showMessageBoxWithoutWaiting(QMessageBox::Icon icon, const QString& text, QWidget* parent) {
    QMessageBox* box = createMessageBox(icon, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

} // namespace tallux
