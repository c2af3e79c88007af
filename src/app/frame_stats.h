// Frame-time figures for --stats: each frame's own work (input, physics, behaviours, drawing and
// handing the frame over; not the wait for the display) and the time from launch to the end of the
// first frame.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace app {

class FrameStats {
public:
    using Clock = std::chrono::steady_clock;
    explicit FrameStats(Clock::time_point launch = Clock::now()) : m_launch(launch) {}

    // Marks the start of a frame's work; `end` closes it.
    void begin() { m_start = Clock::now(); }
    void end();
    // Adds one frame of `ms` milliseconds that ended `sinceLaunchMs` after launch (tests).
    void add(double ms, double sinceLaunchMs);

    // "frames N, median A ms, 99th percentile B ms, worst C ms, first frame after D ms"; the
    // percentile is the nearest rank. "frames 0" when no frame ran.
    std::string summary() const;

private:
    Clock::time_point m_launch, m_start;
    std::vector<double> m_ms;
    double m_firstFrameMs = 0;
};

} // namespace app
