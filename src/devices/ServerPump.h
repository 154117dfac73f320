// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One direction of an open sound device: a libpulse stream on one sink or
// source, and a thread of its own that hands frames to the stack and takes
// them from it. The server paces it: a frame is asked for only when the
// server wants one (playback) or has one (capture). While a sink takes
// nothing (a sink that starts late, a stalled or vanished one), playback
// keeps time by itself and drops what the sink does not take: the stack's
// conference bridge runs on these frames, and a call's packets must not wait
// for the sink.
//
// Threads: start, stop and the accessors are called by whoever opens and
// closes the stack's sound device (window thread or a stack thread), never
// by the stack's callbacks. The stack's callbacks run on the pump's own
// thread with no lock of ours held, so they may take the stack's locks; the
// libpulse callbacks only wake that thread.
#include "devices/SoundServerConnection.h"

#include <pjmedia/audiodev.h>
#include <pulse/stream.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tallux {

// Buffer sizes asked of the server, in frames of the stack (20 ms each as
// the stack opens its device): the server keeps this much queued for
// playback and hands capture over frame by frame.
constexpr unsigned kPlaybackTargetFrames = 2;
constexpr unsigned kCaptureFragmentFrames = 1;
// How long playback waits for the server before it keeps time itself.
constexpr unsigned kPlaybackStallFrames = kPlaybackTargetFrames + 1;

class ServerPump {
public:
    enum class Direction { Playback, Capture };
    struct Format {
        unsigned clockRate = 0;
        unsigned channels = 0;
        unsigned samplesPerFrame = 0; // all channels
    };

    ServerPump(SoundServerConnection& connection, Direction direction, std::string device,
               const Format& format, pjmedia_aud_stream* owner, void* userData,
               pjmedia_aud_rec_cb recordCallback, pjmedia_aud_play_cb playCallback);
    ~ServerPump();
    ServerPump(const ServerPump&) = delete;
    ServerPump& operator=(const ServerPump&) = delete;

    // Connects to the device and starts the thread. Waits for the server's
    // answer at most openWait: a device that is gone fails here, a slow
    // server is not waited for longer (the thread starts on its answer).
    pj_status_t start(std::chrono::milliseconds openWait);
    // Ends the thread, then the server stream. Idempotent.
    void stop();

    const std::string& device() const { return m_device; }
    Direction direction() const { return m_direction; }
    // The buffering the server agreed to, in milliseconds (0 before it did).
    unsigned bufferMs() const { return m_bufferMs; }
    // The latency the server measures now: what is queued plus the device's
    // own (for playback, until a sample written now is heard). Asks the server.
    std::optional<unsigned> measuredLatencyMs(std::chrono::milliseconds timeout);

    // Playback underruns in this process, for benchmarks and diagnostics.
    static std::uint64_t underflowCount();

private:
    void run();
    void wake();
    void play();
    void playDropped();
    void record();
    void nextFrame(); // asks the stack for the playback frame in m_frame
    // Under the connection's lock: whether the stream ended, how much the
    // server wants written (-1 on failure), what it captured.
    bool failedLocked();
    std::ptrdiff_t writableLocked();
    bool takeCapturedLocked(); // false on failure
    void reportFailure();
    void readBufferAttributesLocked();
    void releaseStreamLocked();

    SoundServerConnection& m_connection;
    const Direction m_direction;
    const std::string m_device;
    const Format m_format;
    const std::size_t m_frameBytes;
    pjmedia_aud_stream* const m_owner;
    void* const m_userData;
    const pjmedia_aud_rec_cb m_recordCallback;
    const pjmedia_aud_play_cb m_playCallback;

    pa_stream* m_stream = nullptr; // under the connection's lock
    std::thread m_thread;
    std::mutex m_wakeMutex;
    std::condition_variable m_wakeCondition;
    bool m_woken = false;  // under m_wakeMutex
    bool m_quit = false;   // under m_wakeMutex
    bool m_failed = false; // pump thread, after start
    std::atomic<unsigned> m_bufferMs{0};
    const std::chrono::microseconds m_frameTime;
    // When playback next keeps time itself unless the server asks first; pump thread.
    std::chrono::steady_clock::time_point m_nextOwnFrame;
    std::uint64_t m_timestamp = 0; // samples per channel; pump thread
    std::vector<char> m_frame;     // pump thread
    std::vector<char> m_pending;   // captured bytes short of a frame; pump thread
};

} // namespace tallux
