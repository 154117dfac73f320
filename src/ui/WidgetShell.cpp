#include "ui/WidgetShell.h"

#include "app/SettingsStore.h"
#include "sip/Engine.h"
#include "ui/MainWindow.h"
#include "ui/TestSeams.h"

#include <QMessageBox>

#include <cstdio>

namespace tallux {

WidgetShell::WidgetShell() = default;

WidgetShell::~WidgetShell() {
    delete m_window.data();
}

bool WidgetShell::askYesNo(const QString& text, bool noIsDefault) {
    if (std::optional<bool> answer = nextScriptedAnswer())
        return *answer;
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kBrandName), text,
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(noIsDefault ? QMessageBox::No : QMessageBox::Yes);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec() == QMessageBox::Yes;
}

void WidgetShell::showError(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    if (!messageBoxesScripted())
        QMessageBox::critical(m_window, QString::fromLatin1(kBrandName), text);
}

bool WidgetShell::createMainWindow() {
    m_window = new MainWindow;
    m_window->onCloseRequested = [this] {
        if (onCloseRequested)
            onCloseRequested();
    };
    return true;
}

void WidgetShell::showMainWindow() {
    if (m_window && !settingsStore().minimized)
        m_window->show();
}

void WidgetShell::raiseMainWindow() {
    appendTestRecord(QStringLiteral("raise"));
    if (!m_window)
        return;
    m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}

void WidgetShell::destroyMainWindow() {
    if (m_window)
        m_window->deleteLater();
}

void WidgetShell::startEngine() {
    startEngineWithRetry();
}

void WidgetShell::stopEngine() {
    tallux::stopEngine();
}

bool WidgetShell::engineRunning() const {
    return engineStarted;
}

void WidgetShell::startAccounts() {}

void WidgetShell::handleCommandLine(const QString& text) {
    m_commands.handleCommandLine(text);
}

} // namespace tallux
