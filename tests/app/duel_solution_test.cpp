// The glove level and the duels played as a person would: the real binary, headless, driven by each
// solution script; the profile and the event log tell whether the duel was won.
#include "support/run_binary.h"
#include <array>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Played {
    std::string run, events, levelPVP, money;
};

// Plays a script in duel n (or in level n without `duel`) on a fresh profile with the glove unlocked.
Played play(const std::string& script, int n, bool duel, const std::string& tag) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("duel_" + std::to_string(::getpid()) + "_" + tag);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string profile = " --profile " + (dir / "p.db").string();
    const std::string bin = SKETCHMOBILE_BINARY;
    int status = 0;
    capture(bin + " profile set tool_3 int 1" + profile, status);
    capture(bin + " profile set " + (duel ? "levelPVP" : "level") + " int " + std::to_string(n) + profile, status);
    Played r;
    r.run = capture(bin + " --headless --seed 1 --frames 2400 --stall-check 3 " + (duel ? "--duel " : "") + "--script " + script + profile + " --verbose", status);
    EXPECT_EQ(status, 0) << r.run;
    r.events = capture(bin + " events" + profile, status);
    r.levelPVP = capture(bin + " profile get levelPVP" + profile, status);
    fs::remove_all(dir);
    return r;
}

TEST(DuelSolutions, EachSolutionWinsItsDuelWithPunchesOnTheTiles) {
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE("duel " + std::to_string(n));
        const Played r = play(std::string(TEST_DUELS_DIR) + "/pvp_" + std::to_string(n) + ".script", n, true, std::to_string(n));
        EXPECT_NE(r.events.find("progression complete int PVP " + std::to_string(n)), std::string::npos) << r.events;
        EXPECT_NE(r.events.find("haptics\tpreset success"), std::string::npos) << "the duel win panel";
        EXPECT_EQ(r.events.find("haptics\tpreset failure"), std::string::npos) << r.events;
        EXPECT_EQ(r.levelPVP.substr(0, 1), std::to_string(n + 1)) << "the next duel is due";
        // Every punch of the player lands on a numbered tile.
        size_t jumps = 0, onTiles = 0;
        for (size_t at = r.run.find("vehicle jumps"); at != std::string::npos; at = r.run.find("vehicle jumps", at + 1)) {
            ++jumps;
            const size_t b = r.run.find("with bonus ", at);
            if (b != std::string::npos && std::stof(r.run.substr(b + 11)) > 1) ++onTiles;
        }
        EXPECT_GT(jumps, 2u);
        EXPECT_EQ(onTiles, jumps) << r.run;
    }
}

// The stored solution's taps of duel n, in order (a tap is a "down 300 300" line).
std::vector<double> storedTaps(int n) {
    std::ifstream in(std::string(TEST_DUELS_DIR) + "/pvp_" + std::to_string(n) + ".script");
    std::vector<double> taps;
    for (std::string line; std::getline(in, line);)
        if (line.find(" down 300 300") != std::string::npos) taps.push_back(std::stod(line));
    return taps;
}

