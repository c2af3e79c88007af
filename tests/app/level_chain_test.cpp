// Levels played one after another in one run build the same car from the same input as in a fresh
// launch: nothing of an earlier level (the physics steps' rhythm included) carries into the next.
#include "support/run_binary.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace level_chain {

namespace fs = std::filesystem;

// A level's solution with its times moved by `shift` seconds.
std::string shifted(int level, double shift) {
    std::ifstream in(std::string(TEST_LEVELS_DIR) + "/level_" + std::to_string(level) + ".script");
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.find(' ');
        char time[32];
        std::snprintf(time, sizeof time, "%.4f", std::stod(line.substr(0, space)) + shift);
        out << time << line.substr(space) << '\n';
    }
    return out.str();
}

struct ChainRun {
    std::string log;    // --verbose lines
    std::string events; // the event log
};

ChainRun play(const Scratch& scratch, int level, const std::string& script, int frames) {
    const std::string bin = SKETCHMOBILE_BINARY;
    const std::string profile = scratch.profile();
    for (const char* suffix : {"", "-wal", "-shm", ".backup", ".events", ".lock"}) fs::remove(profile + suffix);
    const std::string path = (scratch.dir / "run.script").string();
    std::ofstream(path) << script;
    int status = 0;
    capture(bin + " profile set level int " + std::to_string(level) + " --profile " + profile, status);
    ChainRun r;
    r.log = capture(bin + " --headless --seed 1 --verbose --frames " + std::to_string(frames) + " --script " + path +
                        " --profile " + profile,
                    status);
    EXPECT_EQ(status, 0) << r.log;
    r.events = capture(bin + " events --profile " + profile, status);
    return r;
}

// The game time at which `level`'s scene was activated, or -1.
double activation(const ChainRun& r, int level) {
    std::smatch m;
    const std::regex line("([0-9.]+)\tscene\tscene activated [0-9]+ Level " + std::to_string(level) + "\n");
    return std::regex_search(r.events, m, line) ? std::stod(m[1]) : -1;
}

std::vector<std::string> all(const std::string& text, const std::string& pattern) {
    std::vector<std::string> found;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1]);
    return found;
}

// Level 5 won, its win panel and the rate panel that follows it left, then level 6's solution played
// from level 6's start: the car and the drive are those of a fresh launch on level 6. The panels are
// left a frame or more apart in each row, so level 6 starts at each point of the physics steps' rhythm.
TEST(LevelChain, TheSecondLevelBuildsTheCarOfAFreshLaunch) {
    const Scratch scratch("level_chain");
    const ChainRun fresh = play(scratch, 6, shifted(6, 0), 1500);
    const double freshStart = activation(fresh, 6);
    const std::vector<std::string> freshCar = all(fresh.log, "snapshot of the vehicle: ([^\n]*)");
    const std::vector<std::string> freshFinish = all(fresh.log, "finish reached at ([0-9.]+) s");
    ASSERT_GT(freshStart, 0) << fresh.events;
    ASSERT_EQ(freshCar.size(), 1u) << fresh.log;
    ASSERT_EQ(freshFinish.size(), 1u) << fresh.log;

    const std::string first = shifted(5, 0);
    for (const int frames : {0, 1, 4}) {
        SCOPED_TRACE("panels left " + std::to_string(frames) + " frames later");
        const double late = frames / 60.0;
        char taps[160];
        // 20.27 s: level 5's finish; "NO, THANKS" comes within 3 s, the rate panel's "LATER" within 8.5 s.
        std::snprintf(taps, sizeof taps, "%.4f down 0 -385\n%.4f up 0 -385\n%.4f down 0 -250\n%.4f up 0 -250\n",
                      23.3 + late, 23.4 + late, 28.8 + late, 28.9 + late);
        const ChainRun lead = play(scratch, 5, first + taps, 1900);
        const double start = activation(lead, 6);
        ASSERT_GT(start, 0) << "level 6 never started:\n" << lead.events;

        const ChainRun chain = play(scratch, 5, first + taps + shifted(6, start - freshStart), 3600);
        EXPECT_EQ(activation(chain, 6), start);
        const std::vector<std::string> cars = all(chain.log, "snapshot of the vehicle: ([^\n]*)");
        const std::vector<std::string> finishes = all(chain.log, "finish reached at ([0-9.]+) s");
        ASSERT_EQ(cars.size(), 2u) << chain.log;
        ASSERT_EQ(finishes.size(), 2u) << chain.log;
        EXPECT_EQ(cars[1], freshCar[0]);
        // The same frame of the drive, to the millisecond the lines are printed in.
        EXPECT_NEAR(std::stod(finishes[1]) - start, std::stod(freshFinish[0]) - freshStart, 0.002);
    }
}

} // namespace level_chain
