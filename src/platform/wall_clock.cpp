/*
 * Sums a base time, whole elapsed seconds and a manual offset, and splits Unix time into local
 * calendar fields.
 */
#include "platform/wall_clock.h"

#include <cmath>
#include <ctime>

namespace sm {

int64_t WallClock::now() const {
    const int64_t base = m_fixed ? *m_fixed : static_cast<int64_t>(std::time(nullptr));
    // Elapsed time counts only on a fixed base; 59.9 adds 59.
    const int64_t run = m_fixed && m_elapsed ? static_cast<int64_t>(std::floor(m_elapsed())) : 0;
    return base + run + m_offset;
}

LocalTime WallClock::local(int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    LocalTime lt;
    // tm counts years from 1900, months and year days from 0.
    lt.year = tm.tm_year + 1900;
    lt.month = tm.tm_mon + 1;
    lt.day = tm.tm_mday;
    lt.hour = tm.tm_hour;
    lt.minute = tm.tm_min;
    lt.second = tm.tm_sec;
    lt.weekday = tm.tm_wday;
    lt.dayOfYear = tm.tm_yday + 1;
    return lt;
}

} // namespace sm