// The bonus of the player's jump number `k` (from 0) when duel n is played with these taps after the
// stored solution's drawing; 0 when there is no such jump.
float jumpBonus(int n, const std::vector<double>& taps, size_t k, const std::string& tag) {
    std::ifstream in(std::string(TEST_DUELS_DIR) + "/pvp_" + std::to_string(n) + ".script");
    std::vector<std::pair<double, std::string>> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#' && line.find(" 300 300") == std::string::npos)
            lines.emplace_back(std::stod(line), line);
    char buf[64];
    for (double t : taps) {
        std::snprintf(buf, sizeof buf, "%.4f down 300 300", t);
        lines.emplace_back(t, buf);
        std::snprintf(buf, sizeof buf, "%.4f up 300 300", t + 0.05);
        lines.emplace_back(t + 0.05, buf);
    }
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const Scratch scratch("duel_window_" + tag);
    const fs::path script = scratch.dir / "duel.script";
    {
        std::ofstream out(script);
        for (const auto& l : lines) out << l.second << "\n";
    }
    const std::string profile = " --profile " + scratch.profile();
    const std::string bin = SKETCHMOBILE_BINARY;
    int status = 0;
    capture(bin + " profile set tool_3 int 1" + profile, status);
    capture(bin + " profile set levelPVP int " + std::to_string(n) + profile, status);
    const int frames = static_cast<int>((taps.back() + 2.0) * 60);
    const std::string run = capture(bin + " --headless --duel --seed 1 --frames " + std::to_string(frames) + " --script " +
                                    script.string() + profile + " --verbose", status);
    size_t at = 0;
    for (size_t j = 0; j <= k; ++j) {
        at = run.find("vehicle jumps at x", j ? at + 1 : 0);
        if (at == std::string::npos) return 0;
    }
    const size_t b = run.find("with bonus ", at);
    return b == std::string::npos ? 0 : std::stof(run.substr(b + 11));
}

// The tap window of each jump platform: the span of tap times whose fist lands on tile 4 or 5 (a
// bonus above 3.5). With the taps before it at the solution's times, the platform's tap moved `lead`
// frames earlier and `lag` frames later still lands there; tiles 4 and 5 adjoin and a later tap lands
// further along, so every frame between does too: lead + lag + 1 frames of window at least.
struct WindowCase {
    int duel;
    int lead, lag;  // frames of 1/60 s
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << "duel " << c.duel << ", " << c.lead << " frames earlier, " << c.lag << " later";
}

class DuelWindows : public ::testing::TestWithParam<WindowCase> {};

TEST_P(DuelWindows, EveryPlatformsTapHasItsWindowOnTilesFourAndFive) {
    const WindowCase c = GetParam();
    const std::vector<double> taps = storedTaps(c.duel);
    ASSERT_FALSE(taps.empty());
    for (size_t k = 0; k < taps.size(); ++k) {
        for (int shift : {-c.lead, c.lag}) {
            SCOPED_TRACE("duel " + std::to_string(c.duel) + ", platform " + std::to_string(k + 1) + ", tap moved " +
                         std::to_string(shift) + " frames");
            std::vector<double> moved(taps.begin(), taps.begin() + static_cast<long>(k) + 1);
            moved[k] += shift / 60.0;
            EXPECT_GT(jumpBonus(c.duel, moved, k, std::to_string(c.duel) + "_" + std::to_string(k) + "_" +
                                                      std::to_string(shift + 100)),
                      3.5f);
        }
    }
}

// Duels 1-3: 150 ms (9 frames); duels 4 and 5: 100 ms (6 frames). The solution's tap sits in the middle
// of tile 5's part of the window, three quarters of the way along it.
INSTANTIATE_TEST_SUITE_P(Duels, DuelWindows,
                         ::testing::Values(WindowCase{1, 6, 2}, WindowCase{2, 6, 2}, WindowCase{3, 6, 2},
                                           WindowCase{4, 4, 1}, WindowCase{5, 4, 1}),
                         [](const auto& c) { return "duel_" + std::to_string(c.param.duel); });

TEST(DuelSolutions, NotPunchingLosesTheDuel) {
    const Played r = play(std::string(TEST_DUELS_DIR) + "/pvp_2_no_punch.script", 2, true, "lose");
    EXPECT_NE(r.events.find("haptics\tpreset failure"), std::string::npos) << r.events;
    EXPECT_EQ(r.events.find("haptics\tpreset success"), std::string::npos);
    EXPECT_EQ(r.levelPVP.substr(0, 1), "2") << "a lost duel is played again";
}

TEST(GloveLevel, SolutionWinsLevelSeven) {
    const Played r = play(std::string(TEST_LEVELS_DIR) + "/level_7.script", 7, false, "level7");
    EXPECT_NE(r.events.find("progression complete int level 7"), std::string::npos) << r.events;
    EXPECT_EQ(r.events.find("progression fail"), std::string::npos);
}

} // namespace
