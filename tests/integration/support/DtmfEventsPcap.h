// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A capture file of RTP telephone events (RFC 2833) for sipp's
// play_pcap_audio: one packet per event, digits 0-9 in turn, each a new event
// that has ended, `intervalMs` apart. sipp sends the packets' payloads to the
// media address the other side answered with.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace tallux::testing {

inline bool writeDtmfEventsPcap(const QString& path, int count, int intervalMs,
                                int payloadType = 101) {
    const auto put16 = [](QByteArray& out, quint16 v) {
        out.append(char(v >> 8)).append(char(v & 0xFF));
    };
    const auto put32 = [&](QByteArray& out, quint32 v) {
        put16(out, quint16(v >> 16));
        put16(out, quint16(v & 0xFFFF));
    };
    const auto little32 = [](QByteArray& out, quint32 v) {
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
    };
    QByteArray file;
    little32(file, 0xa1b2c3d4); // pcap, microsecond times, little-endian
    file.append(char(2)).append(char(0)).append(char(4)).append(char(0));
    little32(file, 0);
    little32(file, 0);
    little32(file, 65535);
    little32(file, 1); // Ethernet

    for (int i = 0; i < count; ++i) {
        QByteArray rtp;
        rtp.append(char(0x80)).append(char(0x80 | payloadType)); // V=2, marker: a new event
        put16(rtp, quint16(i + 1));
        put32(rtp, quint32(8000 + i * 800)); // each event a timestamp of its own
        put32(rtp, 0x7a11a5);
        rtp.append(char(i % 10)).append(char(0x80 | 10)); // the event, ended, volume 10
        put16(rtp, 400);                                  // 50 ms

        QByteArray udp;
        put16(udp, 6000);
        put16(udp, 6000);
        put16(udp, quint16(8 + rtp.size()));
        put16(udp, 0);
        udp += rtp;

        QByteArray ip;
        ip.append(char(0x45)).append(char(0));
        put16(ip, quint16(20 + udp.size()));
        put16(ip, quint16(i));
        put16(ip, 0);
        ip.append(char(64)).append(char(17));
        put16(ip, 0);
        put32(ip, 0x7f000001);
        put32(ip, 0x7f000001);
        ip += udp;

        QByteArray frame(12, '\0');
        put16(frame, 0x0800);
        frame += ip;

        const qint64 at = qint64(i) * intervalMs * 1000;
        little32(file, quint32(at / 1000000));
        little32(file, quint32(at % 1000000));
        little32(file, quint32(frame.size()));
        little32(file, quint32(frame.size()));
        file += frame;
    }
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
}

} // namespace tallux::testing
