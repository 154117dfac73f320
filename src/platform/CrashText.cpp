// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/CrashText.h"

#include <cstring>

namespace tallux {

namespace {

constexpr std::time_t kDay = 24 * 60 * 60;

long offsetFromLibrary(std::time_t t) {
    std::tm local{};
    return localtime_r(&t, &local) ? local.tm_gmtoff : 0;
}

} // namespace

FixedText& FixedText::append(const char* text) {
    return append(text, std::strlen(text));
}

FixedText& FixedText::append(const char* text, std::size_t length) {
    // Text beyond the capacity is dropped silently, and no terminating zero is added.
    for (std::size_t i = 0; i < length && m_size < m_capacity; ++i)
        m_buffer[m_size++] = text[i];
    return *this;
}

FixedText& FixedText::appendDecimal(std::int64_t value) {
    char digits[24];
    int count = 0;
    // In unsigned arithmetic, so that the smallest value has its digits too.
    std::uint64_t magnitude = value < 0 ? 0 - std::uint64_t(value) : std::uint64_t(value);
    // Digits come out lowest first and are appended in reverse; testing at the end gives 0 its one
    // digit.
    do {
        digits[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        append("-", 1);
    while (count)
        append(&digits[--count], 1);
    return *this;
}

FixedText& FixedText::appendHex(std::uint64_t value) {
    static const char kDigits[] = "0123456789abcdef";
    char digits[16];
    int count = 0;
    do {
        digits[count++] = kDigits[value & 0xF];
        value >>= 4;
    } while (value);
    while (count)
        append(&digits[--count], 1);
    return *this;
}

FixedText& FixedText::appendPadded(unsigned value, int width) {
    char digits[12];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    // The zeros go in last because the array is read backwards: 7 at width 2 is stored as 7, 0 and
    // appended as 07.
    while (count < width && count < int(sizeof digits))
        digits[count++] = '0';
    while (count)
        append(&digits[--count], 1);
    return *this;
}

// Days to the calendar by eras of 400 years (146097 days each), which repeat
// exactly in the Gregorian calendar.
CivilTime civilTime(std::int64_t seconds) {
    std::int64_t days = seconds / kDay;
    std::int64_t rest = seconds % kDay;
    // Division rounds toward zero, so times before 1970 borrow a day: -1 gives day 0 and rest -1,
    // then day -1 and rest 86399.
    if (rest < 0) {
        rest += kDay;
        --days;
    }
    days += 719468; // from 1970-01-01 to 0000-03-01
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Years start in March here, which puts the leap day last. Day 31 gives (155 + 2) / 153 = 1,
    // April, and below 31 - 155 / 5 + 1 = 1, its first day.
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    CivilTime time;
    time.day = int(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    time.month = int(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    time.year = int(yearOfEra + era * 400 + (time.month <= 2 ? 1 : 0));
    time.hour = int(rest / 3600);
    time.minute = int(rest / 60 % 60);
    time.second = int(rest % 60);
    return time;
}

void LocalTimeTable::prepare(std::time_t from, int days) {
    m_count = 0;
    m_spans[m_count++] = {from, offsetFromLibrary(from)};
    // Day by day, then the second of each change by halving the day.
    for (int day = 1; day <= days && m_count <= kMaxChanges; ++day) {
        const std::time_t end = from + day * kDay;
        if (offsetFromLibrary(end) == m_spans[m_count - 1].offset)
            continue;
        std::time_t before = end - kDay;
        std::time_t after = end;
        // The offset at "before" is still the old one and at "after" a different one, so when they
        // are adjacent, "after" is the first second of the change.
        while (after - before > 1) {
            const std::time_t middle = before + (after - before) / 2;
            if (offsetFromLibrary(middle) == m_spans[m_count - 1].offset)
                before = middle;
            else
                after = middle;
        }
        m_spans[m_count++] = {after, offsetFromLibrary(after)};
    }
}

long LocalTimeTable::offsetAt(std::time_t t) const {
    if (m_count == 0)
        return 0;
    long offset = m_spans[0].offset;
    // Spans ascend in time, so the scan stops at the first later one; a time before the table gets
    // the first offset.
    for (int i = 1; i < m_count && m_spans[i].from <= t; ++i)
        offset = m_spans[i].offset;
    return offset;
}

} // namespace tallux
