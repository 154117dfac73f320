#include "ui/controls/FileDialogs.h"

#include "app/Translate.h"

#include <QFileDialog>
#include <QFileInfo>

#include <optional>

namespace tallux {

namespace {

std::optional<QStringList>& scripted() {
    static std::optional<QStringList> files = [] {
        if (!qEnvironmentVariableIsSet("TALLUX_TEST_FILES"))
            return std::optional<QStringList>();
        return std::optional<QStringList>(
            qEnvironmentVariable("TALLUX_TEST_FILES").split(u',', Qt::KeepEmptyParts));
    }();
    return files;
}

std::optional<QString> nextScriptedFile() {
    std::optional<QStringList>& files = scripted();
    if (!files)
        return std::nullopt;
    return files->isEmpty() ? QString() : files->takeFirst();
}

QString csvFilter() {
    return translate(QStringLiteral("CSV Files (*.csv)"));
}

QString xmlFilter() {
    return translate(QStringLiteral("XML Files (*.xml)"));
}

bool isXmlName(const QString& path) {
    return QFileInfo(path).suffix().compare(u"xml", Qt::CaseInsensitive) == 0;
}

} // namespace

void setScriptedFiles(const QStringList& paths) {
    scripted() = paths;
}

ChosenFile chooseSaveFile(QWidget* parent, const QString& title, const QString& defaultName,
                          bool offerXml) {
    ChosenFile chosen;
    if (std::optional<QString> file = nextScriptedFile()) {
        chosen.path = *file;
        chosen.xml = offerXml && isXmlName(chosen.path);
    } else {
        QString selected;
        const QString filters =
            offerXml ? csvFilter() + QStringLiteral(";;") + xmlFilter() : csvFilter();
        chosen.path = QFileDialog::getSaveFileName(parent, title, defaultName, filters, &selected);
        chosen.xml = offerXml && (selected == xmlFilter() || isXmlName(chosen.path));
    }
    if (!chosen.path.isEmpty() && QFileInfo(chosen.path).suffix().isEmpty())
        chosen.path += chosen.xml ? QStringLiteral(".xml") : QStringLiteral(".csv");
    return chosen;
}

QString chooseArchiveFile(QWidget* parent, const QString& title, const QString& defaultName) {
    QString path;
    if (std::optional<QString> file = nextScriptedFile())
        path = *file;
    else
        path = QFileDialog::getSaveFileName(parent, title, defaultName,
                                            translate(QStringLiteral("Zip Files")) +
                                                QStringLiteral(" (*.zip)"));
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".zip");
    return path;
}

ChosenFile chooseOpenFile(QWidget* parent, const QString& title, bool offerXml) {
    ChosenFile chosen;
    if (std::optional<QString> file = nextScriptedFile()) {
        chosen.path = *file;
    } else {
        const QString filters =
            offerXml ? csvFilter() + QStringLiteral(";;") + xmlFilter() : csvFilter();
        chosen.path = QFileDialog::getOpenFileName(parent, title, {}, filters);
    }
    chosen.xml = offerXml && isXmlName(chosen.path);
    return chosen;
}

} // namespace tallux
