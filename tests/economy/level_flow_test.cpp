// The coin economy's flows played as a person would: the real binary, headless, driven by the scripts
// in this folder (tools/make_economy_scripts.py); its debug lines say what the panels and the restart
// did.

#include "support/run_binary.h"
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace game::test {
namespace {

namespace fs = std::filesystem;

std::string script(const std::string& name) { return std::string(TEST_SCRIPTS_DIR) + "/" + name + ".script"; }

// A copy of a script without its shots: those are for a person looking at the run.
std::string withoutShots(const Scratch& s, const std::string& name) {
    std::ifstream in(script(name));
    std::string line, text;
    while (std::getline(in, line))
        if (line.find(" shot ") == std::string::npos) text += line + "\n";
    const std::string plain = (s.dir / (name + ".script")).string();
    std::ofstream(plain) << text;
    return plain;
}

TEST(LevelFlow, WinningLevelOneWithThePlainPayoutPaysAndGoesOnToLevelTwo) {
    Scratch s("win_payout");
    const std::string bin = SKETCHMOBILE_BINARY;
    int status = 0;
    const std::string run = capture(bin + " --headless --verbose --seed 1 --frames 1300 --script " +
                                        withoutShots(s, "win_payout") + " --profile " + s.profile(),
                                    status);
    ASSERT_EQ(status, 0) << run;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run, m, std::regex("level payout: (\\d+) coins"))) << run;
    const int payout = std::stoi(m[1]);
    EXPECT_GT(payout, 0) << "the solution car picks up coins on the way";
    EXPECT_EQ(capture(bin + " profile get money --profile " + s.profile(), status), std::to_string(payout) + "\n");
    EXPECT_EQ(capture(bin + " profile get level --profile " + s.profile(), status), "2\n");
    const std::string events = capture(bin + " events --profile " + s.profile(), status);
    const size_t one = events.find("scene activated 1 Level 1");
    const size_t won = events.find("progression complete int level 1");
    const size_t two = events.find("scene activated 2 Level 2");
    ASSERT_NE(one, std::string::npos) << events;
    ASSERT_NE(won, std::string::npos) << events;
    ASSERT_NE(two, std::string::npos) << "the next level follows in the same run\n" << events;
    EXPECT_LT(one, won);
    EXPECT_LT(won, two);
}

// What a debug line says a car is made of: the body and wheels exactly, the driver's place in the
// drawing space as numbers (it is put back through world space, so it may differ in the last digit).
struct Build {
    std::string body;
    double driverX = 0, driverY = 0;
    size_t at = 0;
};

std::vector<Build> builds(const std::string& run, const std::string& what) {
    const std::regex line(what +
                          ": (\\d+ body pieces, \\d+ wheel parts; body [^;]+; wheels at [^;]+); driver at "
                          "\\((-?[0-9.]+) (-?[0-9.]+)\\)");
    std::vector<Build> out;
    for (auto it = std::sregex_iterator(run.begin(), run.end(), line); it != std::sregex_iterator(); ++it)
        out.push_back(
            {(*it)[1], std::stod((*it)[2]), std::stod((*it)[3]), static_cast<size_t>(it->position())});
    return out;
}

TEST(LevelFlow, ARestartRebuildsTheSameCarAndTheThirdLossOffersTheSkip) {
    Scratch s("lose_thrice");
    const std::string bin = SKETCHMOBILE_BINARY;
    int status = 0;
    // A returning player: the first level's wheel lesson, which holds the car until the wheel
    // button is pressed, has been seen.
    capture(bin + " profile set hard_hint_on_1 int 1 --profile " + s.profile(), status);
    ASSERT_EQ(status, 0);
    const std::string run = capture(bin + " --headless --verbose --seed 1 --frames 1900 --script " +
                                        withoutShots(s, "lose_thrice") + " --profile " + s.profile(),
                                    status);
    ASSERT_EQ(status, 0) << run;

    // One snapshot per start press, each of the car as it was first built.
    const std::vector<Build> snapshots = builds(run, "snapshot of the vehicle");
    ASSERT_EQ(snapshots.size(), 3u) << run;
    const Build& built = snapshots[0];
    for (const Build& b : snapshots)
        EXPECT_EQ(b.body, built.body);

    const size_t lost1 = run.find("lose panel after failure 1");
    const size_t lost2 = run.find("lose panel after failure 2");
    const size_t skip3 = run.find("skip panel after failure 3");
    ASSERT_NE(lost1, std::string::npos) << run;
    ASSERT_NE(lost2, std::string::npos) << run;
    ASSERT_NE(skip3, std::string::npos) << "the third loss offers the skip\n" << run;
    EXPECT_EQ(run.find("skip panel after failure 1"), std::string::npos);
    EXPECT_EQ(run.find("skip panel after failure 2"), std::string::npos);
    EXPECT_EQ(run.find("lose panel after failure 3"), std::string::npos);

    // Each restart from the lose panel puts back the same body, wheels and driver, in place, on the
    // drawing screen, and the car is lost again.
    const std::vector<Build> rebuilt = builds(run, "restart rebuilt the vehicle");
    ASSERT_EQ(rebuilt.size(), 2u) << run;
    for (size_t i = 0; i < rebuilt.size(); ++i) {
        EXPECT_EQ(rebuilt[i].body, built.body) << "restart " << i + 1;
        EXPECT_NEAR(rebuilt[i].driverX, built.driverX, 0.2) << "restart " << i + 1;
        EXPECT_NEAR(rebuilt[i].driverY, built.driverY, 0.2) << "restart " << i + 1;
    }
    EXPECT_LT(lost1, rebuilt[0].at);
    EXPECT_LT(rebuilt[0].at, lost2);
    EXPECT_LT(lost2, rebuilt[1].at);
    EXPECT_LT(rebuilt[1].at, skip3);

    // The run ends with the third car, the live one, sunk below the road of level 1 (not the
    // snapshot, which stands where the car was built).
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run, m, std::regex("vehicle at (\\S+) (\\S+) (\\S+) in (.+) after")))
        << run;
    EXPECT_LT(std::strtod(m[2].str().c_str(), nullptr), -1.0) << m[0];
    EXPECT_EQ(m[4], "Level 1");

    // Three attempts at level 1, each restart counted as a failure; no skip without the ad.
    const std::string events = capture(bin + " events --profile " + s.profile(), status);
    EXPECT_NE(events.find("design event Level 1 attempt 3"), std::string::npos) << events;
    EXPECT_EQ(events.find("Level 2"), std::string::npos) << events;
    EXPECT_EQ(capture(bin + " profile get level --profile " + s.profile(), status), "1\n");
}

