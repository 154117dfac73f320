// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One connection to the desktop's sound server (PulseAudio, or PipeWire
// serving the same protocol) on a thread of libpulse's own. That thread
// sleeps in poll while nothing happens: no timers of ours run while no
// request is waiting for an answer.
//
// Threads: every function may be called from any thread except the
// server thread itself (the callbacks below run there); each blocks the
// caller at most for the timeout it is given. The change handler runs on the
// server thread with the connection's lock held: it must only post.
#include "devices/SoundServerList.h"

#include <pulse/context.h>
#include <pulse/thread-mainloop.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tallux {

class SoundServerConnection {
public:
    using Milliseconds = std::chrono::milliseconds;

    // The server that libpulse finds (PULSE_SERVER, the session's socket, the
    // system socket; never one it would start itself), or nullptr when none
    // answers within the timeout. onChange is called when a sink or source
    // comes, goes or changes, or the server's defaults change.
    static std::unique_ptr<SoundServerConnection> connect(Milliseconds timeout,
                                                          std::function<void()> onChange = {});
    ~SoundServerConnection();
    SoundServerConnection(const SoundServerConnection&) = delete;
    SoundServerConnection& operator=(const SoundServerConnection&) = delete;

    // After the server went away (restarted): a new connection on the same thread.
    bool ensureConnected(Milliseconds timeout);

    // Sinks, sources and the defaults, or nothing when the server did not answer.
    std::optional<ServerSnapshot> snapshot(Milliseconds timeout);

    // A sink's or source's volume in percent of the server's normal volume
    // (the percentages the desktop's sliders show), the loudest channel.
    std::optional<unsigned> volumePercent(bool sink, const std::string& name, Milliseconds timeout);
    // Sets it, keeping the balance between channels; true once the server confirmed.
    bool setVolumePercent(bool sink, const std::string& name, unsigned percent,
                          Milliseconds timeout);

    // For streams. Holding the lock keeps the server thread out of every
    // callback; the context may only be used while it is held.
    class Lock {
    public:
        explicit Lock(SoundServerConnection& c) : m_loop(c.m_loop) {
            pa_threaded_mainloop_lock(m_loop);
        }
        ~Lock() { pa_threaded_mainloop_unlock(m_loop); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* m_loop;
    };
    pa_context* context() const { return m_context; }
    pa_threaded_mainloop* mainloop() const { return m_loop; }
    // Waits, with the lock held, until done() holds, the connection fails or
    // the timeout passes; the lock is released while waiting. Callbacks wake
    // the wait with pa_threaded_mainloop_signal.
    bool waitLocked(const std::function<bool()>& done, Milliseconds timeout);
    // With the lock held: waits for the operation to finish (and drops it);
    // true when the server carried it out.
    bool runLocked(pa_operation* operation, Milliseconds timeout);

private:
    SoundServerConnection() = default;
    bool openContext(Milliseconds timeout); // under the lock
    void closeContext();                    // under the lock

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    std::function<void()> m_onChange;
    // The defaults the change watcher saw last; server thread only.
    std::string m_watchedSink;
    std::string m_watchedSource;
};

} // namespace tallux
