// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The headset's buttons on the program's operations (HeadsetActions): the
// dial pad, the incoming-call windows and the call operations. While it
// exists the headset acts through it and logs to the stack's log; the dial
// pad's microphone mute shows on the headset's mute lamp. Window thread only.
#include "devices/HeadsetActions.h"

namespace tallux {

struct Desktop;

class HeadsetButtons final : public HeadsetActions {
public:
    explicit HeadsetButtons(Desktop& desktop);
    ~HeadsetButtons() override;
    HeadsetButtons(const HeadsetButtons&) = delete;
    HeadsetButtons& operator=(const HeadsetButtons&) = delete;

    void dial() override;
    void answerFirstIncoming() override;
    void declineLatestIncoming() override;
    void hangupAll() override;
    void redialLastCall() override;
    void setMicrophoneMuted(bool muted) override;

    // After the dial pad's levels were applied: the mute lamp follows the
    // microphone's mute.
    void followMicrophoneMute();

private:
    Desktop& m_desktop;
};

} // namespace tallux
