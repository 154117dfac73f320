// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The dial pad's speaker and microphone: the two mute buttons and the two
// level sliders, without their widgets. The dial pad shows this model; the
// command line's microphone and speaker words act on it. Window thread only.
#include <functional>

namespace tallux {

class SettingsStore;

enum class AudioDirection { Speaker, Microphone };

class DialPadLevels {
public:
    static constexpr int kStep = 5;

    // The levels come from `volumeOutput` and `volumeInput` of `settings`,
    // which also receives every later level change.
    explicit DialPadLevels(SettingsStore& settings);

    // Start-up of the page: both levels read again (0-100), both mute flags
    // cleared. Nothing is applied.
    void reload();

    bool muted(AudioDirection direction) const;
    // Slider position, 0-100.
    int level(AudioDirection direction) const;
    // What the direction should carry: 0 while muted, else its level.
    int effectiveLevel(AudioDirection direction) const;

    // Sets the button's state without running its click handler.
    void setMuteState(AudioDirection direction, bool muted);
    // A click on the mute button: toggles the flag, then applies the levels.
    void clickMute(AudioDirection direction);
    // The "+" and "_" labels at the slider's ends: 5 up or down, within
    // 0-100; nothing at the end of the range.
    void stepLevel(AudioDirection direction, bool up);
    // The slider moved to `position`: a muted direction is unmuted first, then
    // the level is stored in the settings and applied. Ignored while the
    // engine does not run.
    void moveSlider(AudioDirection direction, int position);

    // Called after every change of a mute flag or a level: the engine applies
    // both effective levels to the conference bridge.
    std::function<void()> onApply;
    // Called after a mute flag or a level changed, before it is applied, and
    // after a reload: the dial pad shows them.
    std::function<void()> onChanged;
    // Called after a level was written to the settings: the main window
    // restarts its settings-save timer.
    std::function<void()> onStored;
    // Whether the engine runs; unset counts as running.
    std::function<bool()> engineRunning;

private:
    struct Channel {
        bool muted = false;
        int level = 100;
    };
    Channel& channel(AudioDirection direction);
    const Channel& channel(AudioDirection direction) const;
    void changed();
    void apply();

    SettingsStore& m_settings;
    Channel m_speaker;
    Channel m_microphone;
};

} // namespace tallux
