// SPDX-License-Identifier: GPL-2.0-or-later
#include "devices/SoundServerConnection.h"

#include <pulse/introspect.h>
#include <pulse/operation.h>
#include <pulse/proplist.h>
#include <pulse/subscribe.h>
#include <pulse/timeval.h>
#include <pulse/volume.h>

#include <algorithm>
#include <initializer_list>

namespace tallux {

namespace {

constexpr char kApplicationName[] = "TALLUX";

// Wakes waitLocked(), which then checks its condition again. The 0 means the signalling thread
// does not wait for the woken one.
void signalLoop(pa_threaded_mainloop* loop) {
    pa_threaded_mainloop_signal(loop, 0);
}

// The server may leave a string out; std::string must not be built from a null pointer.
std::string text(const char* value) {
    return value ? std::string(value) : std::string();
}

// Defaults and devices, filled by the three listing callbacks.
struct Listing {
    ServerSnapshot snapshot;
};

// libpulse calls this once per sink and a last time with `eol` set and no sink, which must not add
// an entry.
void addSink(pa_context*, const pa_sink_info* info, int eol, void* data) {
    if (eol || !info)
        return;
    static_cast<Listing*>(data)->snapshot.devices.push_back(
        {text(info->name), text(info->description), true, false, info->sample_spec.channels,
         info->sample_spec.rate});
}

void addSource(pa_context*, const pa_source_info* info, int eol, void* data) {
    if (eol || !info)
        return;
    // A source tied to a sink is a monitor, which delivers what that sink plays rather than a
    // microphone; the flag lets users of the list tell them apart.
    static_cast<Listing*>(data)->snapshot.devices.push_back(
        {text(info->name), text(info->description), false,
         info->monitor_of_sink != PA_INVALID_INDEX, info->sample_spec.channels,
         info->sample_spec.rate});
}

void readDefaults(pa_context*, const pa_server_info* info, void* data) {
    if (!info)
        return;
    ServerSnapshot& snapshot = static_cast<Listing*>(data)->snapshot;
    snapshot.defaultSink = text(info->default_sink_name);
    snapshot.defaultSource = text(info->default_source_name);
}

// `found` stays false when the server knows no device of that name, which a zeroed volume alone
// could not show.
struct VolumeQuery {
    bool found = false;
    pa_cvolume volume{};
};

void readSinkVolume(pa_context*, const pa_sink_info* info, int eol, void* data) {
    if (eol || !info)
        return;
    auto* query = static_cast<VolumeQuery*>(data);
    query->found = true;
    query->volume = info->volume;
}

void readSourceVolume(pa_context*, const pa_source_info* info, int eol, void* data) {
    if (eol || !info)
        return;
    auto* query = static_cast<VolumeQuery*>(data);
    query->found = true;
    query->volume = info->volume;
}

// An operation can finish although the server refused the request, so its verdict is kept apart
// from the "done" that runLocked() reports.
void storeSuccess(pa_context*, int success, void* data) {
    *static_cast<bool*>(data) = success != 0;
}

} // namespace

// Starts the loop thread first, then opens the context, whose replies that thread handles. Returns
// null if either fails or the server does not answer in time.
std::unique_ptr<SoundServerConnection>
SoundServerConnection::connect(Milliseconds timeout, std::function<void()> onChange) {
    std::unique_ptr<SoundServerConnection> connection(new SoundServerConnection);
    connection->m_onChange = std::move(onChange);
    connection->m_loop = pa_threaded_mainloop_new();
    if (!connection->m_loop)
        return nullptr;
    pa_threaded_mainloop_set_name(connection->m_loop, "tallux-sound");
    if (pa_threaded_mainloop_start(connection->m_loop) < 0)
        return nullptr;
    // openContext() waits on the loop and therefore needs the lock. Declared after `connection`,
    // it is released before the connection can be destroyed.
    Lock lock(*connection);
    if (!connection->openContext(timeout))
        return nullptr; // the destructor, after the lock, stops the thread
    return connection;
}

// The context is closed under the lock while the loop still runs. The lock is then given up before
// stopping, because that waits for the loop thread, which may itself need the lock to finish.
SoundServerConnection::~SoundServerConnection() {
    if (!m_loop)
        return;
    pa_threaded_mainloop_lock(m_loop);
    closeContext();
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

// The caller holds the loop's lock and is not the loop thread. Returns true once `done` holds,
// false when the time ran out first.
bool SoundServerConnection::waitLocked(const std::function<bool()>& done, Milliseconds timeout) {
    struct Deadline {
        pa_threaded_mainloop* loop;
        bool passed = false;
    } deadline{m_loop};
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    timeval when{};
    pa_gettimeofday(&when);
    pa_timeval_add(&when, pa_usec_t(timeout.count()) * PA_USEC_PER_MSEC);
    // A timer only while someone waits, so an idle connection has none.
    pa_time_event* timer = api->time_new(
        api, &when,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
            auto* d = static_cast<Deadline*>(data);
            d->passed = true;
            signalLoop(d->loop);
        },
        &deadline);
    bool result = false;
    for (;;) {
        // Tested before the deadline and before sleeping: a condition that already holds returns
        // at once, and one met together with the timeout still counts. Signals meant for other
        // waiters merely cause another test.
        if (done()) {
            result = true;
            break;
        }
        if (deadline.passed)
            break;
        // Gives up the lock while asleep and takes it back before returning, so the loop thread
        // can run the callbacks that change the condition.
        pa_threaded_mainloop_wait(m_loop);
    }
    // `deadline` lives on this stack frame. Freeing the timer before the lock is released keeps
    // its callback from writing there later.
    api->time_free(timer);
    return result;
}

// Expects the lock held and no context open. `timeout` applies to each wait, so connecting and
// then reading the defaults may take twice as long.
bool SoundServerConnection::openContext(Milliseconds timeout) {
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, kApplicationName);
    m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), kApplicationName,
                                             properties);
    pa_proplist_free(properties);
    if (!m_context)
        return false;
    pa_context_set_state_callback(
        m_context,
        [](pa_context*, void* data) { signalLoop(static_cast<pa_threaded_mainloop*>(data)); },
        m_loop);
    // Starting a server of our own would put a sound server on machines
    // that chose to run without one.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        closeContext();
        return false;
    }
    // Settled means ready or failed; the states in between, such as authorizing, keep the wait
    // going.
    const auto settled = [this] {
        const pa_context_state_t state = pa_context_get_state(m_context);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    };
    // The wait also ends on a refused connection, so the state is checked again. Closing resets
    // m_context, which lets ensureConnected() start afresh.
    if (!waitLocked(settled, timeout) || pa_context_get_state(m_context) != PA_CONTEXT_READY) {
        closeContext();
        return false;
    }
    if (!m_onChange)
        return true;

    // The watcher reports devices that come and go and a change of the
    // defaults; it ignores the change events that a device sends whenever a
    // stream starts or stops on it, or its volume moves.
    Listing first;
    // Remembering the current defaults first keeps the first server event from being reported as a
    // change when both are still the same.
    if (runLocked(pa_context_get_server_info(m_context, readDefaults, &first), timeout)) {
        m_watchedSink = first.snapshot.defaultSink;
        m_watchedSource = first.snapshot.defaultSource;
    }
    // This callback and m_onChange run on the loop thread, which must not wait for itself.
    // m_onChange therefore must not call the blocking methods of this class, such as snapshot().
    pa_context_set_subscribe_callback(
        m_context,
        [](pa_context* context, pa_subscription_event_type_t type, uint32_t, void* data) {
            auto* self = static_cast<SoundServerConnection*>(data);
            const unsigned facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
            const unsigned kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
            if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
                // The event does not say what changed, so the defaults are fetched again and
                // compared. The reply arrives in its own callback, since waiting here would block
                // the loop that delivers it.
                pa_operation* check = pa_context_get_server_info(
                    context,
                    [](pa_context*, const pa_server_info* info, void* selfData) {
                        auto* owner = static_cast<SoundServerConnection*>(selfData);
                        if (!info)
                            return;
                        const std::string sink = text(info->default_sink_name);
                        const std::string source = text(info->default_source_name);
                        if (sink == owner->m_watchedSink && source == owner->m_watchedSource)
                            return;
                        // Stored before reporting, so a repeated event with the same defaults
                        // stays quiet.
                        owner->m_watchedSink = sink;
                        owner->m_watchedSource = source;
                        owner->m_onChange();
                    },
                    self);
                // Gives up only our reference; the request goes on and its callback still runs.
                if (check)
                    pa_operation_unref(check);
            } else if (kind != PA_SUBSCRIPTION_EVENT_CHANGE) {
                // What remains are sinks and sources that were added or removed.
                self->m_onChange();
            }
        },
        this);
    pa_operation* subscribe = pa_context_subscribe(
        m_context,
        pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE |
                               PA_SUBSCRIPTION_MASK_SERVER),
        nullptr, nullptr);
    if (subscribe)
        pa_operation_unref(subscribe);
    return true;
}

