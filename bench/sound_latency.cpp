// SPDX-License-Identifier: GPL-2.0-or-later
// What the sound server's devices add: the time from opening a device to its
// first frame, the latency of a loop from our playback back into our capture
// through the server, underruns, and the wake-ups of the connection's thread
// while no device is open. Runs its own PulseAudio daemon with null sinks.
//
//   tallux_bench_sound [marks]     (default 40 marks, one every 240 ms)
#include "devices/ServerPump.h"
#include "devices/SoundServerDevices.h"
#include "support/SoundServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <pj/os.h>
#include <pj/pool.h>
#include <pjmedia-audiodev/audiodev.h>
#include <pjmedia/audiodev.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;
using tallux::testing::SoundServer;

namespace {

constexpr unsigned kRate = 8000;
constexpr unsigned kFrameSamples = 160; // 20 ms, as calls open the device
// At 20 ms a frame, 12 frames put 240 ms between two marks. A mark that needs longer than that to
// come back costs the next one its turn, see Loop::played().
constexpr unsigned kMarkEveryFrames = 12;
constexpr int16_t kMarkLevel = 20000;
// Well below the level played, so a mark still counts when the way through the server weakens it,
// down to 40 percent, while quiet noise is ignored.
constexpr int16_t kDetectLevel = 8000;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// median() sorts the values in place, so their order of arrival is lost afterwards. With an even
// count it takes the upper of the two middle values: of 20, the eleventh smallest. Without values
// both functions return 0.
struct Figures {
    std::vector<double> values;
    double median() {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[values.size() / 2];
    }
    double max() const {
        return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    }
};

// The direction is checked along with the name, because a device that only plays is no use for
// capture. Returns -1 if nothing fits, which main() takes as a reason to stop.
int deviceIndex(const char* name, bool output) {
    for (unsigned i = 0; i < pjmedia_aud_dev_count(); ++i) {
        pjmedia_aud_dev_info info;
        if (pjmedia_aud_dev_get_info(int(i), &info) == PJ_SUCCESS &&
            std::strcmp(info.name, name) == 0 &&
            (output ? info.output_count : info.input_count) > 0)
            return int(i);
    }
    return -1;
}

// A negative index leaves that direction out: (-1, speakers) gives a stream that only plays, two
// valid indexes give one that does both. At least one must be valid, since the defaults are taken
// from that device, the playback one if there is a choice.
pjmedia_aud_param streamParam(int capture, int playback) {
    pjmedia_aud_param param;
    pjmedia_aud_dev_default_param(playback >= 0 ? playback : capture, &param);
    param.dir = pjmedia_dir((capture >= 0 ? PJMEDIA_DIR_CAPTURE : 0) |
                            (playback >= 0 ? PJMEDIA_DIR_PLAYBACK : 0));
    param.rec_id = capture;
    param.play_id = playback;
    param.clock_rate = kRate;
    param.channel_count = 1;
    param.samples_per_frame = kFrameSamples;
    param.bits_per_sample = 16;
    return param;
}

// Open to first frame: what a call waits for before its first packet.
void measureOpening(int speakers) {
    // Shared with the thread that runs the callback. The time is written before the flag is set,
    // and never again after that, so whoever sees the flag can read the time without a lock.
    struct First {
        std::atomic<bool> seen{false};
        Clock::time_point at;
    };
    Figures opening;
    Figures firstFrame;
    for (int round = 0; round < 20; ++round) {
        First first;
        pjmedia_aud_param param = streamParam(-1, speakers);
        pjmedia_aud_stream* stream = nullptr;
        const Clock::time_point start = Clock::now();
        // The lambda captures nothing, as only then does it convert to the plain function pointer
        // that pjmedia takes; its state comes in through the user data pointer.
        const auto played = [](void* data, pjmedia_frame* frame) -> pj_status_t {
            auto* f = static_cast<First*>(data);
            if (!f->seen) {
                f->at = Clock::now();
                f->seen = true;
            }
            std::memset(frame->buf, 0, frame->size);
            return PJ_SUCCESS;
        };
        if (pjmedia_aud_stream_create(&param, nullptr, played, &first, &stream) != PJ_SUCCESS ||
            pjmedia_aud_stream_start(stream) != PJ_SUCCESS) {
            std::printf("opening failed\n");
            return;
        }
        opening.values.push_back(ms(Clock::now() - start));
        // The callback takes the time itself, so the 200 microsecond polling step does not add to
        // the result. The wait is limited to 2 seconds from the start of opening.
        while (!first.seen && Clock::now() - start < std::chrono::seconds(2))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        firstFrame.values.push_back(ms(first.at - start));
        // The stream holds the address of "first", which ends with this round, so it has to be
        // destroyed before that.
        pjmedia_aud_stream_destroy(stream);
    }
    std::printf("open (create + start returns):    median %6.2f ms, max %6.2f ms\n",
                opening.median(), opening.max());
    std::printf("open to first frame asked for:    median %6.2f ms, max %6.2f ms\n",
                firstFrame.median(), firstFrame.max());
}

// Marks played on "Speakers" come back through its monitor (remapped as an
// ordinary source, "Loopback") into our capture: playback + capture latency.
struct Loop {
    // Guards all fields below: the playback callback, the capture callback and the measuring
    // thread each use them.
    std::mutex mutex;
    unsigned playedFrames = 0;
    std::vector<Clock::time_point> marksPlayed;
    std::vector<double> latencies;
    bool armed = false; // a mark is on its way
    // Stays false while the stream settles. Until then played() delivers silence and does not
    // count frames, so the first mark is in the twelfth frame after this is set.
    bool measuring = false;

