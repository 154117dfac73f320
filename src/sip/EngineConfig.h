// SPDX-License-Identifier: GPL-2.0-or-later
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

// A codec id the stack is given: "name/rate/..." with a "/" after the first
// character and a second one after that.
bool isCodecId(const QString& id);
// Whether `stackIds` (the stack's own ids, "opus/48000/2"...) hold a codec
// that `id` names. The stack matches ids from their start, ignoring case.
bool stackHasCodec(const QString& id, const QStringList& stackIds);
// `audioCodecs` when it names at least one codec the stack has, else the
// default list. Unknown ids stay in place: each one still takes a priority.
QString effectiveCodecList(const QString& audioCodecs, const QStringList& stackIds);
// The same ids with the wideband ones (Opus, then G.722) moved before the rest.
QStringList hdVoiceFirst(const QStringList& ids);

struct MediaFormat {
    unsigned clockRate = 8000;
    unsigned channelCount = 1;
};
// Clock rate and channels for a codec list such as "PCMA/8000/1 PCMU/8000/1".
MediaFormat mediaFormatFor(const QString& audioCodecs, bool echoCanceller);

// "TALLUX/<version>" unless the user set one.
QString userAgentFor(const SettingsStore& store);

} // namespace tallux