// Needs the lock, and may be called when nothing is open. The callbacks go first because
// disconnecting changes the state and would call them again.
void SoundServerConnection::closeContext() {
    if (!m_context)
        return;
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
}

// Takes over the operation's reference, so callers pass a request straight in and must not use it
// afterwards. A null operation, a request that could not even be sent, counts as failed.
bool SoundServerConnection::runLocked(pa_operation* operation, Milliseconds timeout) {
    if (!operation)
        return false;
    pa_operation_set_state_callback(
        operation,
        [](pa_operation*, void* data) { signalLoop(static_cast<pa_threaded_mainloop*>(data)); },
        m_loop);
    const bool finished = waitLocked(
        [operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; }, timeout);
    // An operation also stops running when it is cancelled, for instance because the connection
    // broke; only DONE means the reply came.
    const bool done = finished && pa_operation_get_state(operation) == PA_OPERATION_DONE;
    if (!finished)
        pa_operation_cancel(operation); // its callback must not run on a dead frame
    pa_operation_unref(operation);
    return done;
}

// Keeps a ready context and replaces any other. When reconnecting fails, no context is left and
// the queries return empty until a later call succeeds.
bool SoundServerConnection::ensureConnected(Milliseconds timeout) {
    Lock lock(*this);
    if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY)
        return true;
    closeContext();
    return openContext(timeout);
}