    static pj_status_t played(void* data, pjmedia_frame* frame) {
        auto* loop = static_cast<Loop*>(data);
        auto* samples = static_cast<int16_t*>(frame->buf);
        const std::lock_guard<std::mutex> guard(loop->mutex);
        // The order of the conditions matters. The frame counter advances even while a mark is on
        // its way, so marks keep to multiples of 12: if the one from frame 12 has not come back by
        // frame 24, that turn is skipped and frame 36 is next. There is never more than one mark
        // under way.
        const bool mark =
            loop->measuring && ++loop->playedFrames % kMarkEveryFrames == 0 && !loop->armed;
        // A mark fills the frame with a square wave: four samples at -20000, four at +20000, which
        // is 1000 Hz at this rate. It has full level from sample 0, so its onset is sharp. Other
        // frames must be zeroed, as the buffer is played as it is left here.
        for (unsigned i = 0; i < kFrameSamples; ++i)
            samples[i] = mark ? ((i / 4) % 2 ? kMarkLevel : int16_t(-kMarkLevel)) : 0;
        if (mark) {
            // The moment the frame is handed over, not when it is heard; all buffering after this
            // point is part of the latency.
            loop->marksPlayed.push_back(Clock::now());
            loop->armed = true;
        }
        return PJ_SUCCESS;
    }
    static pj_status_t recorded(void* data, pjmedia_frame* frame) {
        auto* loop = static_cast<Loop*>(data);
        // Taken before the lock, so that waiting for the other callback does not lengthen the
        // latency.
        const Clock::time_point now = Clock::now();
        const auto* samples = static_cast<const int16_t*>(frame->buf);
        const std::lock_guard<std::mutex> guard(loop->mutex);
        // Without a mark under way the input is ignored. That also drops the rest of a mark that
        // runs on into the next captured frame after it was detected.
        if (!loop->armed)
            return PJ_SUCCESS;
        for (unsigned i = 0; i < kFrameSamples; ++i) {
            if (std::abs(samples[i]) > kDetectLevel) {
                // The frame ends now; the mark began this many samples before its end.
                const auto before =
                    std::chrono::microseconds((kFrameSamples - i) * 1000000 / kRate);
                // Found at sample 120, for instance, the mark has 40 samples left in the frame, or
                // 5000 microseconds; a frame that arrives 60 ms after the mark was played then
                // gives 55 ms. The last entry of marksPlayed is the right one because only one
                // mark travels at a time.
                loop->latencies.push_back(ms(now - before - loop->marksPlayed.back()));
                loop->armed = false;
                break;
            }
        }
        return PJ_SUCCESS;
    }
};

// Opens one stream in both directions, lets it settle, collects latencies until enough marks are
// back or time runs out, and then prints them beside the server's own figures.
void measureLoop(int loopback, int speakers, int marks) {
    Loop loop;
    pjmedia_aud_param param = streamParam(loopback, speakers);
    pjmedia_aud_stream* stream = nullptr;
    if (pjmedia_aud_stream_create(&param, &Loop::recorded, &Loop::played, &loop, &stream) !=
            PJ_SUCCESS ||
        pjmedia_aud_stream_start(stream) != PJ_SUCCESS) {
        std::printf("loop stream failed\n");
        return;
    }
    // An idle null sink starts a new stream only after its current block.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // The counter runs on for the whole process, so a starting value is kept and subtracted later.
    // It is read after the pause, which leaves out underruns from starting the stream.
    const std::uint64_t underflowsBefore = tallux::ServerPump::underflowCount();
    {
        const std::lock_guard<std::mutex> guard(loop.mutex);
        loop.measuring = true;
    }
    const Clock::time_point start = Clock::now();
    // The limit is the time all marks need plus one second: 40 marks give 40 * 12 * 20 + 1000 =
    // 10600 ms. If marks were skipped or lost the loop ends here with fewer latencies, which the
    // printed "of" count shows.
    while (Clock::now() - start < std::chrono::milliseconds(marks * kMarkEveryFrames * 20 + 1000)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::lock_guard<std::mutex> guard(loop.mutex);
        if (int(loop.latencies.size()) >= marks)
            break;
    }
    pjmedia_aud_param running;
    // These queries need the open stream, so they come before it is destroyed. The two latencies
    // start at 0 and are printed as 0 if the device does not supply them.
    pjmedia_aud_stream_get_param(stream, &running);
    unsigned playbackNow = 0;
    unsigned captureNow = 0;
    pjmedia_aud_stream_get_cap(stream, PJMEDIA_AUD_DEV_CAP_OUTPUT_LATENCY, &playbackNow);
    pjmedia_aud_stream_get_cap(stream, PJMEDIA_AUD_DEV_CAP_INPUT_LATENCY, &captureNow);
    pjmedia_aud_stream_destroy(stream);

    Figures figures;
    // The stream is gone and its callbacks with it, so no lock is needed any more.
    figures.values = loop.latencies;
    std::printf("buffers agreed with the server:   playback %u ms, capture %u ms\n",
                running.output_latency_ms, running.input_latency_ms);
    std::printf("latency the server measures:      playback %u ms, capture %u ms\n", playbackNow,
                captureNow);
    std::printf(
        "loop playback -> capture:         median %6.1f ms, max %6.1f ms (%zu of %d marks)\n",
        figures.median(), figures.max(), figures.values.size(), marks);
    std::printf(
        "underruns during the loop:        %llu\n",
        static_cast<unsigned long long>(tallux::ServerPump::underflowCount() - underflowsBefore));
}

// Context switches of the connection's thread ("tallux-sound").
long long soundThreadSwitches() {
    // Remains -1 if no thread has the name, which differs from a thread that was found with 0
    // switches.
    long long total = -1;
    for (const QString& task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        // The kernel ends the name with a newline, hence the trimming. A thread can end between
        // the listing and this open; it is then passed over.
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "tallux-sound")
            continue;
        QFile status(QStringLiteral("/proc/self/task/%1/status").arg(task));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        total = 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            // Matches two lines of the status file, voluntary_ctxt_switches and
            // nonvoluntary_ctxt_switches, and adds them up: 150 and 3 give 153.
            if (line.contains("ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return total;
}

// Takes the difference of two readings, so switches from the earlier measurements do not count:
// 250 more after 10 seconds are printed as 25.0 per second. Any stream has to be closed before
// this is called.
void measureIdle() {
    constexpr int seconds = 10;
    // The server's reports of the streams just closed come in first.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long long before = soundThreadSwitches();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const long long after = soundThreadSwitches();
    if (before < 0 || after < 0) {
        std::printf("idle wake-ups: thread not found\n");
        return;
    }
    std::printf("idle wake-ups, no device open:    %.1f per second (over %d s)\n",
                double(after - before) / seconds, seconds);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // atoi() gives 0 for text that is not a number, so such an argument, like 0 or a negative one,
    // results in a single mark.
    const int marks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;

    SoundServer server;
    if (!server.started()) {
        std::printf("no sound server: %s\n", qPrintable(server.log()));
        return 1;
    }
    // Presents what "Speakers" plays as a source of its own. The description set here is the name
    // deviceIndex() looks for below, so the two must stay the same.
    if (server.loadModule(
            QStringLiteral("module-remap-source"),
            {QStringLiteral("master=speakers.monitor"), QStringLiteral("source_name=loopback"),
             QStringLiteral("source_properties='device.description=\"Loopback\"'")}) < 0) {
        std::printf("no loopback source\n");
        return 1;
    }
    // This and the ALSA setting come before the devices are started, so that they are in force
    // when the connection is made.
    server.useInThisProcess();
    qputenv("ALSA_CONFIG_PATH", TALLUX_ALSA_CONFIG);

    pj_init();
    pj_caching_pool pools;
    // With a capacity of 0 the pool keeps no released blocks for reuse. The audio devices are
    // given its factory, so it has to outlive them.
    pj_caching_pool_init(&pools, nullptr, 0);
    if (!tallux::startSoundServerDevices(&pools.factory)) {
        std::printf("the sound server's devices did not install\n");
        return 1;
    }
    const int speakers = deviceIndex("Speakers", true);
    const int loopback = deviceIndex("Loopback", false);
    if (speakers < 0 || loopback < 0) {
        std::printf("devices not listed\n");
        return 1;
    }

    std::printf("sound server devices, %u Hz mono, %u ms frames\n", kRate,
                kFrameSamples * 1000 / kRate);
    measureOpening(speakers);
    measureLoop(loopback, speakers, marks);
    // Comes last because both measurements before it destroy their streams, which leaves no device
    // open.
    measureIdle();

    // Taken down in reverse order: the audio subsystem still uses memory from the pools, and the
    // pools still need PJLIB.
    pjmedia_aud_subsys_shutdown();
    pj_caching_pool_destroy(&pools);
    pj_shutdown();
    return 0;
}