TEST(LevelFlow, AKillInTheMiddleOfASprayLosesNoCoinAndPaysNoneTwice) {
    Scratch s("killed_spray");
    const std::string bin = SKETCHMOBILE_BINARY;
    // The game runs in a child whose debug lines come down a pipe; the payout line comes just
    // before the coins start to fly, and the child dies the moment it is read.
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    const std::string plain = withoutShots(s, "win_payout"), profile = s.profile();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(pipefd[1], 2);
        ::close(pipefd[0]);
        ::execl(bin.c_str(), bin.c_str(), "--headless", "--verbose", "--seed", "1", "--frames", "1300", "--script",
                plain.c_str(), "--profile", profile.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipefd[1]);
    std::string out;
    std::array<char, 256> buf{};
    int payout = -1;
    while (payout < 0) {
        const ssize_t n = ::read(pipefd[0], buf.data(), buf.size());
        if (n <= 0) break;
        out.append(buf.data(), static_cast<size_t>(n));
        std::smatch m;
        if (std::regex_search(out, m, std::regex("level payout: (\\d+) coins\n"))) {
            ::kill(child, SIGKILL);
            payout = std::stoi(m[1]);
        }
    }
    ::close(pipefd[0]);
    int st = 0;
    ::waitpid(child, &st, 0);
    ASSERT_GT(payout, 0) << out;
    ASSERT_TRUE(WIFSIGNALED(st)) << "the game was killed, it did not finish";
    int status = 0;
    const std::string events = capture(bin + " events --profile " + profile, status);
    ASSERT_EQ(events.find("Level 2"), std::string::npos) << "killed before the spray's last coin\n" << events;
    EXPECT_EQ(capture(bin + " profile get money --profile " + profile, status), std::to_string(payout) + "\n");
    EXPECT_EQ(capture(bin + " profile get level --profile " + profile, status), "2\n");
    // The next launch goes on at level 2 and pays nothing again.
    capture(bin + " --headless --seed 1 --frames 400 --profile " + profile, status);
    ASSERT_EQ(status, 0);
    EXPECT_NE(capture(bin + " events --profile " + profile, status).find("scene activated 2 Level 2"), std::string::npos);
    EXPECT_EQ(capture(bin + " profile get money --profile " + profile, status), std::to_string(payout) + "\n");
}

// Quitting on the win panel (here: the run ends 2 s after the finish, the panel on screen) keeps the
// won level and its coins; the next launch pays them once, at the plain amount, and says so.
TEST(LevelFlow, CoinsOfAWinPanelClosedBeforeItsPayoutArePaidOnceAtTheNextLaunch) {
    Scratch s("closed_panel");
    const std::string bin = SKETCHMOBILE_BINARY;
    int status = 0;
    const std::string run = capture(bin + " --headless --verbose --seed 4 --frames 2400 --quit-after-win 2 --script " +
                                        std::string(TEST_SCRIPTS_DIR) + "/../levels/level_1.script --profile " +
                                        s.profile(),
                                    status);
    ASSERT_EQ(status, 0) << run;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run, m, std::regex("finish reached at [0-9.]+ s with (\\d+) coins taken"))) << run;
    const int plain = std::stoi(m[1]) * 51 / 50; // the level bonus of level 1
    ASSERT_GT(plain, 0);
    EXPECT_EQ(run.find("level payout"), std::string::npos) << "closed before the payout";
    EXPECT_EQ(capture(bin + " profile get level --profile " + s.profile(), status), "2\n");
    EXPECT_EQ(capture(bin + " profile get money --profile " + s.profile(), status), "0\n");
    for (int launch = 1; launch <= 2; ++launch) {
        SCOPED_TRACE("launch " + std::to_string(launch));
        capture(bin + " --headless --seed 1 --frames 30 --profile " + s.profile(), status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(capture(bin + " profile get money --profile " + s.profile(), status), std::to_string(plain) + "\n");
        const std::string events = capture(bin + " events --profile " + s.profile(), status);
        const std::string line = "economy\tpaid " + std::to_string(plain) + " coins won on a win panel";
        const size_t first = events.find(line);
        EXPECT_NE(first, std::string::npos) << events;
        EXPECT_EQ(events.find(line, first + 1), std::string::npos) << "paid once\n" << events;
    }
}

} // namespace
} // namespace game::test
