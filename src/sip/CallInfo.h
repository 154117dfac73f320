// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A deep copy of the stack's call information, safe to hand to another thread
// (the stack's own structure points into itself).
#include <QString>

#include <pjsua-lib/pjsua.h>

#include <optional>
#include <vector>

namespace tallux {

struct CallMedia {
    int index = 0;
    int type = 0; // pjmedia_type
    int direction = 0;
    int status = 0; // pjsua_call_media_status: a stream exists unless NONE or ERROR
};

struct CallInfo {
    int id = -1;
    int role = 0; // PJSIP_ROLE_UAC / PJSIP_ROLE_UAS
    int accountId = -1;
    QString localInfo;
    QString localContact;
    QString remoteInfo;
    QString remoteContact;
    QString callId;
    int state = 0;
    QString stateText;
    int lastStatus = 0;
    QString lastStatusText;
    int mediaStatus = 0;
    int mediaDirection = 0;
    int confSlot = -1;
    std::vector<CallMedia> media;
    int remoteAudioCount = 0;
    int remoteVideoCount = 0;
    long connectSeconds = 0;
    long connectMilliseconds = 0; // the part below one second
    long totalSeconds = 0;
    bool remoteOfferer = false;

    bool incoming() const { return role == PJSIP_ROLE_UAS; }
    // The connected duration rounded to whole seconds (500 ms and more up).
    int roundedDuration() const { return int(connectSeconds + (connectMilliseconds >= 500)); }

    static CallInfo fromStack(const pjsua_call_info& info);
    // The call's information now; nullopt when there is no such call. Any thread.
    static std::optional<CallInfo> read(int callId);
};

} // namespace tallux
