// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The per-call record shared by the stack threads and the window thread. It is
// attached to the stack's call as its user data; every field is read and
// written with the record's own lock held.
#include <QString>

#include <pjsua-lib/pjsua.h>

#include <memory>
#include <mutex>

namespace tallux {

struct ToneGenerator;

struct CallData {
    CallData();
    ~CallData();
    CallData(const CallData&) = delete;
    CallData& operator=(const CallData&) = delete;

    std::recursive_mutex lock;

    int callId = -1; // -1 while the call is not placed yet
    ToneGenerator* toneGenerator = nullptr;
    int recorderId = -1;
    pj_timer_entry durationTimer; // id: the call id while armed, -1 otherwise
    int durationLimitSeconds = 0; // the limit the timer was armed with
    bool hungUpLocally = false;
    int allMediaEncrypted = 0;
    unsigned lastRxPackets = 0;
    unsigned lastRxLost = 0;
    QString displayName;
    QString diversion;
    QString assertedIdentity;
    QString dtmfQueue;
    QString replaces; // the INVITE's Replaces header, for a pickup
    QString endReason;
    bool inConference = false;
    bool answerNow = false;
    bool forwardNow = false;
    bool rejected = false;
    int heldAtSeconds = -1;
    int durationSeconds = -1;
    // A transfer the peer asked for and this side accepted: under way from
    // the REFER until the new call it placed is confirmed or ends.
    bool transferPending = false;
    qint64 transferAcceptedMs = 0; // when it was accepted (ms since 1970)
    int transferCallId = -1;       // the new call, once it appeared
    int transferOf = -1;           // on the new call: the call that was transferred
    int redirectsFollowed = 0;     // 3xx redirections this call followed
};

using CallDataLock = std::lock_guard<std::recursive_mutex>;

// The record attached to a call, or null. Any thread.
CallData* callDataOf(pjsua_call_id callId);
// The attached record, made and attached when the call has none. Any thread.
CallData* ensureCallData(pjsua_call_id callId);
// Attaches (or, with null, detaches) a record.
void attachCallData(pjsua_call_id callId, CallData* data);

// True when the call's record marks it as a member of the local conference.
bool isInConference(pjsua_call_id callId);

} // namespace tallux
