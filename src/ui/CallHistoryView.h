#pragma once
// A call tab's history: its status lines as rich text, each time in a
// format of its own and the text after it, addresses in the text turned into
// links that open with the desktop's handler, wrapped with a hanging indent.
// The texts carry peers' words, so they are never read as markup. A right
// click offers Copy and Select All. Window thread only.
#include <QTextBrowser>

#include <vector>

namespace tallux {

// "[time]  text" split into its time and its text; a line without the
// brackets is all text.
struct HistoryLine {
    QString time;
    QString text;

    bool operator==(const HistoryLine&) const = default;
};
HistoryLine splitHistoryLine(const QString& line);

// A run of text; `href` is set for an address found in it.
struct TextRun {
    QString text;
    QString href;

    bool operator==(const TextRun&) const = default;
};
// The text cut into runs at the web and mail addresses it holds (http, https
// and ftp URLs, "www." names and "mailto:" addresses); punctuation that ends
// a sentence stays out of the link.
std::vector<TextRun> textRuns(const QString& text);

class CallHistoryView : public QTextBrowser {
    Q_OBJECT
public:
    explicit CallHistoryView(QWidget* parent = nullptr);

    // Shows these lines: appends when they continue the ones shown (the
    // view scrolls to the bottom), else shows them anew.
    void showLines(const QString& key, const QStringList& lines);
    void clearLines();
    const QStringList& lines() const { return m_lines; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void appendLine(const QString& line);
    void scrollToBottom();

    QString m_key;
    QStringList m_lines;
};

} // namespace tallux
