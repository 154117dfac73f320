#include "ui/MainWindow.h"

#include "app/SettingsStore.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace tallux {

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::fromLatin1(kBrandName));
    setWindowTitle(QString::fromLatin1(kBrandName));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QString::fromLatin1(kBrandName) + u' ' + QString::fromLatin1(kProgramVersion), this));
    layout->addStretch();
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    // Status texts carry registrars' and peers' words: never markup.
    m_status->setTextFormat(Qt::PlainText);
    layout->addWidget(m_status);
    resize(320, 480);
}

void MainWindow::showStatus(const QString& text, int icon) {
    m_status->setText(text);
    m_statusIcon = icon;
}

QString MainWindow::statusText() const {
    return m_status->text();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The exit order destroys the window; Qt must not close it on its own.
    event->ignore();
    if (onCloseRequested)
        onCloseRequested();
}

} // namespace tallux
