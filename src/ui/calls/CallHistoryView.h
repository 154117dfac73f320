// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A call tab's history: its status lines, each time in a format of its own
// and the text after it, wrapped with a hanging indent. The texts carry
// peers' words (names, reason phrases, transfer targets), so they are shown
// as plain text: never read as markup, never turned into links. Like the
// tab, the view keeps the newest kTabHistoryLines lines. A right click
// offers Copy and Select All. Window thread only.
#include <QTextBrowser>

namespace tallux {

// "[time]  text" split into its time and its text; a line without the
// brackets is all text.
struct HistoryLine {
    QString time;
    QString text;

    bool operator==(const HistoryLine&) const = default;
};
HistoryLine splitHistoryLine(const QString& line);

class CallHistoryView : public QTextBrowser {
    Q_OBJECT
public:
    explicit CallHistoryView(QWidget* parent = nullptr);

    // Shows the lines of the tab `tabId`, whose first `dropped` lines have
    // gone: only the lines that came since the last call are appended (the
    // view scrolls to the bottom) when the same tab is shown, else all anew.
    void showLines(int tabId, const QStringList& lines, qsizetype dropped = 0);
    void clearLines();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void appendLine(const QString& line);
    void scrollToBottom();

    int m_tabId = 0;
    qsizetype m_shownTotal = 0; // lines of the tab shown so far, dropped ones included
};

} // namespace tallux
