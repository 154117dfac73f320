// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/CallState.h"

#include "app/SettingsStore.h"
#include "devices/Recorders.h"
#include "sip/AnonymousFrom.h"
#include "sip/Conference.h"
#include "sip/DurationLimit.h"
#include "sip/EngineEvents.h"
#include "sip/EngineState.h"
#include "sip/HoldCall.h"
#include "sip/StackSettings.h"

#include <cstring>

namespace tallux {

namespace {

// The account uses TLS for SIP: a TLS transport exists and its contact says so.
bool accountUsesTls(int accountId) {
    if (engineState().tlsTransportId < 0)
        return false;
    pjsua_acc_info info;
    if (pjsua_acc_get_info(accountId, &info) != PJ_SUCCESS)
        return false;
    pjsua_acc_config config;
    pj_pool_t* pool = pjsua_pool_create("corv_acc", 512, 512);
    bool tls = false;
    if (pool && pjsua_acc_get_config(accountId, pool, &config) == PJ_SUCCESS)
        tls = QString::fromUtf8(config.force_contact.ptr, int(config.force_contact.slen))
                  .contains(QStringLiteral(";transport=tls"), Qt::CaseInsensitive) ||
              QString::fromUtf8(config.id.ptr, int(config.id.slen))
                  .contains(QStringLiteral(";transport=tls"), Qt::CaseInsensitive);
    if (pool)
        pj_pool_release(pool);
    return tls;
}

int computeAllMediaEncrypted(const CallInfo& info) {
    int counted = 0;
    bool all = true;
    const bool tls = accountUsesTls(info.accountId);
    for (const CallMedia& media : info.media) {
        if (media.direction == PJMEDIA_DIR_NONE ||
            (media.type != PJMEDIA_TYPE_AUDIO && media.type != PJMEDIA_TYPE_VIDEO))
            continue;
        ++counted;
        if (media.status == PJSUA_CALL_MEDIA_NONE || media.status == PJSUA_CALL_MEDIA_ERROR) {
            all = false; // no stream to ask
            continue;
        }
        bool srtpActive = false;
        pjmedia_transport_info transport;
        pjmedia_transport_info_init(&transport);
        if (pjsua_call_get_med_transport_info(info.id, unsigned(media.index), &transport) ==
            PJ_SUCCESS) {
            for (unsigned i = 0; i < transport.specific_info_cnt; ++i) {
                const auto& specific = transport.spc_info[i];
                if (specific.type != PJMEDIA_TRANSPORT_TYPE_SRTP)
                    continue;
                // The buffer is not aligned for the structure: copy it out.
                pjmedia_srtp_info srtp;
                std::memcpy(&srtp, specific.buffer, sizeof srtp);
                if (srtp.active)
                    srtpActive = true;
            }
        }
        pjsua_stream_info stream;
        if (pjsua_call_get_stream_info(info.id, unsigned(media.index), &stream) != PJ_SUCCESS) {
            all = false;
            continue;
        }
        const unsigned proto = stream.type == PJMEDIA_TYPE_AUDIO ? stream.info.aud.proto : 0;
        const bool dtls = (proto & PJMEDIA_TP_PROTO_DTLS) != 0;
        const bool secure = srtpActive || (proto & 0x4000) != 0;
        if (!(dtls || (secure && tls)))
            all = false;
    }
    return counted > 0 && all ? 1 : 0;
}

// Detaches and frees the record of an ended call that is not reported.
void dropCallData(pjsua_call_id callId) {
    CallData* data = callDataOf(callId);
    if (!data)
        return;
    attachCallData(callId, nullptr);
    cancelDurationTimer(*data);
    delete data;
}

// A call the stack placed for a transfer starts with the transferred call's
// record as its user data: when that call waits for its transfer's call,
// this is it. One record locked at a time.
void linkTransferCall(CallData& transferred, CallData& fresh) {
    int transferredId = -1;
    {
        CallDataLock guard(transferred.lock);
        if (transferred.transferPending && transferred.transferCallId == -1) {
            transferred.transferCallId = fresh.callId;
            transferredId = transferred.callId;
        }
    }
    fresh.transferOf = transferredId; // not attached yet: no other thread sees it
}

// The transfer's call was answered or ended: the transfer is no longer under way.
void endTransferOf(CallData& data) {
    int transferredId = -1;
    int callId = -1;
    {
        CallDataLock guard(data.lock);
        std::swap(transferredId, data.transferOf);
        callId = data.callId;
    }
    CallData* transferred = transferredId >= 0 ? callDataOf(transferredId) : nullptr;
    if (!transferred)
        return;
    CallDataLock guard(transferred->lock);
    if (transferred->transferCallId == callId) {
        transferred->transferPending = false;
        transferred->transferCallId = -1;
    }
}

} // namespace

void onCallStateCallback(pjsua_call_id callId, pjsip_event*) {
    std::optional<CallInfo> info = CallInfo::read(callId);
    if (!info || info->state == PJSIP_INV_STATE_NULL)
        return;
    const bool disconnected = info->state == PJSIP_INV_STATE_DISCONNECTED;
    if (!engineStarted || !engineWindowExists()) {
        // The engine is stopping (or the window is gone): nothing is reported,
        // but an ended call's record still goes, its timer first.
        if (disconnected)
            dropCallData(callId);
        return;
    }
    if (disconnected)
        forgetAnonymousDialog(info->callId);
    // The record's lock guards its fields only: it is never held across a
    // stack call, since the stack's lock comes first on every thread.
    CallData* data = callDataOf(callId);
    bool unplaced = false; // the call fails while it is being placed
    bool rejected = false;
    if (data) {
        CallDataLock guard(data->lock);
        if (data->callId == -1) {
            data->callId = callId;
            unplaced = true;
        } else if (data->callId != callId) {
            data = nullptr; // a record handed over with a replaced call
        }
        if (data)
            rejected = data->rejected;
    }
    if (data && rejected) {
        if (disconnected)
            dropCallData(callId);
        return;
    }
    CallData* handedOver = data ? nullptr : callDataOf(callId);
    if (!data) {
        data = new CallData;
        data->callId = callId;
        if (handedOver)
            linkTransferCall(*handedOver, *data);
        attachCallData(callId, data);
    }

    if (info->state == PJSIP_INV_STATE_CONFIRMED || disconnected)
        endTransferOf(*data);

    CallReport report;
    switch (info->state) {
    case PJSIP_INV_STATE_CALLING:
    case PJSIP_INV_STATE_CONNECTING: {
        pjsua_call_info raw;
        if (pjsua_call_get_info(callId, &raw) == PJ_SUCCESS)
            resumeCall(raw);
        break;
    }
    case PJSIP_INV_STATE_CONFIRMED: {
        // While the call is sure to exist: its streams are asked here.
        const int encrypted = computeAllMediaEncrypted(*info);
        {
            CallDataLock guard(data->lock);
            data->allMediaEncrypted = encrypted;
        }
        const std::shared_ptr<const StackSettings> settings = stackSettings();
        if (settings->autoRecording)
            postEngineEvent(new CallRecordingEvent({callId, true}));
        if (settings->autoHangUpTime >= 1)
            armDurationTimer(*data, callId, settings->autoHangUpTime);
        break;
    }
    case PJSIP_INV_STATE_DISCONNECTED:
        // The call's slot will be reused: its timer must never fire for the
        // next call, so it is cancelled here, on the stack's own report.
        attachCallData(callId, nullptr);
        cancelDurationTimer(*data);
        report.owned.reset(data);
        if (unplaced) {
            // The placing code sees the flag and leaves the record to this report.
            CallDataLock guard(data->lock);
            data->rejected = true;
        }
        break;
    default:
        break;
    }
    report.info = std::move(*info);
    report.data = data;
    postEngineEvent(new CallReportEvent(std::move(report)));
}

void onCallMediaStateCallback(pjsua_call_id callId) {
    if (!engineStarted || !engineWindowExists())
        return;
    pjsua_call_info raw;
    if (pjsua_call_get_info(callId, &raw) != PJ_SUCCESS || raw.state == PJSIP_INV_STATE_NULL ||
        raw.state == PJSIP_INV_STATE_DISCONNECTED)
        return;
    CallData* data = ensureCallData(callId);
    int recorderId = -1;
    {
        CallDataLock guard(data->lock);
        recorderId = data->recorderId;
    }
    // Stack calls only with no record locked (the stack's lock comes first).
    const pjsua_conf_port_id slot = raw.conf_slot;
    const pjsua_conf_port_id recorder =
        recorderId >= 0 ? recorderSlot(recorderId) : PJSUA_INVALID_ID;
    int heldAt = -1;
    if (raw.media_status == PJSUA_CALL_MEDIA_ACTIVE ||
        raw.media_status == PJSUA_CALL_MEDIA_REMOTE_HOLD) {
        joinConference(callId);
        if (slot != PJSUA_INVALID_ID) {
            pjsua_conf_connect(slot, 0);
            pjsua_conf_connect(0, slot);
            if (recorder != PJSUA_INVALID_ID) {
                pjsua_conf_connect(slot, recorder);
                pjsua_conf_adjust_tx_level(recorder, 1.0f);
            }
        }
    } else {
        if (recorder != PJSUA_INVALID_ID)
            pjsua_conf_adjust_tx_level(recorder, 0.0f);
        leaveConference(callId, data, true);
        if (slot != PJSUA_INVALID_ID) {
            pjsua_conf_disconnect(slot, 0);
            pjsua_conf_disconnect(0, slot);
        }
        heldAt = int(raw.connect_duration.sec + (raw.connect_duration.msec >= 500 ? 1 : 0));
    }
    {
        CallDataLock guard(data->lock);
        data->heldAtSeconds = heldAt;
    }
    // The tone generator lives on the window thread; it goes with the report.
    CallReport report;
    report.info = CallInfo::fromStack(raw);
    report.data = data;
    postEngineEvent(new MediaReportEvent(std::move(report)));
}

} // namespace tallux
