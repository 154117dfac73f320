// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// An MP3 file written from the conference bridge: a media port that takes
// the bridge's frames (16-bit PCM), has an MP3 encoder turn them into MP3
// frames and appends those to the file. LAME is the encoder; another one
// can stand in (tests give one that fails).
//
// Threads: created and destroyed by whoever creates and destroys the
// recording (window thread); the bridge hands it frames on the sound
// device's thread.
#include <QString>

#include <pjmedia/port.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tallux {

class Mp3Encoder {
public:
    virtual ~Mp3Encoder() = default;
    // False when the encoder cannot encode this format.
    virtual bool start(unsigned clockRate, unsigned channels) = 0;
    // Appends the MP3 bytes of these samples (interleaved); false on failure.
    virtual bool encode(const std::int16_t* samples, unsigned samplesPerChannel,
                        std::vector<unsigned char>& out) = 0;
    // Appends what the encoder still holds; false on failure.
    virtual bool finish(std::vector<unsigned char>& out) = 0;
};

using Mp3EncoderFactory = std::function<std::unique_ptr<Mp3Encoder>()>;

// The LAME encoder (constant bit rate, speech quality).
std::unique_ptr<Mp3Encoder> makeLameEncoder();

// Creates the file (open to its owner alone) and the port. When the encoder
// cannot start or the file cannot be written, nothing is left on disk and
// the status says why. The port closes the file when destroyed.
pj_status_t createMp3Writer(const QString& path, unsigned clockRate, unsigned channels,
                            unsigned samplesPerFrame, std::unique_ptr<Mp3Encoder> encoder,
                            pjmedia_port** port);

} // namespace tallux
