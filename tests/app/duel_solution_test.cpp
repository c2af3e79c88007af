// The glove level and the duels played as a person would: the real binary, headless, driven by each
// solution script; the profile and the event log tell whether the duel was won.
#include "support/run_binary.h"
#include <array>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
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