// Three requests in a row, each with the full timeout, so this may block three times as long. One
// failure discards the whole listing, so a caller does not take a partial one for the full set of
// devices.
std::optional<ServerSnapshot> SoundServerConnection::snapshot(Milliseconds timeout) {
    Lock lock(*this);
    if (!m_context || pa_context_get_state(m_context) != PA_CONTEXT_READY)
        return std::nullopt;
    Listing listing;
    const bool ok =
        runLocked(pa_context_get_server_info(m_context, readDefaults, &listing), timeout) &&
        runLocked(pa_context_get_sink_info_list(m_context, addSink, &listing), timeout) &&
        runLocked(pa_context_get_source_info_list(m_context, addSource, &listing), timeout);
    if (!ok)
        return std::nullopt;
    return listing.snapshot;
}

std::optional<unsigned> SoundServerConnection::volumePercent(bool sink, const std::string& name,
                                                             Milliseconds timeout) {
    Lock lock(*this);
    if (!m_context)
        return std::nullopt;
    // Filled from the loop thread while runLocked() waits. It may live on the stack because
    // runLocked() cancels a request that is late.
    VolumeQuery query;
    pa_operation* operation =
        sink
            ? pa_context_get_sink_info_by_name(m_context, name.c_str(), readSinkVolume, &query)
            : pa_context_get_source_info_by_name(m_context, name.c_str(), readSourceVolume, &query);
    if (!runLocked(operation, timeout) || !query.found)
        return std::nullopt;
    // Channels may differ; the loudest stands for the device, matching how setVolumePercent()
    // scales.
    const pa_volume_t loudest = pa_cvolume_max(&query.volume);
    // Rounds to the nearest percent. 33 percent is stored as 21626 of 65536, and (2162600 + 32768)
    // / 65536 gives 33 again, where plain division would give 32.
    return unsigned((uint64_t(loudest) * 100 + PA_VOLUME_NORM / 2) / PA_VOLUME_NORM);
}

bool SoundServerConnection::setVolumePercent(bool sink, const std::string& name, unsigned percent,
                                             Milliseconds timeout) {
    Lock lock(*this);
    if (!m_context)
        return false;
    VolumeQuery query;
    // The present volume is read first because the balance between channels and their number are
    // known only from there. Reading and writing each get the full timeout.
    pa_operation* read =
        sink
            ? pa_context_get_sink_info_by_name(m_context, name.c_str(), readSinkVolume, &query)
            : pa_context_get_source_info_by_name(m_context, name.c_str(), readSourceVolume, &query);
    if (!runLocked(read, timeout) || !query.found)
        return false;
    // Multiplied in 64 bits so that a large percentage cannot wrap around, then capped at the
    // library's maximum. 50 percent gives 32768, and values over 100 amplify.
    const auto volume =
        pa_volume_t(std::min<uint64_t>(uint64_t(percent) * PA_VOLUME_NORM / 100, PA_VOLUME_MAX));
    pa_cvolume wanted = query.volume;
    // Scaling sets the loudest channel to the new volume and keeps the ratios: 100 and 50 percent
    // scaled to 50 become 50 and 25. With all channels at zero there is no ratio, so each gets the
    // same value.
    if (pa_cvolume_max(&wanted) == PA_VOLUME_MUTED)
        pa_cvolume_set(&wanted, wanted.channels, volume); // no balance left to keep
    else
        pa_cvolume_scale(&wanted, volume);
    bool success = false;
    pa_operation* write = sink ? pa_context_set_sink_volume_by_name(m_context, name.c_str(),
                                                                    &wanted, storeSuccess, &success)
                               : pa_context_set_source_volume_by_name(
                                     m_context, name.c_str(), &wanted, storeSuccess, &success);
    // `success` is read only after the wait, once storeSuccess() has had its turn.
    return runLocked(write, timeout) && success;
}

} // namespace tallux
