// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/dialpad/DialPadLevels.h"

#include "app/SettingsStore.h"

#include <algorithm>

namespace tallux {

// Holds a mute flag and a level for each audio direction and reports changes through optional
// callbacks. Every change made by a mutator ends in changed(), but only a mute click and a slider
// move go on to apply(). Steps run through moveSlider(), so they share its engine check, its
// unmuting and its write to the settings. The reload() here runs before a caller can set
// onChanged, so this first pass notifies nobody.
DialPadLevels::DialPadLevels(SettingsStore& settings) : m_settings(settings) {
    reload();
}

void DialPadLevels::reload() {
    // Clamping touches the model only: a stored 130 becomes level 100 here, while the settings
    // keep 130.
    m_speaker = {false, std::clamp(m_settings.volumeOutput, 0, 100)};
    m_microphone = {false, std::clamp(m_settings.volumeInput, 0, 100)};
    changed();
}

DialPadLevels::Channel& DialPadLevels::channel(AudioDirection direction) {
    return direction == AudioDirection::Speaker ? m_speaker : m_microphone;
}

const DialPadLevels::Channel& DialPadLevels::channel(AudioDirection direction) const {
    return direction == AudioDirection::Speaker ? m_speaker : m_microphone;
}

bool DialPadLevels::muted(AudioDirection direction) const {
    return channel(direction).muted;
}

int DialPadLevels::level(AudioDirection direction) const {
    return channel(direction).level;
}

int DialPadLevels::effectiveLevel(AudioDirection direction) const {
    const Channel& c = channel(direction);
    return c.muted ? 0 : c.level;
}

void DialPadLevels::setMuteState(AudioDirection direction, bool muted) {
    channel(direction).muted = muted;
    changed();
}

void DialPadLevels::clickMute(AudioDirection direction) {
    Channel& c = channel(direction);
    c.muted = !c.muted;
    changed();
    apply();
}

void DialPadLevels::stepLevel(AudioDirection direction, bool up) {
    const int current = channel(direction).level;
    // Returning here at the end of the range also means no unmute and no store. From 98 a step up
    // asks for 103, which moveSlider() cuts to 100.
    if (up ? current > 99 : current < 1)
        return;
    moveSlider(direction, up ? current + kStep : current - kStep);
}

void DialPadLevels::moveSlider(AudioDirection direction, int position) {
    if (engineRunning && !engineRunning())
        return;
    Channel& c = channel(direction);
    // Moving the slider of a muted direction unmutes it; the one application
    // below carries both changes.
    c.muted = false;
    c.level = std::clamp(position, 0, 100);
    (direction == AudioDirection::Speaker ? m_settings.volumeOutput : m_settings.volumeInput) =
        c.level;
    if (onStored)
        onStored();
    changed();
    apply();
}

void DialPadLevels::changed() {
    if (onChanged)
        onChanged();
}

void DialPadLevels::apply() {
    if (onApply)
        onApply();
}

} // namespace tallux
