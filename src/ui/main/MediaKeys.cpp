// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/main/MediaKeys.h"

#include "sip/AnswerCall.h"
#include "sip/CallQueries.h"
#include "sip/EndCall.h"
#include "sip/HoldCall.h"
#include "ui/dialpad/DialPad.h"
#include "ui/shell/Desktop.h"

namespace tallux {

// Turns media keys into call actions and holds the player that delivers them while the setting is
// on. The first ringing call takes precedence for play and stop, with -1 standing for none, since
// call ids start at 0.
void handleMediaKey(Desktop& desktop, MediaKey key) {
    const int ringing = desktop.incomingCalls.isEmpty() ? -1 : desktop.incomingCalls.first();
    switch (key) {
    case MediaKey::PlayPause:
    case MediaKey::Play:
        if (ringing >= 0) {
            answerCall(ringing, 0);
        } else if (DialPad* pad = dialPadOf(desktop); pad && pad->callReady()) {
            pad->dial();
        } else {
            // With nothing ringing or ready to dial, play becomes a hold toggle.
            toggleHold();
        }
        break;
    case MediaKey::Stop:
        if (ringing >= 0) {
            declineIncomingCall(ringing);
        } else if (const int current = currentCallId(); current >= 0) {
            endCall(current);
        }
        break;
    case MediaKey::Pause:
        toggleHold();
        break;
    }
}

void MediaKeys::follow(bool enabled) {
    if (!enabled) {
        m_player.reset();
        return;
    }
    // Enabling twice keeps the existing player, so it is not offered anew.
    if (!m_player)
        m_player =
            std::make_unique<MediaPlayer>([this](MediaKey key) { handleMediaKey(m_desktop, key); });
}

} // namespace tallux
