/*
 * Splits each status line into a time and a text, cuts the text into plain and link runs, and
 * writes both at the end of the document through a cursor. showLines compares the given lines with
 * the ones it keeps: when the key and the shown lines still match, just the new tail is added,
 * otherwise the view is emptied and written anew. A clicked link goes to openUrl and leaves the
 * history in place.
 */
#include "ui/CallHistoryView.h"

#include "app/Translate.h"
#include "sip/ActionShell.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace tallux {

namespace {

constexpr int kFontPixels = 13;
constexpr int kHangingIndent = 16;
// The time's colour reads on light and dark backgrounds alike.
const QColor kTimeColor(128, 128, 128);

} // namespace

HistoryLine splitHistoryLine(const QString& line) {
    // Two spaces must follow the bracket: "[12:30]  Busy" gives "12:30" and "Busy", while "[12:30]
    // Busy" stays whole as text. The dot also matches line breaks, so a text of several lines is
    // kept to its end.
    static const QRegularExpression stamped(QStringLiteral("^\\[([^\\]]*)\\]  (.*)$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = stamped.match(line);
    if (!match.hasMatch())
        return {{}, line};
    return {match.captured(1), match.captured(2)};
}

std::vector<TextRun> textRuns(const QString& text) {
    static const QRegularExpression address(
        QStringLiteral("(?:(?:https?|ftp)://|www\\.|mailto:)[^\\s<>\"]+"),
        QRegularExpression::CaseInsensitiveOption);
    static const QString closing = QStringLiteral(".,;:!?)]}'");
    std::vector<TextRun> runs;
    qsizetype done = 0;
    for (auto it = address.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QString link = match.captured();
        while (!link.isEmpty() && closing.contains(link.back()))
            link.chop(1);
        const bool bare = link.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
        if (link.size() <= (bare ? 4 : link.indexOf(u':') + 3))
            continue; // a scheme without an address
        if (match.capturedStart() > done)
            runs.push_back({text.mid(done, match.capturedStart() - done), {}});
        runs.push_back({link, bare ? QStringLiteral("http://") + link : link});
        done = match.capturedStart() + link.size();
    }
    if (done < text.size())
        runs.push_back({text.mid(done), {}});
    return runs;
}

CallHistoryView::CallHistoryView(QWidget* parent) : QTextBrowser(parent) {
    // anchorClicked still fires, but the browser no longer loads the address into itself in place
    // of the history.
    setOpenLinks(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    QFont font = this->font();
    font.setPixelSize(kFontPixels);
    setFont(font);
    document()->setDefaultFont(font);
    connect(this, &QTextBrowser::anchorClicked, this,
            [](const QUrl& url) { openUrl(url.toString()); });
}

void CallHistoryView::showLines(const QString& key, const QStringList& lines) {
    const QStringList& shown = m_lines;
    // The size test has to come first: std::equal reads as many items from `lines` as `shown`
    // holds.
    const bool continues = key == m_key && lines.size() >= shown.size() &&
                           std::equal(shown.begin(), shown.end(), lines.begin());
    if (!continues) {
        clearLines();
        m_key = key;
    }
    for (qsizetype i = m_lines.size(); i < lines.size(); ++i)
        appendLine(lines[i]);
    // Stored after the loop, because the loop starts at the old size and appendLine checks whether
    // m_lines is still empty.
    m_lines = lines;
    scrollToBottom();
}

void CallHistoryView::clearLines() {
    clear();
    m_key.clear();
    m_lines.clear();
}

void CallHistoryView::appendLine(const QString& line) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat block;
    // A margin of 16 with an indent of -16 puts the first row of a line at 0 and its wrapped rows
    // at 16.
    block.setLeftMargin(kHangingIndent);
    block.setTextIndent(-kHangingIndent);
    // An emptied document still holds one block. The first line takes that block over, as
    // inserting another would leave a blank row on top.
    if (m_lines.isEmpty() && document()->isEmpty())
        cursor.setBlockFormat(block);
    else
        cursor.insertBlock(block);
    const HistoryLine parts = splitHistoryLine(line);
    // "[]  text" splits into an empty time, so it is shown without its brackets.
    if (!parts.time.isEmpty()) {
        QTextCharFormat time;
        time.setForeground(kTimeColor);
        cursor.insertText(QStringLiteral("[%1]  ").arg(parts.time), time);
    }
    for (const TextRun& run : textRuns(parts.text)) {
        QTextCharFormat format;
        if (!run.href.isEmpty()) {
            format.setAnchor(true);
            format.setAnchorHref(run.href);
            format.setForeground(palette().color(QPalette::Link));
            format.setFontUnderline(true);
        }
        cursor.insertText(run.text, format);
    }
}

void CallHistoryView::scrollToBottom() {
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void CallHistoryView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("historyMenu"));
    QAction* copyAction = menu.addAction(translate(QStringLiteral("Copy")), this, &QTextEdit::copy);
    copyAction->setEnabled(textCursor().hasSelection());
    menu.addAction(translate(QStringLiteral("Select All")), this, &QTextEdit::selectAll);
    menu.exec(event->globalPos());
}

} // namespace tallux
