// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Short sounds through the stack's conference bridge: the ring tone, the
// ringback of outgoing calls, the call-waiting and answer beep and the
// hang-up sound. One sound plays at a time; a new one stops the last.
//   ring tone             looped, on the ring device, at `volumeRing`
//   the others            once, on the call device, at 0.4
// While no call uses the bridge, the sound device is switched to the
// sound's device (keeping the capture device); during a call it is left as
// it is. Window thread only.
#include <QString>

#include <functional>

namespace tallux {

// The sound files (ours: generated tones), beside the program.
inline const QString kRingToneFile = QStringLiteral("ringtone.wav");
inline const QString kRingbackFile = QStringLiteral("ringing.wav");
inline const QString kBeepFile = QStringLiteral("ringing2.wav");
inline const QString kHangupFile = QStringLiteral("hangup.wav");

inline constexpr float kOnceSoundLevel = 0.4f;

// Where a sound file is: a path with a folder as it is; a bare name beside
// the program, else in the installed sounds folder (<prefix>/share/tallux/sounds
// beside <prefix>/bin), else beside the program all the same.
QString soundFilePath(const QString& file, const QString& programFolder);

// Plays the file once. `ended` runs on the window thread when its last
// sample has played, or at once when it cannot play (so that whatever waits
// for it goes on); not when another sound or stopSound cuts it short.
void playSoundOnce(const QString& file, std::function<void()> ended = {});
// Plays the ring tone, the user's file or, when empty, the default one.
void playRingTone(const QString& file);
void stopSound();
// Stops the current sound when it is the ring tone.
void stopRingTone();

// A try of ring settings not saved yet: plays the ring tone file (the
// default one when empty) once, at `volume` (0-100) on the ring device named
// `ringDevice`. The stored volume and ring device stay as they are.
void previewRingTone(const QString& file, int volume, const QString& ringDevice);
// Stops the current sound when it is such a try.
void stopRingTonePreview();

// Whether the ring tone plays now.
bool ringTonePlaying();

} // namespace tallux
