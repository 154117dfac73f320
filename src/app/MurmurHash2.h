// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
#include <QByteArrayView>

#include <cstdint>

namespace tallux {

// MurmurHash2, 32-bit (Austin Appleby's function). Blocks are read as
// little-endian words, so the value is the same on every machine. Any thread.
std::uint32_t murmurHash2(QByteArrayView bytes, std::uint32_t seed);

} // namespace tallux
