// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/SoundCardWatcher.h"

#include <QtGlobal>

#include <fcntl.h>
#include <libudev.h>
#include <poll.h>
#include <unistd.h>

namespace tallux {

// Waits on udev's netlink monitor from a thread of its own and turns a received sound event into
// one call of the callback. The constructor either obtains everything and starts run(), or gives
// back what it had and leaves m_thread unjoinable, which running() and the destructor test. The
// pipe is made last, so a failed setup has no pipe ends to close.
SoundCardWatcher::SoundCardWatcher(std::function<void()> onChange)
    : m_onChange(std::move(onChange)) {
    m_udev = udev_new();
    if (m_udev)
        m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    const bool watching =
        m_monitor &&
        udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "sound", nullptr) >= 0 &&
        udev_monitor_enable_receiving(m_monitor) >= 0 && pipe2(m_wake, O_CLOEXEC) == 0;
    if (!watching) {
        qInfo("Sound cards are not watched: no udev monitor");
        if (m_monitor)
            udev_monitor_unref(m_monitor);
        if (m_udev)
            udev_unref(m_udev);
        m_monitor = nullptr;
        m_udev = nullptr;
        return;
    }
    m_thread = std::thread([this] { run(); });
}

SoundCardWatcher::~SoundCardWatcher() {
    if (!m_thread.joinable())
        return;
    // The byte ends the endless poll() in run(). The join must come before the closing below,
    // since run() still uses the pipe and the monitor until it returns.
    const char stop = 'x';
    (void)!write(m_wake[1], &stop, 1);
    m_thread.join();
    close(m_wake[0]);
    close(m_wake[1]);
    udev_monitor_unref(m_monitor);
    udev_unref(m_udev);
}

void SoundCardWatcher::run() {
    const int fd = udev_monitor_get_fd(m_monitor);
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents)
            return;
        udev_device* device = udev_monitor_receive_device(m_monitor);
        if (!device)
            continue;
        udev_device_unref(device);
        if (m_onChange)
            m_onChange();
    }
}

} // namespace tallux
