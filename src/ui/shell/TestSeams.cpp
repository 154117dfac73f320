// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/shell/TestSeams.h"

#include <QFile>
#include <QStringList>

#include <stdexcept>

namespace tallux {

// Lets a test steer and observe the program through environment variables. Answers are loaded once
// and used up in order, while the record path and the throw trigger are read again at each call.
bool messageBoxesScripted() {
    return qEnvironmentVariableIsSet("TALLUX_TEST_ANSWERS");
}

std::optional<bool> nextScriptedAnswer() {
    if (!messageBoxesScripted())
        return std::nullopt;
    // Empty parts are skipped, so "yes,,no" holds two answers.
    static QStringList answers =
        qEnvironmentVariable("TALLUX_TEST_ANSWERS").split(u',', Qt::SkipEmptyParts);
    if (answers.isEmpty())
        return false;
    // Anything but "yes", in any case and with spaces around it, counts as no.
    return answers.takeFirst().trimmed().compare(u"yes", Qt::CaseInsensitive) == 0;
}

void appendTestRecord(const QString& line) {
    const QString path = qEnvironmentVariable("TALLUX_TEST_COMMAND_LOG");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.open(QIODevice::Append))
        file.write((line + u'\n').toUtf8());
}

void throwIfTestAsks(const QString& commandLine) {
    const QString trigger = qEnvironmentVariable("TALLUX_TEST_THROW_ON");
    if (!trigger.isEmpty() && commandLine == trigger)
        throw std::runtime_error("Test failure in the command line " + commandLine.toStdString());
}

} // namespace tallux
