// SPDX-License-Identifier: GPL-2.0-or-later
#include "devices/ServerPump.h"

#include <pj/os.h>
#include <pjmedia/event.h>
#include <pulse/proplist.h>

#include <algorithm>
#include <cstring>

namespace tallux {

namespace {

// Belongs to the PA_SAMPLE_S16NE format that start() asks for: both must change together, or every
// byte count here is wrong.
constexpr unsigned kBytesPerSample = 2;
// Shared by all pumps in the process and raised from libpulse callbacks, hence atomic. It is not
// reset when a stream ends.
std::atomic<std::uint64_t> g_underflows{0};

// The caller owns the returned list and must free it once the stream has been created from it.
pa_proplist* streamProperties(ServerPump::Direction direction) {
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "phone");
    // The stack cancels echo itself when asked to; the server's canceller
    // would also move the streams to a device of its own, off the chosen one.
    pa_proplist_sets(properties, PA_PROP_FILTER_SUPPRESS, "echo-cancel");
    pa_proplist_sets(properties, PA_PROP_MEDIA_NAME,
                     direction == ServerPump::Direction::Playback ? "Phone output" : "Phone input");
    return properties;
}

} // namespace

// Only computes sizes; nothing is opened before start(). For 16000 Hz, one channel and 320 samples
// per frame, a frame is 640 bytes and lasts 320 * 1000000 / 16000 = 20000 microseconds. Without a
// clock rate the same 20 ms is assumed, which avoids a division by zero.
ServerPump::ServerPump(SoundServerConnection& connection, Direction direction, std::string device,
                       const Format& format, pjmedia_aud_stream* owner, void* userData,
                       pjmedia_aud_rec_cb recordCallback, pjmedia_aud_play_cb playCallback)
    : m_connection(connection), m_direction(direction), m_device(std::move(device)),
      m_format(format), m_frameBytes(std::size_t(format.samplesPerFrame) * kBytesPerSample),
      m_owner(owner), m_userData(userData), m_recordCallback(recordCallback),
      m_playCallback(playCallback),
      m_frameTime(std::chrono::microseconds(
          format.clockRate ? std::uint64_t(format.samplesPerFrame / std::max(1u, format.channels)) *
                                 1000000 / format.clockRate
                           : 20000)),
      m_frame(m_frameBytes) {}

// A joinable std::thread must not be destroyed, and the libpulse callbacks hold `this`, so both
// have to end before the members go.
ServerPump::~ServerPump() {
    stop();
}

std::uint64_t ServerPump::underflowCount() {
    return g_underflows.load();
}

// Runs on libpulse's loop thread with the connection's lock held, so the lock order is connection
// first, then m_wakeMutex. Nobody may take the connection's lock while holding m_wakeMutex. The
// flag keeps a wake that arrives while the pump is busy, and several wakes collapse into one pass.
void ServerPump::wake() {
    {
        const std::lock_guard<std::mutex> guard(m_wakeMutex);
        m_woken = true;
    }
    m_wakeCondition.notify_one();
}

