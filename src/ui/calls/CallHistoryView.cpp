// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/calls/CallHistoryView.h"

#include "app/Translate.h"
#include "sip/CallTabs.h"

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

// Two spaces after the bracket are part of the pattern: "[10:15]  Ringing" gives the time "10:15"
// and the text "Ringing", while with one space the whole line comes back as text.
// DotMatchesEverythingOption lets the text run across line breaks.
HistoryLine splitHistoryLine(const QString& line) {
    static const QRegularExpression stamped(QStringLiteral("^\\[([^\\]]*)\\]  (.*)$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = stamped.match(line);
    if (!match.hasMatch())
        return {{}, line};
    return {match.captured(1), match.captured(2)};
}

CallHistoryView::CallHistoryView(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont font = this->font();
    font.setPixelSize(kFontPixels);
    setFont(font);
    document()->setDefaultFont(font);
    // The document drops its oldest lines as the tab does.
    document()->setMaximumBlockCount(int(kTabHistoryLines));
}

// Counting the dropped lines in the total tells new lines from old ones whose index moved. With 2
// dropped and 5 present the total is 7; if 6 were shown before, the loop starts at index 6 - 2 = 4
// and appends just the last line.
void CallHistoryView::showLines(int tabId, const QStringList& lines, qsizetype dropped) {
    const qsizetype total = dropped + lines.size();
    // The same tab, grown since it was shown, with none of the new lines gone yet.
    const bool continues = tabId == m_tabId && tabId != 0 && total >= m_shownTotal &&
                           m_shownTotal >= dropped && !document()->isEmpty();
    if (!continues) {
        clearLines();
        m_tabId = tabId;
        // Makes the loop below start at index 0.
        m_shownTotal = dropped;
    }
    // With nothing new the view does not scroll, so a user reading further up keeps the place.
    if (total == m_shownTotal)
        return;
    for (qsizetype i = m_shownTotal - dropped; i < lines.size(); ++i)
        appendLine(lines[i]);
    m_shownTotal = total;
    scrollToBottom();
}

void CallHistoryView::clearLines() {
    clear();
    m_tabId = 0;
    m_shownTotal = 0;
}

void CallHistoryView::appendLine(const QString& line) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat block;
    // The margin moves the whole paragraph in by 16 pixels and the negative indent takes its first
    // line back to the edge.
    block.setLeftMargin(kHangingIndent);
    block.setTextIndent(-kHangingIndent);
    // An empty document already holds one block; inserting another would leave a blank line at the
    // top.
    if (document()->isEmpty())
        cursor.setBlockFormat(block);
    else
        cursor.insertBlock(block);
    const HistoryLine parts = splitHistoryLine(line);
    if (!parts.time.isEmpty()) {
        QTextCharFormat time;
        time.setForeground(kTimeColor);
        cursor.insertText(QStringLiteral("[%1]  ").arg(parts.time), time);
    }
    // The explicit plain format keeps the time's grey from running on into the text.
    cursor.insertText(parts.text, QTextCharFormat());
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
