/*
 * Finds "Messages-Waiting: yes" at the start of any body line, ignoring case and spaces around the
 * colon; a word such as "yesterday" does not count.
 */
#include "sip/MessageSummary.h"

#include <QRegularExpression>
#include <QString>

namespace tallux {

bool messagesWaiting(const char* body, long length) {
    static const QRegularExpression waiting(QStringLiteral("^\\s*Messages-Waiting\\s*:\\s*yes\\b"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::MultilineOption);
    return waiting.match(QString::fromUtf8(body, length)).hasMatch();
}

} // namespace tallux
