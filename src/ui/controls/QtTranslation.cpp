// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/controls/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace tallux {

namespace {

// Keeps at most one Qt translator installed and owns it here. A load first frees the old one and
// stores the new one only after its catalogue was read, so the pointer is set exactly while a
// translator is installed. The message boxes ask for that state to decide who names their buttons.
std::unique_ptr<QTranslator> g_translator;

} // namespace

bool loadQtTranslation(const QString& localeName, const QString& folder) {
    freeQtTranslation();
    if (localeName.isEmpty())
        return false;
    auto translator = std::make_unique<QTranslator>();
    const QString path =
        folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    // qtbase holds the widgets' texts; the locale's fallbacks (pt_BR, pt) apply.
    if (!translator->load(QLocale(localeName), QStringLiteral("qtbase"), QStringLiteral("_"), path))
        return false;
    QCoreApplication::installTranslator(translator.get());
    g_translator = std::move(translator);
    return true;
}

void freeQtTranslation() {
    if (g_translator) {
        // Taken out of the application before it is deleted, as Qt looks texts up through the
        // installed pointer.
        QCoreApplication::removeTranslator(g_translator.get());
        g_translator.reset();
    }
}

bool qtTranslationLoaded() {
    return g_translator != nullptr;
}

} // namespace tallux
