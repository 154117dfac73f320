// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Sound files for tests: tones for peers to play, WAV files read back, MP3
// files decoded by a standard decoder (mpg123), and how much of a tone a
// recording holds.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

namespace tallux::testing {

struct Recording {
    int rate = 0;
    int channels = 0;
    std::vector<qint16> samples; // interleaved
    double seconds() const {
        return rate > 0 && channels > 0 ? double(samples.size()) / rate / channels : 0;
    }
};

// 16-bit mono PCM in a WAV file.
inline QByteArray wavBytes(const std::vector<qint16>& samples, int rate) {
    QByteArray data(qsizetype(samples.size() * 2), Qt::Uninitialized);
    for (std::size_t i = 0; i < samples.size(); ++i)
        qToLittleEndian(samples[i], data.data() + i * 2);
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
    u32(quint32(rate));
    u32(quint32(rate * 2));
    u16(2);
    u16(16);
    header.append("data");
    u32(quint32(data.size()));
    return header + data;
}

// A looping tone for a peer: 8 kHz, three seconds, a whole number of cycles.
inline bool writeTone(const QString& path, double hz) {
    constexpr int rate = 8000;
    std::vector<qint16> samples(rate * 3);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = qint16(8000 * std::sin(2 * std::numbers::pi * hz * double(i) / rate));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(wavBytes(samples, rate)) > 0;
}

// A 16-bit PCM WAV; a data chunk without its final size runs to the end.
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
            wav.channels = int(qFromLittleEndian<quint16>(bytes.constData() + pos + 2));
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

// The MP3 file as a standard decoder reads it; nothing when it cannot.
inline std::optional<Recording> decodeMp3(const QString& path) {
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("decoded.wav"));
    QProcess decoder;
    decoder.start(QStringLiteral("mpg123"),
                  {QStringLiteral("-q"), QStringLiteral("-w"), wav, path});
    if (!decoder.waitForFinished(30000) || decoder.exitStatus() != QProcess::NormalExit ||
        decoder.exitCode() != 0)
        return std::nullopt;
    Recording decoded = readWav(wav);
    if (decoded.rate <= 0)
        return std::nullopt;
    return decoded;
}

// One channel of the recording.
inline Recording firstChannel(const Recording& recording) {
    if (recording.channels <= 1)
        return recording;
    Recording mono{recording.rate, 1, {}};
    for (std::size_t i = 0; i < recording.samples.size(); i += std::size_t(recording.channels))
        mono.samples.push_back(recording.samples[i]);
    return mono;
}

// Per 100 ms block of a mono recording: the share of its energy at `hz`
// (Goertzel), or -1 when the block is too quiet to be more than codec noise.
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

} // namespace tallux::testing
