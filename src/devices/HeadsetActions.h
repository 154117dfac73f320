// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the headset's buttons do, through the program's one set of call
// operations. The windows implement it (the dial pad, the incoming-call
// windows); tests record the calls. Window thread only.

namespace tallux {

class HeadsetActions {
public:
    virtual ~HeadsetActions() = default;

    // The dial pad's "Call": dials the number box.
    virtual void dial() = 0;
    // Answers the call of the first open incoming-call window.
    virtual void answerFirstIncoming() = 0;
    // Declines through the most recently opened incoming-call window.
    virtual void declineLatestIncoming() = 0;
    // Ends every call but held and ringing incoming ones.
    virtual void hangupAll() = 0;
    virtual void redialLastCall() = 0;
    // Sets the microphone mute as the dial pad's mute button does; the
    // change comes back through Headset::setMuteIndicator.
    virtual void setMicrophoneMuted(bool muted) = 0;
};

} // namespace tallux
