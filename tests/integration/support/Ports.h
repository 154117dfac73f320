#pragma once
// Whether a UDP port is bound, from the kernel's socket tables: probing by
// binding it could take the port from under the process that is starting.
#include <QFile>
#include <QList>

namespace tallux::testing {

inline bool udpPortBound(int port) {
    const QByteArray suffix = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the header
        for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 1 && fields[1].endsWith(suffix))
                return true;
        }
    }
    return false;
}

} // namespace tallux::testing
