#pragma once
// The pure parts of the stack configuration, kept apart so they can be
// checked without a stack.
#include <QString>
#include <QStringList>

namespace tallux {

class SettingsStore;

// Server lists in settings: split at ";" and ",", pieces trimmed, empty ones
// dropped, at most `limit` kept in order.
QStringList splitServerList(const QString& text, int limit);

struct MediaFormat {
    unsigned clockRate = 8000;
    unsigned channelCount = 1;
};
// Clock rate and channels for a codec list such as "PCMA/8000/1 PCMU/8000/1".
MediaFormat mediaFormatFor(const QString& audioCodecs, bool echoCanceller);

// "TALLUX/<version>" unless the user set one.
QString userAgentFor(const SettingsStore& store);

} // namespace tallux
