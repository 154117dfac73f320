// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/CallInfo.h"

#include "app/Address.h"
#include "sip/CallQueries.h"

namespace tallux {

namespace {
// Copies the stack's call structure into a CallInfo whose strings are its own. read first gets the
// current state through stackCallInfo and passes it to fromStack, which also serves callers that
// already hold such a structure. Each pj_str_t goes through text with its length, since these
// strings need not end in a zero byte.
QString text(const pj_str_t& s) {
    return fromStackString(s.ptr, s.slen);
}
} // namespace

std::optional<CallInfo> CallInfo::read(int callId) {
    pjsua_call_info info;
    if (!stackCallInfo(callId, info))
        return std::nullopt;
    return fromStack(info);
}

CallInfo CallInfo::fromStack(const pjsua_call_info& info) {
    CallInfo copy;
    copy.id = info.id;
    copy.role = info.role;
    copy.accountId = info.acc_id;
    copy.localInfo = text(info.local_info);
    copy.localContact = text(info.local_contact);
    copy.remoteInfo = text(info.remote_info);
    copy.remoteContact = text(info.remote_contact);
    copy.callId = text(info.call_id);
    copy.state = info.state;
    copy.stateText = text(info.state_text);
    copy.lastStatus = info.last_status;
    copy.lastStatusText = text(info.last_status_text);
    copy.mediaStatus = info.media_status;
    copy.mediaDirection = info.media_dir;
    copy.confSlot = info.conf_slot;
    // Only the first media_cnt entries are filled in; a call without media leaves the vector
    // empty.
    for (unsigned i = 0; i < info.media_cnt; ++i)
        copy.media.push_back({int(info.media[i].index), int(info.media[i].type),
                              int(info.media[i].dir), int(info.media[i].status)});
    copy.remoteAudioCount = int(info.rem_aud_cnt);
    copy.remoteVideoCount = int(info.rem_vid_cnt);
    copy.connectSeconds = info.connect_duration.sec;
    // A connection of 61.7 s arrives as 61 and 700, which roundedDuration makes 62.
    copy.connectMilliseconds = info.connect_duration.msec;
    copy.totalSeconds = info.total_duration.sec;
    copy.remoteOfferer = info.rem_offerer;
    return copy;
}

} // namespace tallux