// Creates and connects the stream under the connection's lock, waits for its answer, then starts
// run(). Each failing path leaves m_stream null, so start() can be called again.
pj_status_t ServerPump::start(std::chrono::milliseconds openWait) {
    if (m_thread.joinable())
        return PJ_SUCCESS;
    {
        SoundServerConnection::Lock lock(m_connection);
        pa_context* context = m_connection.context();
        if (!context || pa_context_get_state(context) != PA_CONTEXT_READY)
            return PJMEDIA_EAUD_SYSERR;
        const pa_sample_spec sampleFormat{PA_SAMPLE_S16NE, m_format.clockRate,
                                          static_cast<uint8_t>(m_format.channels)};
        pa_proplist* properties = streamProperties(m_direction);
        m_stream =
            pa_stream_new_with_proplist(context, nullptr, &sampleFormat, nullptr, properties);
        pa_proplist_free(properties);
        if (!m_stream)
            return PJMEDIA_EAUD_BADFORMAT;

        // One callback serves two waiters: the signal ends waitLocked() further down, and wake()
        // tells the pump thread about a stream that becomes ready or fails later.
        pa_stream_set_state_callback(
            m_stream,
            [](pa_stream*, void* data) {
                auto* self = static_cast<ServerPump*>(data);
                pa_threaded_mainloop_signal(self->m_connection.mainloop(), 0);
                self->wake();
            },
            this);
        const auto wakeOnData = [](pa_stream*, size_t, void* data) {
            static_cast<ServerPump*>(data)->wake();
        };
        // uint32_t(-1) leaves a value to the server; only the fields that matter for the chosen
        // direction are set afterwards.
        pa_buffer_attr attributes;
        attributes.maxlength = uint32_t(-1);
        attributes.prebuf = uint32_t(-1);
        attributes.fragsize = uint32_t(-1);
        attributes.tlength = uint32_t(-1);
        attributes.minreq = uint32_t(-1);
        // The server sizes its own device buffer from these (adjusted latency),
        // so that what it adds stays close to what we queue.
        const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY);
        int connected;
        if (m_direction == Direction::Playback) {
            pa_stream_set_write_callback(m_stream, wakeOnData, this);
            pa_stream_set_underflow_callback(
                m_stream, [](pa_stream*, void*) { ++g_underflows; }, nullptr);
            // With frames of 640 bytes the server aims to keep 1280 bytes queued, and asks for
            // more in steps of at least 640, so a request normally has room for a whole frame.
            attributes.tlength = uint32_t(m_frameBytes * kPlaybackTargetFrames);
            attributes.minreq = uint32_t(m_frameBytes);
            connected = pa_stream_connect_playback(m_stream, m_device.c_str(), &attributes, flags,
                                                   nullptr, nullptr);
        } else {
            pa_stream_set_read_callback(m_stream, wakeOnData, this);
            attributes.fragsize = uint32_t(m_frameBytes * kCaptureFragmentFrames);
            connected = pa_stream_connect_record(m_stream, m_device.c_str(), &attributes, flags);
        }
        if (connected < 0) {
            releaseStreamLocked();
            return PJMEDIA_EAUD_SYSERR;
        }
        // waitLocked() releases the connection's lock while it sleeps, which lets the loop thread
        // move the stream to its next state.
        pa_stream* stream = m_stream;
        m_connection.waitLocked(
            [stream] {
                const pa_stream_state_t state = pa_stream_get_state(stream);
                return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
            },
            openWait);
        // A stream still being created when openWait runs out counts as good and is kept. Only a
        // failed or terminated one is refused here. Its buffer size is then read later, by
        // writableLocked() or takeCapturedLocked().
        const pa_stream_state_t state = pa_stream_get_state(m_stream);
        if (!PA_STREAM_IS_GOOD(state)) {
            releaseStreamLocked();
            return PJMEDIA_EAUD_INVDEV;
        }
        if (state == PA_STREAM_READY)
            readBufferAttributesLocked();
    }
    {
        // An earlier stop() leaves m_quit set; without this reset a restarted thread would return
        // at once.
        const std::lock_guard<std::mutex> guard(m_wakeMutex);
        m_quit = false;
        m_woken = true; // a ready stream may already want data
    }
    // Needs no lock because the thread that uses it does not exist yet.
    m_failed = false;
    m_thread = std::thread([this] { run(); });
    return PJ_SUCCESS;
}

// Must not run on the pump's own thread, which cannot join itself, nor with the connection's lock
// held: play() and record() need that lock to finish, so the join would never return.
void ServerPump::stop() {
    if (m_thread.joinable()) {
        {
            const std::lock_guard<std::mutex> guard(m_wakeMutex);
            m_quit = true;
        }
        m_wakeCondition.notify_one();
        m_thread.join();
    }
    // Taken only after the join, when the pump thread can no longer touch the stream.
    SoundServerConnection::Lock lock(m_connection);
    releaseStreamLocked();
}

void ServerPump::releaseStreamLocked() {
    if (!m_stream)
        return;
    // Callbacks are cleared first because disconnecting changes the stream's state, which would
    // otherwise call back into this object.
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    pa_stream_set_underflow_callback(m_stream, nullptr, nullptr);
    // A stream that has failed or ended is no longer connected, so it only needs its reference
    // dropped.
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
        pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
}

void ServerPump::readBufferAttributesLocked() {
    const pa_buffer_attr* attributes = pa_stream_get_buffer_attr(m_stream);
    if (!attributes)
        return;
    // tlength is what the server keeps queued for playback, fragsize the size of the pieces it
    // delivers for capture. They may differ from what start() asked for.
    const uint32_t bytes =
        m_direction == Direction::Playback ? attributes->tlength : attributes->fragsize;
    const std::size_t bytesPerSecond =
        std::size_t(m_format.clockRate) * m_format.channels * kBytesPerSample;
    // 1280 bytes at 16000 Hz mono are 1280 * 1000 / 32000 = 40 ms; fractions are cut off.
    m_bufferMs = unsigned(std::size_t(bytes) * 1000 / bytesPerSecond);
}

// Blocks for up to `timeout` while the server answers. Empty means there is no ready stream, no
// answer in time or no usable timing data.
std::optional<unsigned> ServerPump::measuredLatencyMs(std::chrono::milliseconds timeout) {
    SoundServerConnection::Lock lock(m_connection);
    if (!m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return std::nullopt;
    // start() does not ask for automatic timing updates, so the data that pa_stream_get_latency()
    // works from has to be fetched first.
    if (!m_connection.runLocked(pa_stream_update_timing_info(m_stream, nullptr, nullptr), timeout))
        return std::nullopt;
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(m_stream, &latency, &negative) < 0)
        return std::nullopt;
    // A negative latency is reported as 0. Otherwise microseconds are rounded to the nearest
    // millisecond: 37600 becomes 38.
    return negative ? 0u : unsigned((latency + 500) / 1000);
}

