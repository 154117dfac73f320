// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Watches the system's sound cards (udev's "sound" subsystem, on a thread of
// its own) and calls back when one is added, removed or changed. The
// callback runs on the watcher's thread and must only post. Where udev gives
// no events (no udev, a container), nothing is watched and it says so once.
#include <functional>
#include <thread>

struct udev;
struct udev_monitor;

namespace tallux {

class SoundCardWatcher {
public:
    explicit SoundCardWatcher(std::function<void()> onChange);
    ~SoundCardWatcher();
    SoundCardWatcher(const SoundCardWatcher&) = delete;
    SoundCardWatcher& operator=(const SoundCardWatcher&) = delete;

    bool running() const { return m_thread.joinable(); }

private:
    void run();
    std::function<void()> m_onChange;
    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

} // namespace tallux
