/*
 * Appends each command line to m_received and to the test record.
 */
#include "ui/CommandProcessor.h"

#include "ui/TestSeams.h"

namespace tallux {

void CommandProcessor::handleCommandLine(const QString& text) {
    m_received << text;
    appendTestRecord(QStringLiteral("command: ") + text);
}

} // namespace tallux
