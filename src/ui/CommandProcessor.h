#pragma once
#include <QString>
#include <QStringList>

namespace tallux {

// Interprets command lines: links, numbers and remote commands. For now it
// keeps what it was given; the interpreter proper builds on it.
class CommandProcessor {
public:
    void handleCommandLine(const QString& text);
    const QStringList& received() const { return m_received; }

private:
    QStringList m_received;
};

} // namespace tallux
