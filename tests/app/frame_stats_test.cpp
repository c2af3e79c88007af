// The --stats figures: nearest-rank percentiles over the frames' own times, and the line a
// headless run prints at exit.
#include "app/frame_stats.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each case feeds its times through add and compares the start of summary. With nearest ranks, the
// 99th percentile of 100 values is the 99th smallest, 99.00, and the median is the 50th, 50.00,
// with no averaging of neighbours.
TEST(FrameStats, SummaryUsesNearestRanks) {
    struct Case {
        std::vector<double> ms;
        const char* expect;
        const char* why;
    };
    std::vector<double> hundred;
    for (int i = 100; i >= 1; --i) hundred.push_back(i); // out of order on purpose
    // The 99th percentile of 200 frames is rank 198, still one of the 199 values of 2.0; the 90
    // sits at rank 200 and reaches only the worst figure.
    std::vector<double> spike(199, 2.0);
    spike.push_back(90);
    for (const Case& c :
         {Case{{}, "frames 0", "no frame ran"},
          Case{{5}, "frames 1, median 5.00 ms, 99th percentile 5.00 ms, worst 5.00 ms", "one frame"},
          Case{hundred, "frames 100, median 50.00 ms, 99th percentile 99.00 ms, worst 100.00 ms", "ranks, not order"},
          Case{spike, "frames 200, median 2.00 ms, 99th percentile 2.00 ms, worst 90.00 ms",
               "one hitch in 200 shows as the worst frame only"}}) {
        SCOPED_TRACE(c.why);
        app::FrameStats s;
        // The second argument grows by 1 with each frame, so the 1000 ms checked below can only
        // come from the first add.
        for (size_t i = 0; i < c.ms.size(); ++i) s.add(c.ms[i], 1000 + static_cast<double>(i));
        // rfind with position 0 matches only at the start, which leaves room for the first-frame
        // text after the figures.
        EXPECT_EQ(s.summary().rfind(c.expect, 0), 0u) << s.summary();
        if (!c.ms.empty()) {
            EXPECT_NE(s.summary().find("first frame after 1000 ms"), std::string::npos);
        }
    }
}

TEST(FrameStats, HeadlessRunPrintsTheLineAtExit) {
    const std::string dir = ::testing::TempDir() + "/stats_" + std::to_string(::getpid());
    const std::string cmd = std::string(SKETCHMOBILE_BINARY) + " --headless --stats --frames 30 --profile " + dir +
                            ".db 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::array<char, 512> buf{};
    std::string out;
    // Reads until the child closes its output; closing the pipe earlier could cut the run off
    // while it is still printing.
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    EXPECT_EQ(WEXITSTATUS(::pclose(p)), 0);
    EXPECT_EQ(out.rfind("frames 30, median ", 0), 0u) << out;
    EXPECT_NE(out.find("first frame after"), std::string::npos) << out;
    std::remove((dir + ".db").c_str());
    std::remove((dir + ".db.events").c_str());
}

} // namespace
