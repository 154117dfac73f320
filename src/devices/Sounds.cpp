// SPDX-License-Identifier: GPL-2.0-or-later
#include "devices/Sounds.h"

#include "app/SettingsStore.h"
#include "devices/DeviceChoice.h"
#include "devices/SoundDevice.h"
#include "devices/StackWake.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <pjmedia/wav_port.h>
#include <pjsua-lib/pjsua.h>

#include <cstdint>
#include <utility>

namespace tallux {

namespace {

struct Player {
    pjsua_player_id id = PJSUA_INVALID_ID;
    pjsua_conf_port_id slot = PJSUA_INVALID_ID;
    std::uint64_t serial = 0; // tells an ended sound from the next one
    bool ringTone = false;
    bool preview = false;
    std::function<void()> ended;
};

Player g_player;
std::uint64_t g_lastSerial = 0;

QString programFolder() {
    const QString& folder = settingsStore().exeDir;
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

// A call's media on the bridge: the device then stays as the call has it.
bool callUsesBridge() {
    pjsua_call_id ids[PJSUA_MAX_CALLS];
    unsigned count = PJSUA_MAX_CALLS;
    if (pjsua_enum_calls(ids, &count) != PJ_SUCCESS)
        return false;
    for (unsigned i = 0; i < count; ++i) {
        if (pjsua_call_get_conf_port(ids[i]) != PJSUA_INVALID_ID)
            return true;
    }
    return false;
}

void soundEnded(std::uint64_t serial) {
    if (g_player.id == PJSUA_INVALID_ID || g_player.serial != serial)
        return; // stopped or replaced meanwhile
    std::function<void()> ended = std::move(g_player.ended);
    stopSound();
    if (ended)
        ended();
}

// The stack's media thread, at the file's end: only posts.
void onEndOfFile(pjmedia_port*, void* data) {
    const auto serial = std::uint64_t(reinterpret_cast<std::uintptr_t>(data));
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [serial] { soundEnded(serial); }, Qt::QueuedConnection);
}

enum class Kind { Once, RingTone, Preview };

// Starts a sound, or calls `ended` at once (for a sound played once) when it
// cannot: no stack, no file, no device. The ring tone and its preview play on
// the ring device, the others on the call device. Returns the file's status:
// PJ_SUCCESS once it plays or when only the device failed.
pj_status_t play(const QString& path, Kind kind, float level, std::function<void()> ended) {
    const bool looped = kind == Kind::RingTone;
    stopSound();
    const auto failed = [&](pj_status_t status) {
        if (!looped && ended)
            ended();
        return status;
    };
    if (pjsua_get_state() != PJSUA_STATE_RUNNING)
        return failed(PJ_EINVALIDOP);
    const QByteArray name = path.toUtf8();
    const pj_str_t file = pj_str(const_cast<char*>(name.constData()));
    pjsua_player_id id = PJSUA_INVALID_ID;
    if (const pj_status_t status =
            pjsua_player_create(&file, looped ? 0 : PJMEDIA_FILE_NO_LOOP, &id);
        status != PJ_SUCCESS)
        return failed(status);
    const std::uint64_t serial = ++g_lastSerial;
    pjmedia_port* port = nullptr;
    if (!looped && pjsua_player_get_port(id, &port) == PJ_SUCCESS)
        pjmedia_wav_player_set_eof_cb2(port, reinterpret_cast<void*>(std::uintptr_t(serial)),
                                       &onEndOfFile);
    if (!callUsesBridge()) {
        const SoundDeviceNumbers& devices = soundDeviceNumbers();
        openSoundDevice(kind == Kind::Once ? devices.playback : devices.ring);
    }
    const pjsua_conf_port_id slot = pjsua_player_get_conf_port(id);
    pjsua_conf_adjust_rx_level(slot, level);
    if (pjsua_conf_connect(slot, 0) != PJ_SUCCESS) {
        pjsua_player_destroy(id);
        wakeStack();
        return failed(PJ_SUCCESS);
    }
    g_player = {id, slot, serial, looped, kind == Kind::Preview, std::move(ended)};
    return PJ_SUCCESS;
}

// A ring tone file that cannot be played is told once, not at every call.
void logRingToneFailure(const QString& path, pj_status_t status) {
    static QString told;
    if (told == path)
        return;
    told = path;
    char buffer[PJ_ERR_MSG_SIZE];
    const pj_str_t reason = pj_strerror(status, buffer, sizeof buffer);
    PJ_LOG(2, ("sounds", "Ring tone %s cannot be played (%.*s): the built-in tone rings instead",
               path.toUtf8().constData(), int(reason.slen), reason.ptr));
}

} // namespace

QString soundFilePath(const QString& file, const QString& programFolder) {
    if (file.contains(u'/') || file.contains(u'\\'))
        return file;
    const QString beside = programFolder + u'/' + file;
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed =
        QDir::cleanPath(programFolder + QStringLiteral("/../share/tallux/sounds/") + file);
    return QFileInfo::exists(installed) ? installed : beside;
}

void playSoundOnce(const QString& file, std::function<void()> ended) {
    play(soundFilePath(file, programFolder()), Kind::Once, kOnceSoundLevel, std::move(ended));
}

void playRingTone(const QString& file) {
    const float level = float(settingsStore().volumeRing) / 100.0f;
    if (!file.isEmpty() && pjsua_get_state() == PJSUA_STATE_RUNNING) {
        // A custom tone that cannot be played must not leave a call unheard.
        const QString path = soundFilePath(file, programFolder());
        const pj_status_t status = play(path, Kind::RingTone, level, {});
        if (status == PJ_SUCCESS)
            return;
        logRingToneFailure(path, status);
    }
    play(soundFilePath(kRingToneFile, programFolder()), Kind::RingTone, level, {});
}

void previewRingTone(const QString& file, int volume, const QString& ringDevice) {
    stopSound();
    SettingsStore& store = settingsStore();
    // The device is chosen by name like the stored one, then the stored
    // choice comes back; the device opened for the try stays open for it.
    const QString storedDevice = std::exchange(store.audioRingDevice, ringDevice);
    resolveDevices();
    play(soundFilePath(file.isEmpty() ? kRingToneFile : file, programFolder()), Kind::Preview,
         float(volume) / 100.0f, {});
    store.audioRingDevice = storedDevice;
    resolveDevices();
}

void stopRingTonePreview() {
    if (g_player.preview)
        stopSound();
}

void stopSound() {
    if (g_player.id == PJSUA_INVALID_ID)
        return;
    Player player = std::move(g_player);
    g_player = {};
    if (pjsua_get_state() == PJSUA_STATE_RUNNING) {
        pjsua_conf_disconnect(player.slot, 0);
        pjsua_player_destroy(player.id);
        wakeStack();
    }
}

void stopRingTone() {
    if (g_player.ringTone)
        stopSound();
}

bool ringTonePlaying() {
    return g_player.id != PJSUA_INVALID_ID && g_player.ringTone;
}

} // namespace tallux
