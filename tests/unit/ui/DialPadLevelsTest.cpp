// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/dialpad/DialPadLevels.h"
#include "app/SettingsStore.h"

#include "../QtPrinters.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

using namespace tallux;

namespace {

constexpr auto kSpeaker = AudioDirection::Speaker;
constexpr auto kMicrophone = AudioDirection::Microphone;

// Levels on a private settings record, with the hooks recorded: "apply(S,M)"
// carries the effective speaker and microphone levels the engine would set.
class DialPadLevelsTest : public ::testing::Test {
protected:
    // The settings are filled first because the levels are taken from them on construction. The
    // hooks are attached afterwards, so nothing that happens during construction is recorded.
    // Calling this again destroys the previous object, and a reference from an earlier call must
    // not be used any more.
    DialPadLevels& make(int speaker, int microphone) {
        settings.volumeOutput = speaker;
        settings.volumeInput = microphone;
        levels.emplace(settings);
        levels->onApply = [this] {
            hooks << QStringLiteral("apply(%1,%2)")
                         .arg(levels->effectiveLevel(kSpeaker))
                         .arg(levels->effectiveLevel(kMicrophone));
        };
        levels->onStored = [this] {
            hooks << QStringLiteral("stored");
        };
        levels->engineRunning = [this] {
            return running;
        };
        levels->onChanged = [this] {
            hooks << QStringLiteral("shown(%1,%2)")
                         .arg(levels->effectiveLevel(kSpeaker))
                         .arg(levels->effectiveLevel(kMicrophone));
        };
        return *levels;
    }

    SettingsStore settings;
    // Optional because it can be built only once a test has chosen the stored levels. It is
    // declared after the settings, so it is destroyed before them.
    std::optional<DialPadLevels> levels;
    QStringList hooks;
    bool running = true;
};

TEST_F(DialPadLevelsTest, StartsUnmutedWithTheStoredLevelsInRange) {
    DialPadLevels& l = make(150, -5);
    // Stored values outside 0 to 100 are pulled to the nearer end: 150 becomes 100 and -5 becomes
    // 0. Loading them calls no hook.
    EXPECT_EQ(l.level(kSpeaker), 100);
    EXPECT_EQ(l.level(kMicrophone), 0);
    EXPECT_FALSE(l.muted(kSpeaker));
    EXPECT_FALSE(l.muted(kMicrophone));
    EXPECT_TRUE(hooks.isEmpty());
}

TEST_F(DialPadLevelsTest, MuteClickAppliesSilenceButKeepsTheLevel) {
    DialPadLevels& l = make(80, 60);
    l.clickMute(kMicrophone);
    l.clickMute(kSpeaker);
    // The dial pad shows each change before the engine applies it.
    EXPECT_EQ(hooks, QStringList({QStringLiteral("shown(80,0)"), QStringLiteral("apply(80,0)"),
                                  QStringLiteral("shown(0,0)"), QStringLiteral("apply(0,0)")}));
    // Muting lowers the effective level to 0 but leaves the level itself at 80, which is what the
    // next click brings back. The microphone stays muted, hence "apply(80,0)".
    EXPECT_EQ(l.level(kSpeaker), 80);
    l.clickMute(kSpeaker);
    EXPECT_EQ(hooks.last(), QStringLiteral("apply(80,0)"));
}

TEST_F(DialPadLevelsTest, MovingAMutedSliderUnmutesStoresAndApplies) {
    DialPadLevels& l = make(80, 60);
    l.setMuteState(kSpeaker, true);
    EXPECT_EQ(hooks, QStringList(QStringLiteral("shown(0,60)"))) << "set, not applied";
    hooks.clear();
    // One move does three things in a fixed order: the new level is stored, then shown, then
    // applied. The hooks already report 30 rather than 0, so the mute is lifted before the first
    // of them reads the level.
    l.moveSlider(kSpeaker, 30);
    EXPECT_FALSE(l.muted(kSpeaker));
    EXPECT_EQ(settings.volumeOutput, 30);
    EXPECT_EQ(settings.volumeInput, 60);
    EXPECT_EQ(hooks, QStringList({QStringLiteral("stored"), QStringLiteral("shown(30,60)"),
                                  QStringLiteral("apply(30,60)")}));
}

// Steps that would leave the range, and any level change while the engine is
// stopped, change nothing and reach neither the settings nor the engine.
TEST_F(DialPadLevelsTest, IgnoredLevelChanges) {
    const struct {
        const char* name;
        int level;
        bool engineRunning;
        bool up;
    } cases[] = {
        {"up at 100", 100, true, true},
        {"down at 0", 0, true, false},
        {"up while stopped", 50, false, true},
        {"down while stopped", 50, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hooks.clear();
        // Set before the steps, since the levels ask for the engine's state through a hook. Each
        // case builds fresh levels, so none inherits a level or mute from the one before.
        running = c.engineRunning;
        DialPadLevels& l = make(c.level, c.level);
        l.stepLevel(kSpeaker, c.up);
        l.stepLevel(kMicrophone, c.up);
        EXPECT_EQ(l.level(kSpeaker), c.level);
        EXPECT_EQ(l.level(kMicrophone), c.level);
        EXPECT_EQ(settings.volumeOutput, c.level);
        EXPECT_TRUE(hooks.isEmpty()) << hooks.join(u'|').toStdString();
    }
}

} // namespace
