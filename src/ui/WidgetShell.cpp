#include "ui/WidgetShell.h"

#include "app/SettingsStore.h"
#include "platform/AddressWatcher.h"
#include "platform/PowerEvents.h"
#include "sip/Accounts.h"
#include "sip/Engine.h"
#include "sip/EngineEvents.h"
#include "sip/HttpRequest.h"
#include "ui/MainWindow.h"
#include "ui/TestSeams.h"
#include "ui/UpdateChecker.h"
#include "ui/WidgetTranslation.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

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
    loadInterfaceTranslation();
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
    freeInterfaceTranslation();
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

void WidgetShell::startAccounts() {
    tallux::startAccounts();
}

void WidgetShell::handleCommandLine(const QString& text) {
    m_commands.handleCommandLine(text);
}

} // namespace tallux

namespace tallux {

void WidgetShell::showStatus(const QString& text, int icon) {
    if (m_window)
        m_window->showStatus(text, icon);
}

void WidgetShell::setTitle(const QString& title) {
    if (m_window)
        m_window->setWindowTitle(title);
}

bool WidgetShell::mainWindowOnScreen() const {
    return m_window && m_window->isVisible() && !m_window->isMinimized();
}

bool WidgetShell::askRetry(const QString& text) {
    if (std::optional<bool> answer = nextScriptedAnswer())
        return *answer;
    return QMessageBox::warning(m_window, QString::fromLatin1(kBrandName), text,
                                QMessageBox::Retry | QMessageBox::Cancel) == QMessageBox::Retry;
}

void WidgetShell::exitProgram() {
    if (onCloseRequested)
        onCloseRequested();
}

void WidgetShell::showErrorBox(const QString& text) {
    showError(text);
}

void WidgetShell::autoCheckForUpdates() {
    if (m_updates)
        m_updates->check().autoCheckForUpdates();
}

void WidgetShell::openUrl(const QString& url) {
    QDesktopServices::openUrl(QUrl(url));
}

void WidgetShell::showMessage(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    if (!messageBoxesScripted())
        QMessageBox::information(m_window, QString::fromLatin1(kBrandName), text);
}

} // namespace tallux
