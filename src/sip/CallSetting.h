// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The media the program's calls run with. Any thread.
#include <pjsua-lib/pjsua.h>

namespace tallux {

// Audio, and video only when asked for. The stack would also offer and
// accept real-time text, which nothing in the program shows.
inline pjsua_call_setting voiceCallSetting(bool video = false) {
    pjsua_call_setting setting;
    pjsua_call_setting_default(&setting);
    setting.vid_cnt = video ? 1 : 0;
    setting.txt_cnt = 0;
    return setting;
}

} // namespace tallux
