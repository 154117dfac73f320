// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The configuration export and import dialogs (one class, two modes): the
// accounts not to copy and the accounts to copy in their order, and the
// "Settings" and "Shortcuts" boxes. Space moves the selected account of the
// first list to the end of the second, Delete moves it back; buttons do the
// same and order the second list. Export writes a new settings file; import
// reads the chosen file into the running program and, when it must, starts
// the program again. Window thread only.
#include "ui/controls/BaseDialog.h"

#include <functional>

class QCheckBox;
class QListWidget;

namespace tallux {

struct Desktop;

class ConfigExchangeDialog : public BaseDialog {
    Q_OBJECT
public:
    enum class Mode { Export, Import };

    // `importFile`: the file an import reads (kept for the dialog's life).
    ConfigExchangeDialog(Desktop& desktop, Mode mode, const QString& importFile = {},
                         QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    // Another file for an open import dialog: the lists and boxes start again.
    void setImportFile(const QString& path);
    const QString& importFile() const { return m_importFile; }

    // The file an export writes, asked when Export is pressed; empty when the
    // person cancels. Tests answer it themselves.
    std::function<QString()> chooseExportFile;

    // Moves the selected entry between the lists, or up or down the second.
    void addSelected();
    void removeSelected();
    void moveSelected(int step);

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void fill();
    void exportConfiguration();
    void importConfiguration();
    QStringList chosenEntries() const;

    Desktop& m_desktop;
    Mode m_mode;
    QString m_importFile;
    QListWidget* m_others = nullptr;   // not copied
    QListWidget* m_selected = nullptr; // copied, in this order
    QCheckBox* m_settings = nullptr;
    QCheckBox* m_shortcuts = nullptr;
};

// The file an export writes: the chosen name, ".ini" added when it has no
// extension.
QString exportFileWithExtension(const QString& chosen);

} // namespace tallux
