#pragma once
// What pjsua peers sent and heard: tones for them to play, their recordings
// read back and searched for a tone, and the hold directions of the
// INVITEs in their logs.
#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace tallux::testing {

// A looping tone for a peer: 16-bit mono 8 kHz PCM, a whole number of cycles.
inline void writeTone(const QString& path, double hz) {
    constexpr int rate = 8000;
    constexpr int count = rate * 3;
    QByteArray data(count * 2, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        const auto sample = qint16(8000 * std::sin(2 * std::numbers::pi * hz * i / rate));
        qToLittleEndian(sample, data.data() + i * 2);
    }
    QByteArray header;
    const auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        header.append(b, 4);
    };
    const auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        header.append(b, 2);
    };
    header.append("RIFF");
    u32(quint32(36 + data.size()));
    header.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    header.append("data");
    u32(quint32(data.size()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(header + data);
}

struct Recording {
    int rate = 0;
    std::vector<qint16> samples;
};

// A 16-bit mono WAV; a data chunk without its final size runs to the end.
inline Recording readWav(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    Recording wav;
    qsizetype pos = 12;
    while (pos + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(pos, 4);
        qsizetype size = qFromLittleEndian<quint32>(bytes.constData() + pos + 4);
        pos += 8;
        if (id == "fmt ") {
            wav.rate = int(qFromLittleEndian<quint32>(bytes.constData() + pos + 4));
        } else if (id == "data") {
            if (size == 0 || pos + size > bytes.size())
                size = bytes.size() - pos;
            for (qsizetype i = 0; i + 1 < size; i += 2)
                wav.samples.push_back(qFromLittleEndian<qint16>(bytes.constData() + pos + i));
            break;
        }
        pos += size + (size & 1);
    }
    return wav;
}

// Per 100 ms block: the share of its energy at `hz` (Goertzel), or -1 when
// the block is too quiet to be more than codec noise.
inline std::vector<double> toneShares(const Recording& wav, double hz) {
    std::vector<double> shares;
    const size_t block = size_t(wav.rate / 10);
    if (block == 0)
        return shares;
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * hz / wav.rate);
    for (size_t start = 0; start + block <= wav.samples.size(); start += block) {
        double s1 = 0, s2 = 0, energy = 0;
        for (size_t i = start; i < start + block; ++i) {
            const double x = wav.samples[i];
            energy += x * x;
            const double s0 = x + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        const double rms = std::sqrt(energy / double(block));
        shares.push_back(rms < 200 ? -1 : 2 * power / (double(block) * energy));
    }
    return shares;
}

// Blocks in [from, to) that carry the tone as a clear part of their sound.
inline int blocksWithTone(const std::vector<double>& shares, size_t from = 0,
                          size_t to = SIZE_MAX) {
    int count = 0;
    for (size_t i = from; i < std::min(to, shares.size()); ++i)
        count += shares[i] > 0.25;
    return count;
}

// The SDP direction of each INVITE the peer received, in order.
inline QStringList receivedInviteDirections(const QString& log) {
    static const QRegularExpression invite(
        QStringLiteral("RX \\d+ bytes Request msg INVITE/.*?--end msg--"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression direction(
        QStringLiteral("^a=(sendrecv|sendonly|recvonly|inactive)\\s*$"),
        QRegularExpression::MultilineOption);
    QStringList directions;
    for (auto it = invite.globalMatch(log); it.hasNext();) {
        const auto m = direction.match(it.next().captured());
        directions << (m.hasMatch() ? m.captured(1) : QStringLiteral("none"));
    }
    return directions;
}

} // namespace tallux::testing
