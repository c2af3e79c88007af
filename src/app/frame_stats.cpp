/*
 * Collects frame durations and reduces them to one summary line. A begin and end pair feeds add,
 * which keeps each value, so memory grows with the run.
 */
#include "app/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

void FrameStats::end() {
    const auto now = Clock::now();
    add(std::chrono::duration<double, std::milli>(now - m_start).count(),
        std::chrono::duration<double, std::milli>(now - m_launch).count());
}

void FrameStats::add(double ms, double sinceLaunchMs) {
    // This must precede the push: an empty list is what marks the first frame.
    if (m_ms.empty()) m_firstFrameMs = sinceLaunchMs;
    m_ms.push_back(ms);
}

std::string FrameStats::summary() const {
    if (m_ms.empty()) return "frames 0";
    std::vector<double> sorted = m_ms;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    auto rank = [&](double p) {
        // With 10 frames, rank(0.99) is ceil(9.9) = 10, so sorted[9]; the clamp keeps the index
        // inside the list.
        const size_t r = static_cast<size_t>(std::ceil(p * static_cast<double>(n)));
        return sorted[std::clamp<size_t>(r, 1, n) - 1];
    };
    char line[200];
    std::snprintf(line, sizeof line,
                  "frames %zu, median %.2f ms, 99th percentile %.2f ms, worst %.2f ms, first frame after %.0f ms", n,
                  rank(0.5), rank(0.99), sorted.back(), m_firstFrameMs);
    return line;
}

} // namespace app
