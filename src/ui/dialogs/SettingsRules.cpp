// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/dialogs/SettingsRules.h"

#include "app/SettingsStore.h"
#include "devices/Sounds.h"
#include "sip/EngineConfig.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tallux {

// Converts between stored settings text or engine device data and what the settings controls show,
// using free functions that keep no state. For codecs, codecChoices turns the stored list into
// ordered, ticked rows, hdVoiceFirst reorders such rows, and storedCodecList joins the ticked ones
// back into text. Row order is therefore preference order and survives the round trip. A server
// switch counts as on only when its list holds more than whitespace.
bool serverListSwitch(bool ticked, const QString& list) {
    return ticked && !list.trimmed().isEmpty();
}

// Gives the bare file name only when soundFilePath resolves that name back to the chosen file.
// Otherwise the path is returned exactly as passed in, since the cleaned absolute form serves only
// the comparison.
QString ringToneFileText(const QString& chosenPath, const QString& programFolder) {
    const QString chosen = QDir::cleanPath(QFileInfo(chosenPath).absoluteFilePath());
    const QString name = QFileInfo(chosen).fileName();
    return QDir::cleanPath(soundFilePath(name, programFolder)) == chosen ? name : chosenPath;
}

// A device with both inputs and outputs, such as a headset, lands in both lists; one with neither
// lands in none.
SoundDeviceLists soundDeviceLists(const std::vector<StackDevice>& devices) {
    SoundDeviceLists lists;
    for (const StackDevice& device : devices) {
        if (device.outputs > 0)
            lists.playback << device.name;
        if (device.inputs > 0)
            lists.capture << device.name;
    }
    return lists;
}

std::vector<CodecChoice> codecChoices(const QString& audioCodecs, const QStringList& stackIds) {
    const QStringList stored = audioCodecs.split(u' ', Qt::SkipEmptyParts);
    std::vector<CodecChoice> rows;
    // With no stack ids to match against, the stored entries stay as ticked rows, so saving then
    // does not lose the selection.
    if (stackIds.isEmpty()) {
        for (const QString& id : stored)
            rows.push_back({id, true});
        return rows;
    }
    const auto listed = [&](const QString& own) {
        return std::any_of(rows.begin(), rows.end(),
                           [&](const CodecChoice& row) { return row.id == own; });
    };
    // Stored order leads, and each row takes the stack's own spelling of the id. A stored id that
    // matches nothing is dropped, and the listed() check keeps a repeated one from adding the same
    // row twice.
    for (const QString& id : stored)
        for (const QString& own : stackIds)
            if (stackHasCodec(id, {own}) && !listed(own)) {
                rows.push_back({own, true});
                break;
            }
    // The others offered wideband first, as the button would put them.
    for (const QString& own : tallux::hdVoiceFirst(stackIds))
        if (!listed(own))
            rows.push_back({own, false});
    return rows;
}

QString storedCodecList(const std::vector<CodecChoice>& rows) {
    QStringList on;
    for (const CodecChoice& row : rows)
        if (row.on)
            on << row.id;
    // With nothing ticked the default list is stored, never an empty one.
    return on.isEmpty() ? QString::fromUtf16(kDefaultAudioCodecs) : on.join(u' ');
}

std::vector<CodecChoice> hdVoiceFirst(const std::vector<CodecChoice>& rows) {
    QStringList ids;
    for (const CodecChoice& row : rows)
        ids << row.id;
    std::vector<CodecChoice> ordered;
    for (const QString& id : tallux::hdVoiceFirst(ids)) {
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const CodecChoice& r) { return r.id == id; });
        // Wideband rows are switched on as well as moved; the other rows keep their tick.
        const bool wideband = id.startsWith(QStringLiteral("opus/"), Qt::CaseInsensitive) ||
                              id.startsWith(QStringLiteral("G722/"), Qt::CaseInsensitive);
        ordered.push_back({id, row->on || wideband});
    }
    return ordered;
}

QString codecLabel(const QString& id) {
    static const struct {
        const char* name;
        const char* label;
    } kNames[] = {
        {"opus", "Opus"},        {"G722", "G.722"},
        {"PCMA", "G.711 A-law"}, {"PCMU", "G.711 \u00b5-law"},
        {"speex", "Speex"},      {"L16", "L16"},
    };
    const QStringList parts = id.split(u'/');
    const unsigned rate = parts.size() > 1 ? parts[1].toUInt() : 0;
    // An id without a readable rate is shown unchanged. Otherwise "opus/48000/2" gives rate 48000
    // and the label "Opus (48 kHz)".
    if (rate == 0)
        return id;
    for (const auto& known : kNames)
        if (parts[0].compare(QLatin1String(known.name), Qt::CaseInsensitive) == 0)
            return QStringLiteral("%1 (%2 kHz)")
                .arg(QString::fromUtf8(known.label))
                .arg(QString::number(rate / 1000.0));
    return QStringLiteral("%1 (%2 kHz)").arg(parts[0], QString::number(rate / 1000.0));
}

} // namespace tallux
