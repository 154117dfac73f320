// SPDX-License-Identifier: GPL-2.0-or-later
#include "devices/Recorders.h"

#include "devices/StackWake.h"
#include "platform/PrivateFiles.h"

#include <QFile>

#include <map>
#include <mutex>

namespace tallux {

namespace {

// Plain handles without a destructor: copies are harmless, but release() must run once per
// recording.
struct Recorder {
    // WAV: the stack's recorder. MP3: our port on a slot of its own.
    pjsua_recorder_id wav = PJSUA_INVALID_ID;
    pj_pool_t* pool = nullptr;
    pjmedia_port* port = nullptr;
    pjsua_conf_port_id slot = PJSUA_INVALID_ID;
};

std::mutex g_mutex;
std::map<int, Recorder> g_recorders; // under g_mutex
// Counts up and is not reset, so the first recording is 0, -1 can mean failure and an old number
// finds nothing.
int g_lastNumber = -1;
Mp3EncoderFactory g_encoders; // window thread

int remember(const Recorder& recorder) {
    const std::lock_guard<std::mutex> guard(g_mutex);
    const int number = ++g_lastNumber;
    g_recorders[number] = recorder;
    return number;
}

int createWav(const QString& path) {
    // Created first, so that the stack's writer keeps the owner-only mode.
    if (!makePrivateFile(path))
        return -1;
    // pj_str only points at these bytes, so `name` has to outlive the call.
    const QByteArray name = path.toUtf8();
    const pj_str_t file = pj_str(const_cast<char*>(name.constData()));
    Recorder recorder;
    if (pjsua_recorder_create(&file, 0, nullptr, -1, 0, &recorder.wav) != PJ_SUCCESS) {
        QFile::remove(path);
        return -1;
    }
    recorder.slot = pjsua_recorder_get_conf_port(recorder.wav);
    return remember(recorder);
}

int createMp3(const QString& path) {
    pjsua_conf_port_info bridge;
    // Slot 0 is the bridge's master port; using its format spares the recording a resampling.
    if (pjsua_conf_get_port_info(0, &bridge) != PJ_SUCCESS)
        return -1;
    Recorder recorder;
    std::unique_ptr<Mp3Encoder> encoder = g_encoders ? g_encoders() : makeLameEncoder();
    if (createMp3Writer(path, bridge.clock_rate, bridge.channel_count, bridge.samples_per_frame,
                        std::move(encoder), &recorder.port) != PJ_SUCCESS)
        return -1;
    recorder.pool = pjsua_pool_create("mp3-recorder", 512, 512);
    if (!recorder.pool ||
        pjsua_conf_add_port(recorder.pool, recorder.port, &recorder.slot) != PJ_SUCCESS) {
        // Destroying the port closes the file, so this comes before the file is removed.
        pjmedia_port_destroy(recorder.port);
        if (recorder.pool)
            pj_pool_release(recorder.pool);
        QFile::remove(path);
        return -1;
    }
    return remember(recorder);
}

void release(const Recorder& recorder) {
    if (recorder.wav != PJSUA_INVALID_ID) {
        pjsua_recorder_destroy(recorder.wav);
    } else {
        // Off the bridge first, since destroying the port frees what its frame callback uses; the
        // pool goes last because the slot was added with it.
        pjsua_conf_remove_port(recorder.slot);
        pjmedia_port_destroy(recorder.port);
        pj_pool_release(recorder.pool);
    }
}

} // namespace

RecordingFormat recordingFormatOf(const QString& setting) {
    // The match is exact: "WAV" also gives MP3.
    return setting == QLatin1String("wav") ? RecordingFormat::Wav : RecordingFormat::Mp3;
}

QString recordingExtension(RecordingFormat format) {
    return format == RecordingFormat::Wav ? QStringLiteral(".wav") : QStringLiteral(".mp3");
}

int createRecorder(const QString& path, RecordingFormat format) {
    if (pjsua_get_state() != PJSUA_STATE_RUNNING)
        return -1;
    return format == RecordingFormat::Wav ? createWav(path) : createMp3(path);
}

pjsua_conf_port_id recorderSlot(int recorder) {
    const std::lock_guard<std::mutex> guard(g_mutex);
    const auto it = g_recorders.find(recorder);
    return it == g_recorders.end() ? PJSUA_INVALID_ID : it->second.slot;
}

void destroyRecorder(int recorder) {
    Recorder gone;
    {
        const std::lock_guard<std::mutex> guard(g_mutex);
        const auto it = g_recorders.find(recorder);
        if (it == g_recorders.end())
            return;
        // Taken out under the lock and released after it, so of two callers with the same number
        // only one releases.
        gone = it->second;
        g_recorders.erase(it);
    }
    release(gone);
    wakeStack();
}

void destroyAllRecorders() {
    std::map<int, Recorder> all;
    {
        const std::lock_guard<std::mutex> guard(g_mutex);
        // The swap leaves the map empty at once; later lookups of these numbers find nothing.
        all.swap(g_recorders);
    }
    for (const auto& [number, recorder] : all)
        release(recorder);
}

void setMp3EncoderFactory(Mp3EncoderFactory factory) {
    g_encoders = std::move(factory);
}

} // namespace tallux