// The pump thread's loop. Capture acts only when woken; playback also acts when m_nextOwnFrame
// passes, so the stack keeps getting its frame requests from a silent sink.
void ServerPump::run() {
    // PJLIB must know a thread before that thread calls into it. The descriptor is the storage for
    // that registration, so it lives on this thread's stack until run() returns.
    pj_thread_desc descriptor{};
    pj_thread_t* thread = nullptr;
    pj_thread_register(m_direction == Direction::Playback ? "snd-play" : "snd-rec", descriptor,
                       &thread);
    const bool playback = m_direction == Direction::Playback;
    // The first deadline leaves the server three frames, 60 ms with 20 ms frames, to ask before
    // playback keeps time itself.
    m_nextOwnFrame = std::chrono::steady_clock::now() + kPlaybackStallFrames * m_frameTime;
    for (;;) {
        bool woken = false;
        {
            std::unique_lock<std::mutex> guard(m_wakeMutex);
            const auto ready = [this] {
                return m_woken || m_quit;
            };
            if (playback)
                m_wakeCondition.wait_until(guard, m_nextOwnFrame, ready);
            else
                m_wakeCondition.wait(guard, ready);
            // Checked before any work, so a stop wins over data that arrived at the same time.
            if (m_quit)
                return;
            woken = m_woken;
            // Cleared before the work, not after it: a wake that comes during play() or record()
            // then causes another pass instead of being lost.
            m_woken = false;
        }
        if (!playback) {
            // After a failure the capture thread stays, idle, until stop() joins it.
            if (!m_failed)
                record();
            continue;
        }
        if (woken && !m_failed)
            play();
        // play() moves the deadline forward with each frame it hands over, so this is true only
        // when the server took none in time.
        if (std::chrono::steady_clock::now() >= m_nextOwnFrame)
            playDropped();
    }
}

// Called without the connection's lock, because the callback may take the stack's own locks.
void ServerPump::nextFrame() {
    pjmedia_frame frame{};
    frame.type = PJMEDIA_FRAME_TYPE_AUDIO;
    frame.buf = m_frame.data();
    frame.size = m_frameBytes;
    frame.timestamp.u64 = m_timestamp;
    m_playCallback(m_userData, &frame);
    // The stack changes the type when it has nothing to play; the buffer may then still hold the
    // previous frame, so it is filled with silence.
    if (frame.type != PJMEDIA_FRAME_TYPE_AUDIO)
        std::memset(m_frame.data(), 0, m_frameBytes);
    // Counts samples per channel: a stereo frame of 640 samples advances it by 320. Dropped frames
    // count too, so the stack sees an unbroken clock.
    m_timestamp += m_format.samplesPerFrame / m_format.channels;
}

// The server took nothing for a while: one frame on our own clock, which
// the sink never hears (writing it would only add to the delay once the sink
// plays). Also after a failure, until the device is closed.
void ServerPump::playDropped() {
    nextFrame();
    // After a long sleep of this thread the clock starts anew rather than
    // catching up in a burst.
    const auto now = std::chrono::steady_clock::now();
    // With 20 ms frames and a deadline at 100 ms, waking at 101 sets the next one to 120, so small
    // delays do not add up. Waking at 200 is more than 60 ms late, so the next is 220.
    if (now - m_nextOwnFrame > kPlaybackStallFrames * m_frameTime)
        m_nextOwnFrame = now;
    m_nextOwnFrame += m_frameTime;
}

// Has to be asked again each time the connection's lock was released, since the stream may have
// failed in between.
bool ServerPump::failedLocked() {
    return !m_stream || !PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream));
}

