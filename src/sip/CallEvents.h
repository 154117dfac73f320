// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The events of the call handling, posted to the engine's event target: the
// call and media state with their record, and the work that operations hand
// to the window thread in order.
#include "app/Events.h"
#include "sip/CallData.h"
#include "sip/CallInfo.h"

#include <memory>

namespace tallux {

// A call report with its record. A DISCONNECTED report owns the record, which
// was detached from the call; the others only point to it.
struct CallReport {
    CallInfo info;
    CallData* data = nullptr;
    std::shared_ptr<CallData> owned;
};
struct CallAnswer {
    int callId = -1;
    int code = 0; // negative: refuse with that status; otherwise video stream count
};
struct CallRecording {
    int callId = -1;
    bool start = false;
};

using CallReportEvent = TypedEvent<UM_ON_CALL_STATE, CallReport>;
using IncomingReportEvent = TypedEvent<UM_ON_INCOMING_CALL, CallReport>;
using MediaReportEvent = TypedEvent<UM_ON_CALL_MEDIA_STATE, CallReport>;
using CallAnswerEvent = TypedEvent<UM_CALL_ANSWER, CallAnswer>;
using CallHangupEvent = TypedEvent<UM_CALL_HANGUP, int>;
using CallTabUpdateEvent = TypedEvent<UM_CALL_TAB_UPDATE, int>;
using ShowIncomingEvent = TypedEvent<UM_SHOW_INCOMING, int>;
using PlaybackDoneEvent = TypedEvent<UM_PLAYBACK_DONE>;
using CallRecordingEvent = TypedEvent<UM_CALL_RECORDING, CallRecording>;

} // namespace tallux
