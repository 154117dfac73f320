// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Whether a port is bound or listening, from the kernel's socket tables:
// probing by binding it could take the port from under the process that is
// starting.
#include <QFile>
#include <QList>

#include <initializer_list>

namespace tallux::testing {

// A socket of `tables` on `port`, in `state` (a hexadecimal socket state of
// the tables, empty for any).
inline bool portInTables(int port, std::initializer_list<const char*> tables,
                         const QByteArray& state = {}) {
    const QByteArray suffix = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const char* table : tables) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the header
        for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 3 && fields[1].endsWith(suffix) &&
                (state.isEmpty() || fields[3] == state))
                return true;
        }
    }
    return false;
}

inline bool udpPortBound(int port) {
    return portInTables(port, {"/proc/net/udp", "/proc/net/udp6"});
}

inline bool tcpPortListening(int port) {
    return portInTables(port, {"/proc/net/tcp", "/proc/net/tcp6"}, "0A");
}

} // namespace tallux::testing
