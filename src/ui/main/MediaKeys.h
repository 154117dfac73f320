// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The desktop's media keys while "Handle Media Buttons" is on: play answers
// a ringing call or dials (or holds), stop declines a ringing call or ends
// the current one, pause holds. Only while the setting is on does the
// program offer itself to the desktop as a media player, so that otherwise
// the keys stay with the user's music player. Window thread only.
#include "platform/MediaPlayer.h"

#include <memory>

namespace tallux {

struct Desktop;

void handleMediaKey(Desktop& desktop, MediaKey key);

class MediaKeys {
public:
    explicit MediaKeys(Desktop& desktop) : m_desktop(desktop) {}
    // Offers the player on the session bus, or takes it back.
    void follow(bool enabled);
    const MediaPlayer* player() const { return m_player.get(); }

private:
    Desktop& m_desktop;
    std::unique_ptr<MediaPlayer> m_player;
};

} // namespace tallux
