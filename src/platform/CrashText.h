// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Text and local time for the crash handler, where nothing may allocate,
// lock or read the time-zone files: a text that fills a buffer given to it,
// and the local time from a table of time-zone offsets prepared before.
// Everything but LocalTimeTable::prepare may run in a signal handler.
#include <cstddef>
#include <cstdint>
#include <ctime>

namespace tallux {

// A text in a fixed buffer; what does not fit is cut off.
class FixedText {
public:
    FixedText(char* buffer, std::size_t capacity) : m_buffer(buffer), m_capacity(capacity) {}

    FixedText& append(const char* text);
    FixedText& append(const char* text, std::size_t length);
    FixedText& appendDecimal(std::int64_t value);
    // Lower-case hexadecimal without a prefix.
    FixedText& appendHex(std::uint64_t value);
    // At least `width` digits, zeros in front.
    FixedText& appendPadded(unsigned value, int width);
    void clear() { m_size = 0; }

    const char* data() const { return m_buffer; }
    std::size_t size() const { return m_size; }

private:
    char* m_buffer;
    std::size_t m_capacity;
    std::size_t m_size = 0;
};

struct CivilTime {
    int year = 1970;
    int month = 1; // 1-12
    int day = 1;   // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Seconds since 1970 in a zone's time to the calendar (proleptic Gregorian).
CivilTime civilTime(std::int64_t seconds);

// The local zone's offsets from now on: taken from the C library once, then
// read without it. Changes of the offset (daylight saving) within the
// prepared span are found to the second; after it the last offset holds.
class LocalTimeTable {
public:
    // Not in a signal handler: asks the C library.
    void prepare(std::time_t from, int days);
    // Seconds to add to UTC at `t`.
    long offsetAt(std::time_t t) const;
    CivilTime localTime(std::time_t t) const { return civilTime(std::int64_t(t) + offsetAt(t)); }

private:
    static constexpr int kMaxChanges = 16;
    struct Span {
        std::time_t from = 0;
        long offset = 0;
    };
    Span m_spans[kMaxChanges + 1];
    int m_count = 0;
};

} // namespace tallux
