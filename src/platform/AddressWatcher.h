// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Watches the machine's IP address table (a netlink route socket on a thread
// of its own) and calls back after every change. The callback runs on the
// watcher's thread and must only post.
#include <atomic>
#include <functional>
#include <thread>

namespace tallux {

class AddressWatcher {
public:
    explicit AddressWatcher(std::function<void()> onChange);
    ~AddressWatcher();
    AddressWatcher(const AddressWatcher&) = delete;
    AddressWatcher& operator=(const AddressWatcher&) = delete;

    // False when the platform gives no address notifications (then nothing is watched).
    bool running() const { return m_socket >= 0; }

private:
    void run();
    std::function<void()> m_onChange;
    int m_socket = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

} // namespace tallux
