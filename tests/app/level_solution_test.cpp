// The levels played as a person would: the real binary, headless, driven by each level's solution
// script (draw a body, put the wheels, gadgets and the driver on, start, work the buttons).
#include "support/run_binary.h"
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Every solution script under tests/levels: level_<n>.script, and level_<n>_<other>.script for a
// second way to win the same level.
struct Solution {
    std::string name;
    int level = 0;
};

void PrintTo(const Solution& s, std::ostream* os) { *os << s.name; }

std::vector<Solution> solutions() {
    std::vector<Solution> out;
    for (const auto& entry : fs::directory_iterator(TEST_LEVELS_DIR)) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() != ".script" || stem.rfind("level_", 0) != 0) continue;
        out.push_back({stem, std::atoi(stem.c_str() + 6)});
    }
    std::sort(out.begin(), out.end(), [](const Solution& a, const Solution& b) {
        return a.level != b.level ? a.level < b.level : a.name < b.name;
    });
    return out;
}

class LevelSolution : public ::testing::TestWithParam<Solution> {};

TEST_P(LevelSolution, WinsItsLevel) {
    const Solution& solution = GetParam();
    const int level = solution.level;
    ASSERT_GT(level, 0) << solution.name;
    const Scratch scratch("solution_" + solution.name);
    const std::string profile = scratch.profile();
    const std::string bin = SKETCHMOBILE_BINARY;
    int status = 0;
    capture(bin + " profile set level int " + std::to_string(level) + " --profile " + profile, status);
    ASSERT_EQ(status, 0);
    const std::string script = std::string(TEST_LEVELS_DIR) + "/" + solution.name + ".script";
    // At most 40 s of game time (the preview, the drawing and the longest drive), ending 1.5 s after
    // the finish: the win panel, which saves the level, opens within a second. The stall check is on:
    // the way to it never leaves the player without something to press.
    const std::string run = capture(bin + " --headless --seed 1 --frames 2400 --quit-after-win 1.5 --stall-check 3 --script " + script +
                                        " --profile " + profile,
                                    status);
    ASSERT_EQ(status, 0) << run;
    const std::string events = capture(bin + " events --profile " + profile, status);
    EXPECT_NE(events.find("progression complete int level " + std::to_string(level)), std::string::npos) << events;
    EXPECT_EQ(events.find("progression fail"), std::string::npos) << "won without a failure";
    // The nine progress steps of the way to the finish, in order, before the win.
    std::size_t at = 0;
    const std::string name = "Level " + std::to_string(level);
    for (int step = 1; step <= 9; ++step) {
        const std::string sent = "design event " + name + " step" + std::to_string(step) + "\n";
        const std::size_t found = events.find(sent, at);
        ASSERT_NE(found, std::string::npos) << sent << " missing or out of order:\n" << events;
        at = found + sent.size();
    }
    EXPECT_LT(at, events.find("progression complete int level " + std::to_string(level)));
    EXPECT_EQ(events.find(" step10"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Scripts, LevelSolution, ::testing::ValuesIn(solutions()),
                         [](const ::testing::TestParamInfo<Solution>& p) { return p.param.name; });

// The gadget is what wins these levels: the same play without a press of its button (the first
// gadget's) loses, in the water or under the saws.
class GadgetLevel : public ::testing::TestWithParam<int> {};

TEST_P(GadgetLevel, IsLostWithoutTheGadget) {
    const int level = GetParam();
    const Scratch scratch("nogadget_" + std::to_string(level));
    const fs::path& dir = scratch.dir;
    // The solution without the presses on the gadget's in-play button (the second one, at x -70).
    std::ifstream in(std::string(TEST_LEVELS_DIR) + "/level_" + std::to_string(level) + ".script");
    std::ofstream out(dir / "script");
    int dropped = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.find(" -70 -440") != std::string::npos) {
            ++dropped;
            continue;
        }
        out << line << "\n";
    }
    out.close();
    ASSERT_GT(dropped, 0);
    const std::string profile = (dir / "p.db").string();
    const std::string bin = SKETCHMOBILE_BINARY;
    int status = 0;
    capture(bin + " profile set level int " + std::to_string(level) + " --profile " + profile, status);
    ASSERT_EQ(status, 0);
    // Lost, the game still offers its restart: no stall however long the run goes on.
    capture(bin + " --headless --seed 1 --frames 2400 --stall-check 3 --script " + (dir / "script").string() + " --profile " + profile, status);
    ASSERT_EQ(status, 0);
    const std::string events = capture(bin + " events --profile " + profile, status);
    EXPECT_EQ(events.find("progression complete"), std::string::npos) << events;
}

INSTANTIATE_TEST_SUITE_P(Levels, GadgetLevel, ::testing::Values(4, 6, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                                                                 25, 26, 27, 28, 29, 30),
                         [](const ::testing::TestParamInfo<int>& p) { return "level_" + std::to_string(p.param); });

TEST(LevelSolutions, LevelOneWinsAtEveryScreenShape) {
    // The script's points are canvas points; the canvas fits every shape, so the same strokes and
    // drags build the same car and the camera keeps it in view to the finish.
    for (const char* size : {"720x1280", "400x866", "1080x2340", "1280x720"}) {
        SCOPED_TRACE(size);
        const Scratch scratch(std::string("shape_") + size);
        const std::string profile = scratch.profile();
        const std::string bin = SKETCHMOBILE_BINARY;
        int status = 0;
        const std::string script = std::string(TEST_LEVELS_DIR) + "/level_1.script";
        const std::string run = capture(bin + " --headless --seed 1 --frames 1800 --size " + size + " --script " +
                                            script + " --profile " + profile,
                                        status);
        ASSERT_EQ(status, 0) << run;
        const std::string events = capture(bin + " events --profile " + profile, status);
        EXPECT_NE(events.find("progression complete int level 1"), std::string::npos) << events;
        EXPECT_EQ(events.find("progression fail"), std::string::npos) << "won without a failure";
    }
}

// --quit-after-win ends a run that long after the finish, once the win panel has saved the level.
TEST(LevelSolutions, QuitAfterWinEndsTheRunSoonAfterTheFinish) {
    const Scratch scratch("quit");
    const std::string profile = scratch.profile();
    const std::string bin = SKETCHMOBILE_BINARY;
    int status = 0;
    const std::string script = std::string(TEST_LEVELS_DIR) + "/level_1.script";
    const std::string run = capture(bin + " --headless --seed 1 --frames 2400 --quit-after-win 1.5 --stats --verbose --script " +
                                        script + " --profile " + profile,
                                    status);
    ASSERT_EQ(status, 0) << run;
    const std::size_t at = run.find("finish reached at ");
    ASSERT_NE(at, std::string::npos) << run;
    const double finish = std::stod(run.substr(at + 18));
    const std::size_t framesAt = run.find("\nframes ");
    ASSERT_NE(framesAt, std::string::npos) << run;
    const long frames = std::stol(run.substr(framesAt + 8));
    // The finish's frame, then 1.5 s of frames (90) after it.
    EXPECT_NEAR(static_cast<double>(frames), finish * 60 + 1 + 90, 1.5) << run;
    EXPECT_EQ(capture(bin + " profile get level --profile " + profile, status), "2\n");
}

} // namespace
