// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The file dialogs of the exports and imports, with a seam for tests: paths
// given beforehand (setScriptedFiles, or the environment variable
// TALLUX_TEST_FILES, comma-separated) answer the next dialogs in turn without
// showing them; an empty one cancels. Window thread only.
#include <QString>
#include <QStringList>

class QWidget;

namespace tallux {

struct ChosenFile {
    QString path; // empty: cancelled
    bool xml = false;
    bool vcard = false;
};

// Save: CSV, or XML or vCard when offered and chosen; asks before replacing a
// file. A name without extension gets the chosen type's.
ChosenFile chooseSaveFile(QWidget* parent, const QString& title, const QString& defaultName,
                          bool offerXml, bool offerVCard = false);
// Save: a .zip archive (the support bundle).
QString chooseArchiveFile(QWidget* parent, const QString& title, const QString& defaultName);
// Open: an existing CSV file, or XML or vCard when offered. The extension
// picks the type; a vCard file may also have another when its filter was
// chosen.
ChosenFile chooseOpenFile(QWidget* parent, const QString& title, bool offerXml,
                          bool offerVCard = false);

void setScriptedFiles(const QStringList& paths);

} // namespace tallux
