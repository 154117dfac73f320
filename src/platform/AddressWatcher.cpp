// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/AddressWatcher.h"

#include <QtGlobal>

#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tallux {

// Subscribes to the kernel's IPv4 and IPv6 address notifications and turns each received batch
// that holds an address change into one callback. The constructor opens the socket and a wake pipe
// before it starts the thread, so run() finds both ready. If either fails, m_socket goes back to
// -1, no thread starts, and the destructor has nothing to undo. Otherwise the destructor ends the
// thread through the pipe.
AddressWatcher::AddressWatcher(std::function<void()> onChange) : m_onChange(std::move(onChange)) {
    m_socket = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (m_socket >= 0 &&
        (bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
         pipe2(m_wake, O_CLOEXEC) != 0)) {
        close(m_socket);
        m_socket = -1;
    }
    if (m_socket < 0) {
        qInfo("Address changes are not watched: no netlink route socket");
        return;
    }
    m_thread = std::thread([this] { run(); });
}

AddressWatcher::~AddressWatcher() {
    if (m_socket < 0)
        return;
    // The byte ends the endless poll in run(). The descriptors are closed only after the join,
    // since the thread uses them until then.
    const char stop = 'x';
    (void)!write(m_wake[1], &stop, 1);
    m_thread.join();
    close(m_socket);
    close(m_wake[0]);
    close(m_wake[1]);
}

void AddressWatcher::run() {
    char buffer[8192];
    for (;;) {
        pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            continue;
        // Checked before the socket, so a stop wins over address messages still waiting.
        if (fds[1].revents)
            return;
        const ssize_t length = recv(m_socket, buffer, sizeof buffer, 0);
        if (length <= 0)
            continue;
        // One receive can carry several messages: two new addresses and one removed in the same
        // buffer still give a single callback.
        bool changed = false;
        int remaining = int(length);
        for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, remaining);
             header = NLMSG_NEXT(header, remaining)) {
            changed =
                changed || header->nlmsg_type == RTM_NEWADDR || header->nlmsg_type == RTM_DELADDR;
        }
        if (changed && m_onChange)
            m_onChange();
    }
}

} // namespace tallux
