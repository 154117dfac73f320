// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/controls/FileDialogs.h"

#include "app/Translate.h"

#include <QFileDialog>
#include <QFileInfo>

#include <optional>

namespace tallux {

namespace {

// Asks for a file and works out its type. Each chooser first takes the next path from the shared
// scripted list and shows a Qt dialog only if no list was set. The type comes from the extension
// and the chosen filter, with vCard going before XML; CSV is what remains when both flags are
// false. The save choosers add a missing extension last, once the type is settled.
std::optional<QStringList>& scripted() {
    // The environment is read once, at the first call. No value (show the dialogs) differs from an
    // empty list (cancel them).
    static std::optional<QStringList> files = [] {
        if (!qEnvironmentVariableIsSet("TALLUX_TEST_FILES"))
            return std::optional<QStringList>();
        // Empty parts are kept because they stand for a cancelled dialog: "a.csv,,b.xml" answers,
        // cancels, then answers again.
        return std::optional<QStringList>(
            qEnvironmentVariable("TALLUX_TEST_FILES").split(u',', Qt::KeepEmptyParts));
    }();
    return files;
}

std::optional<QString> nextScriptedFile() {
    std::optional<QStringList>& files = scripted();
    if (!files)
        return std::nullopt;
    // A list that is used up goes on cancelling; it does not bring the real dialogs back.
    return files->isEmpty() ? QString() : files->takeFirst();
}

QString csvFilter() {
    return translate(QStringLiteral("CSV Files (*.csv)"));
}

QString xmlFilter() {
    return translate(QStringLiteral("XML Files (*.xml)"));
}

QString vCardFilter() {
    return translate(QStringLiteral("vCard (*.vcf)"));
}

bool isXmlName(const QString& path) {
    return QFileInfo(path).suffix().compare(u"xml", Qt::CaseInsensitive) == 0;
}

bool isVCardName(const QString& path) {
    return QFileInfo(path).suffix().compare(u"vcf", Qt::CaseInsensitive) == 0;
}

QString filtersOffered(bool offerXml, bool offerVCard) {
    QString filters = csvFilter();
    if (offerXml)
        filters += QStringLiteral(";;") + xmlFilter();
    if (offerVCard)
        filters += QStringLiteral(";;") + vCardFilter();
    return filters;
}

// A vCard by its extension, or by its filter for a name that does not say XML.
bool isVCardChoice(const QString& path, const QString& selectedFilter) {
    // With the vCard filter, "people.txt" counts as a vCard but "people.xml" does not. A scripted
    // path comes with no chosen filter, so its extension decides.
    return isVCardName(path) || (selectedFilter == vCardFilter() && !isXmlName(path));
}

} // namespace

void setScriptedFiles(const QStringList& paths) {
    scripted() = paths;
}

ChosenFile chooseSaveFile(QWidget* parent, const QString& title, const QString& defaultName,
                          bool offerXml, bool offerVCard) {
    ChosenFile chosen;
    QString selected;
    if (std::optional<QString> file = nextScriptedFile()) {
        chosen.path = *file;
        chosen.xml = offerXml && isXmlName(chosen.path);
    } else {
        chosen.path = QFileDialog::getSaveFileName(parent, title, defaultName,
                                                   filtersOffered(offerXml, offerVCard), &selected);
        // Compared with the same translated text that filtersOffered() put into the dialog.
        chosen.xml = offerXml && (selected == xmlFilter() || isXmlName(chosen.path));
    }
    chosen.vcard = offerVCard && isVCardChoice(chosen.path, selected);
    // Both can be set at this point, for example by "people.vcf" under the XML filter; the
    // extension wins.
    if (chosen.vcard)
        chosen.xml = false;
    // An empty path must stay empty, since it means cancelled. "people" becomes "people.csv",
    // while "people.old" keeps its name.
    if (!chosen.path.isEmpty() && QFileInfo(chosen.path).suffix().isEmpty())
        chosen.path += chosen.vcard ? QStringLiteral(".vcf")
                       : chosen.xml ? QStringLiteral(".xml")
                                    : QStringLiteral(".csv");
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

ChosenFile chooseOpenFile(QWidget* parent, const QString& title, bool offerXml, bool offerVCard) {
    ChosenFile chosen;
    QString selected;
    if (std::optional<QString> file = nextScriptedFile())
        chosen.path = *file;
    else
        chosen.path = QFileDialog::getOpenFileName(parent, title, {},
                                                   filtersOffered(offerXml, offerVCard), &selected);
    chosen.vcard = offerVCard && isVCardChoice(chosen.path, selected);
    // Unlike when saving, the XML filter has no say: "data.txt" chosen under it leaves both flags
    // false.
    chosen.xml = !chosen.vcard && offerXml && isXmlName(chosen.path);
    return chosen;
}

} // namespace tallux
