// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The settings dialog's codec list: the stack's audio codecs in the order
// calls offer them, each on or off, moved with two buttons, and a button that
// puts the wideband codecs first. Window thread only.
#include "ui/dialogs/SettingsRules.h"

#include <QWidget>

class QListWidget;
class QPushButton;

namespace tallux {

class CodecListBox : public QWidget {
    Q_OBJECT
public:
    // `stackIds`: the codecs the stack has (the rows offered).
    CodecListBox(const QStringList& stackIds, QWidget* parent = nullptr);

    void setCodecs(const QString& audioCodecs);
    // The value of `audioCodecs` the rows stand for.
    QString codecs() const;
    std::vector<CodecChoice> rows() const;
    void setRows(const std::vector<CodecChoice>& rows);

    void moveCurrent(int step);
    void putHdVoiceFirst();

private:
    void updateButtons();

    QStringList m_stackIds;
    QListWidget* m_list = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
};

} // namespace tallux