// What the server wants written now (0 while the stream is not ready yet),
// or -1 once it failed.
std::ptrdiff_t ServerPump::writableLocked() {
    if (failedLocked())
        return -1;
    if (pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return 0;
    // Zero means the sizes were not read yet, as when the stream became ready only after start()
    // stopped waiting.
    if (m_bufferMs == 0)
        readBufferAttributesLocked();
    const std::size_t writable = pa_stream_writable_size(m_stream);
    // The library's error value becomes 0, "nothing wanted now"; a stream that really ended is
    // caught by failedLocked() on the next call.
    return writable == std::size_t(-1) ? 0 : std::ptrdiff_t(writable);
}

// Fills whatever room the server reports, one whole frame at a time. The lock is taken to ask and
// to write, but released while the stack produces the frame.
void ServerPump::play() {
    const auto frameBytes = std::ptrdiff_t(m_frameBytes);
    std::ptrdiff_t writable;
    {
        SoundServerConnection::Lock lock(m_connection);
        writable = writableLocked();
    }
    // Room for less than a frame is left for a later request: with 1500 bytes wanted and 640 per
    // frame, two frames go out. The amount is asked anew after each write, so it may also grow
    // meanwhile.
    while (writable >= frameBytes) {
        nextFrame();
        // Any frame taken for the server postpones the pump's own clock, so the two do not both
        // ask the stack for the same time span.
        m_nextOwnFrame = std::chrono::steady_clock::now() + kPlaybackStallFrames * m_frameTime;
        {
            SoundServerConnection::Lock lock(m_connection);
            if (failedLocked() || pa_stream_write(m_stream, m_frame.data(), m_frameBytes, nullptr,
                                                  0, PA_SEEK_RELATIVE) < 0)
                writable = -1;
            else
                writable = writableLocked();
        }
        // Lets stop() get through even while the server keeps asking for more.
        const std::lock_guard<std::mutex> guard(m_wakeMutex);
        if (m_quit)
            return;
    }
    if (writable < 0) {
        // Set before reporting, and run() then no longer calls play(), so a failure is reported
        // once per start.
        m_failed = true;
        reportFailure();
    }
}

// Moves all that the server has captured into m_pending, behind the rest of the previous pass. A
// stream that is not ready yet is healthy but delivers nothing.
bool ServerPump::takeCapturedLocked() {
    if (failedLocked())
        return false;
    if (pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return true;
    if (m_bufferMs == 0)
        readBufferAttributesLocked();
    while (pa_stream_readable_size(m_stream) > 0) {
        const void* data = nullptr;
        std::size_t size = 0;
        if (pa_stream_peek(m_stream, &data, &size) < 0)
            return false;
        // An empty buffer has no fragment to drop, so the loop has to end before pa_stream_drop().
        if (size == 0)
            break;
        if (data) {
            const char* bytes = static_cast<const char*>(data);
            m_pending.insert(m_pending.end(), bytes, bytes + size);
        } else {
            m_pending.insert(m_pending.end(), size, 0); // a hole: silence
        }
        // Peeking does not consume: without the drop the next round would read the same fragment
        // again. Holes have to be dropped too.
        pa_stream_drop(m_stream);
    }
    return true;
}

// Copies under the connection's lock, then calls the stack without it. On failure nothing from
// this pass is handed over.
void ServerPump::record() {
    bool healthy;
    {
        SoundServerConnection::Lock lock(m_connection);
        healthy = takeCapturedLocked();
    }
    if (!healthy) {
        m_failed = true;
        reportFailure();
        return;
    }
    std::size_t offset = 0;
    // 1500 pending bytes with frames of 640 give two frames, at offsets 0 and 640; the remaining
    // 220 bytes wait for the next pass.
    while (m_pending.size() - offset >= m_frameBytes) {
        pjmedia_frame frame{};
        frame.type = PJMEDIA_FRAME_TYPE_AUDIO;
        // Points straight into m_pending, so the vector must not change until the callback
        // returns.
        frame.buf = m_pending.data() + offset;
        frame.size = m_frameBytes;
        frame.timestamp.u64 = m_timestamp;
        m_recordCallback(m_userData, &frame);
        m_timestamp += m_format.samplesPerFrame / m_format.channels;
        offset += m_frameBytes;
    }
    // Erased once after the loop, so the remainder is moved only one time.
    m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(offset));
}

// The device went away or the server ended the stream: the stack hears of
// it as a device error (and a refresh opens another device).
void ServerPump::reportFailure() {
    // There may be no event manager, in which case the failure goes unreported and only m_failed
    // records it.
    pjmedia_event_mgr* manager = pjmedia_event_mgr_instance();
    if (!manager)
        return;
    pj_timestamp timestamp;
    timestamp.u64 = m_timestamp;
    pjmedia_event event;
    pjmedia_event_init(&event, PJMEDIA_EVENT_AUD_DEV_ERROR, &timestamp, m_owner);
    event.data.aud_dev_err.dir =
        m_direction == Direction::Playback ? PJMEDIA_DIR_PLAYBACK : PJMEDIA_DIR_CAPTURE;
    // The pump knows its device by the server's name, not by a stack number, so none is given;
    // m_owner tells which stream failed.
    event.data.aud_dev_err.id = PJMEDIA_AUD_INVALID_DEV;
    event.data.aud_dev_err.status = PJMEDIA_EAUD_SYSERR;
    pjmedia_event_publish(manager, m_owner, &event, PJMEDIA_EVENT_PUBLISH_DEFAULT);
}

} // namespace tallux
