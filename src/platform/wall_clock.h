// The wall clock: current Unix time in seconds and local date and time. Injectable so tests can
// fix or move the time.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace sm {

struct LocalTime {
    int year = 1970, month = 1, day = 1; // month 1..12, day 1..31
    int hour = 0, minute = 0, second = 0;
    int weekday = 4;                     // 0 Sunday .. 6 Saturday
    int dayOfYear = 1;                   // 1..366
};

class WallClock {
public:
    // Current Unix time in seconds (the fixed time plus offset when fixed).
    int64_t now() const;
    // Local date and time of now().
    LocalTime localNow() const { return local(now()); }
    static LocalTime local(int64_t unixSeconds);
    // Freezes the clock at a Unix time (tests); nullopt returns to the real clock.
    void setFixed(std::optional<int64_t> unixSeconds) { m_fixed = unixSeconds; }
    // Moves the clock by seconds (tests; also shifts a fixed clock).
    void advance(int64_t seconds) { m_offset += seconds; }
    // Starts the clock at a Unix time and lets it run on with `elapsedSeconds` (seconds since the
    // start, e.g. the game's own clock, so a headless run's wall clock follows its simulated time).
    void runFrom(int64_t unixSeconds, std::function<double()> elapsedSeconds) {
        m_fixed = unixSeconds;
        m_elapsed = std::move(elapsedSeconds);
    }

private:
    std::optional<int64_t> m_fixed;
    std::function<double()> m_elapsed;
    int64_t m_offset = 0;
};

} // namespace sm
