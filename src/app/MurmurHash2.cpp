// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/MurmurHash2.h"

namespace tallux {

std::uint32_t murmurHash2(QByteArrayView bytes, std::uint32_t seed) {
    constexpr std::uint32_t m = 0x5bd1e995;
    constexpr int r = 24;

    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t length = std::size_t(bytes.size());
    std::uint32_t h = seed ^ std::uint32_t(length);

    while (length >= 4) {
        std::uint32_t k = std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 |
                          std::uint32_t(data[2]) << 16 | std::uint32_t(data[3]) << 24;
        k *= m;
        k ^= k >> r;
        k *= m;
        h *= m;
        h ^= k;
        data += 4;
        length -= 4;
    }

    // One to three bytes can be left, and the cases fall through to take them all. Seven bytes
    // make one block and enter at case 3; a multiple of four skips the switch.
    switch (length) {
    case 3:
        h ^= std::uint32_t(data[2]) << 16;
        [[fallthrough]];
    case 2:
        h ^= std::uint32_t(data[1]) << 8;
        [[fallthrough]];
    case 1:
        h ^= std::uint32_t(data[0]);
        h *= m;
    }

    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}

} // namespace tallux
