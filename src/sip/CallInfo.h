#pragma once
// A deep copy of the stack's call information, safe to hand to another thread
// (the stack's own structure points into itself).
#include <QString>

#include <pjsua-lib/pjsua.h>

namespace tallux {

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
    int remoteAudioCount = 0;
    int remoteVideoCount = 0;
    long connectSeconds = 0;
    long totalSeconds = 0;
    bool remoteOfferer = false;

    static CallInfo fromStack(const pjsua_call_info& info);
};

} // namespace tallux
