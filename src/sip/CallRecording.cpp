// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/CallRecording.h"

#include "app/Address.h"
#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "devices/Recorders.h"
#include "devices/RecordingName.h"
#include "platform/PrivateFiles.h"
#include "sip/CallData.h"
#include "sip/CallQueries.h"
#include "sip/CallTabs.h"
#include "sip/CallUi.h"
#include "sip/Dtmf.h"
#include "sip/EngineLog.h"
#include "sip/EngineState.h"
#include "sip/EngineUi.h"
#include "sip/StatusIcons.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

namespace tallux {

namespace {

// The stack's calls are asked with no record locked (the stack's lock comes
// first on its threads); a record's lock guards only its fields.
int recorderOf(int callId) {
    CallData* data = callDataOf(callId);
    if (!data)
        return -1;
    CallDataLock guard(data->lock);
    return data->recorderId;
}

void setRecorder(int callId, int recorder) {
    if (CallData* data = callDataOf(callId)) {
        CallDataLock guard(data->lock);
        data->recorderId = recorder;
    }
}

// The recorder of another member of the call's conference, -1 when none records.
int conferenceRecorder(int callId) {
    int shared = -1;
    forEachCall([&](const pjsua_call_info& other) {
        if (other.id != callId && isInConference(other.id))
            shared = recorderOf(other.id);
        // The visit ends at the first member that records; a member without a recorder gives -1
        // and the search goes on.
        return shared < 0;
    });
    return shared;
}

QString recordingPathFor(const pjsua_call_info& info, const QString& identity) {
    const SettingsStore& store = settingsStore();
    const QString remote =
        remoteParty(fromStackString(info.remote_info.ptr, info.remote_info.slen), identity).user;
    // The account's label goes into the file name only when an account is selected and has one;
    // otherwise the user part of the call's local address does.
    const QString account =
        store.accountId != 0 && !store.account.label.isEmpty()
            ? store.account.label
            : parseUri(fromStackString(info.local_info.ptr, info.local_info.slen)).user;
    const QString base =
        store.dataDir.isEmpty() ? QCoreApplication::applicationDirPath() : store.dataDir;
    const QString folder = recordingFolder(store.recordingPath, base);
    if (!store.recordingPath.isEmpty() && !QDir(folder).exists())
        makePrivateFolder(folder);
    return folder + u'/' +
           recordingFileName(QDateTime::currentDateTime(), remote, info.role == PJSIP_ROLE_UAS,
                             account) +
           recordingExtension(recordingFormatOf(store.recordingFormat));
}

} // namespace

// Reads the record once under its lock and works without it afterwards. It first tries to join a
// recorder of the conference, else it makes one, connects the call and the microphone, and offers
// it to the other members. The recorder's id is noted in the record of each call that joins, which
// is how stopCallRecording finds the sharers.
bool startCallRecording(int callId) {
    pjsua_call_info info;
    CallData* data = callDataOf(callId);
    if (!engineStarted || !data || !stackCallInfo(callId, info) ||
        info.conf_slot == PJSUA_INVALID_ID)
        return true; // no call to record
    QString identity;
    bool inConference = false;
    {
        CallDataLock guard(data->lock);
        // Recorder ids start at 0, and a second start leaves the running file as it is.
        if (data->recorderId >= 0)
            return true;
        identity = data->assertedIdentity;
        inConference = data->inConference;
    }
    if (inConference) {
        if (const int shared = conferenceRecorder(callId); shared >= 0) {
            // Only the peer's audio is connected here; the microphone has fed the shared recorder
            // since it was created.
            pjsua_conf_connect(info.conf_slot, recorderSlot(shared));
            setRecorder(callId, shared);
            return true;
        }
    }
    const QString path = recordingPathFor(info, identity);
    const int recorder = createRecorder(path, recordingFormatOf(settingsStore().recordingFormat));
    // Nothing has been connected or noted yet, so a failure leaves the record unchanged.
    if (recorder < 0) {
        logError(QStringLiteral("Cannot record the call to %1").arg(path));
        return false;
    }
    const pjsua_conf_port_id slot = recorderSlot(recorder);
    pjsua_conf_connect(info.conf_slot, slot);
    // Slot 0 of the bridge is the sound device, which adds the user's own voice to the file.
    pjsua_conf_connect(0, slot);
    // A call that is held now records silence until it is active again.
    if (info.media_status != PJSUA_CALL_MEDIA_ACTIVE &&
        info.media_status != PJSUA_CALL_MEDIA_REMOTE_HOLD)
        pjsua_conf_adjust_tx_level(slot, 0.0f);
    setRecorder(callId, recorder);
    if (!inConference)
        return true;
    forEachCall([&](const pjsua_call_info& other) {
        // Members that already record keep their recorder, and one without a bridge slot is passed
        // over unmarked.
        if (other.id == callId || !isInConference(other.id) || recorderOf(other.id) >= 0 ||
            other.conf_slot == PJSUA_INVALID_ID)
            return;
        pjsua_conf_connect(other.conf_slot, slot);
        setRecorder(other.id, recorder);
    });
    return true;
}

void reportRecordingFailure(int callId) {
    const QString text = translate(QStringLiteral("The call could not be recorded"));
    if (CallTab* tab = callTabs().forCall(callId)) {
        CallTabs::addStatusLine(*tab, text);
        callUi().callTabsChanged();
    }
    engineUi().showStatus(text, kIconError);
}

// Other calls with the same recorder id decide the outcome. When calls 0 and 1 share recorder 3,
// stopping call 0 alone finds call 1, leaves the recorder running and clears only call 0. With
// stopShared, call 1 is disconnected and cleared too, and the recorder is destroyed.
void stopCallRecording(CallData& call, bool stopShared) {
    int callId = -1;
    int recorder = -1;
    {
        CallDataLock guard(call.lock);
        callId = call.callId;
        recorder = call.recorderId;
    }
    if (!engineStarted || recorder < 0)
        return;
    const pjsua_conf_port_id slot = recorderSlot(recorder);
    bool shared = false;
    forEachCall([&](const pjsua_call_info& other) {
        if (other.id == callId || recorderOf(other.id) != recorder)
            return true;
        // One other user of the recorder is enough to keep it, so the visit can stop here.
        if (!stopShared) {
            shared = true;
            return false;
        }
        if (other.conf_slot != PJSUA_INVALID_ID)
            pjsua_conf_disconnect(other.conf_slot, slot);
        if (CallData* otherData = callDataOf(other.id))
            disconnectTonesFromRecorder(*otherData);
        setRecorder(other.id, -1);
        return true;
    });
    // A call that ended has no slot left.
    const pjsua_conf_port_id callSlot =
        callId >= 0 ? pjsua_call_get_conf_port(callId) : PJSUA_INVALID_ID;
    if (callSlot != PJSUA_INVALID_ID)
        pjsua_conf_disconnect(callSlot, slot);
    disconnectTonesFromRecorder(call);
    // The recorder goes only after the calls and their tones are disconnected, because those steps
    // still use its slot.
    if (!shared)
        destroyRecorder(recorder);
    CallDataLock guard(call.lock);
    call.recorderId = -1;
}

} // namespace tallux
