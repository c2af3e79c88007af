// --record: a session written as it is played, and played again headless to the same outcome.
#include "support/run_binary.h"
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The lines of `text` that hold `needle`.
std::string linesWith(const std::string& text, const std::string& needle) {
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line))
        if (line.find(needle) != std::string::npos) out += line + "\n";
    return out;
}

// Event lines only: the header's first line names the file itself.
std::string eventLines(const std::string& script) {
    std::istringstream in(script);
    std::string line, out;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') out += line + "\n";
    return out;
}

class Recording : public ::testing::Test {
protected:
    fs::path dir = fs::path(::testing::TempDir()) / ("record_" + std::to_string(::getpid()));
    std::string bin = SKETCHMOBILE_BINARY;
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Plays `script` headless on a fresh profile `name`; returns the run's output.
    std::string play(const std::string& script, const std::string& name, const std::string& extra = "") {
        int status = 0;
        // The reminders the run schedules are timed by the wall clock: both runs start it at one time.
        const std::string clock = extra.find("--clock") == std::string::npos ? " --clock 1700000000" : "";
        const std::string frames = extra.find("--frames") == std::string::npos ? " --frames 1500" : "";
        const std::string out = capture(bin + " --headless --verbose" + frames + clock + " --script " + script + " --profile " +
                                            (dir / (name + ".db")).string() + " " + extra,
                                        status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }
    std::string events(const std::string& name) {
        int status = 0;
        return capture(bin + " events --profile " + (dir / (name + ".db")).string(), status);
    }
};

TEST_F(Recording, AReplayPlaysTheSameSessionToTheLastBit) {
    const std::string solution = std::string(TEST_LEVELS_DIR) + "/level_1.script";
    const std::string rec = (dir / "rec.script").string();
    // The wall clock is outside the session (the reminders are scheduled by it): both runs read the same.
    const std::string live = play(solution, "live", "--seed 1 --clock 1798000000 --record " + rec);
    const std::string replay = play(rec, "replay", "--clock 1798000000"); // the seed comes from the recording

    const std::string liveEvents = events("live");
    ASSERT_NE(liveEvents.find("progression complete int level 1"), std::string::npos) << liveEvents;
    EXPECT_EQ(events("replay"), liveEvents) << "same state changes, coins and win at the same game times";
    const std::string where = linesWith(live, "vehicle at");
    ASSERT_FALSE(where.empty()) << live;
    EXPECT_EQ(linesWith(replay, "vehicle at"), where);

    const std::string header = readFile(rec);
    for (const char* line : {"# seed 1\n", "# level 1\n", "# content ", "# version "}) EXPECT_NE(header.find(line), std::string::npos) << line;
}

TEST_F(Recording, ARecordingCanBeRecordedAgain) {
    const std::string solution = std::string(TEST_LEVELS_DIR) + "/level_1.script";
    const std::string first = (dir / "first.script").string(), second = (dir / "second.script").string();
    play(solution, "a", "--seed 3 --record " + first);
    play(first, "b", "--record " + second);
    EXPECT_EQ(eventLines(readFile(second)), eventLines(readFile(first)));
    EXPECT_NE(readFile(second).find("# seed 3\n"), std::string::npos);
}

TEST_F(Recording, UnevenFrameLengthsReplayOnTheSameFramesAndSteps) {
    // A windowed run's frames: 25 ms, 5 ms, then 40 ms each; events land on the frames they were
    // recorded on, and the recording of the replay gives the same lengths back.
    std::string script = "# seed 1\n";
    double t = 0;
    std::ostringstream s;
    s.precision(17);
    for (int i = 0; i < 120; ++i) {
        const double d = i == 0 ? 0.025 : i == 1 ? 0.005 : 0.04;
        s << t << " dt " << d << "\n";
        if (i == 30) s << t << " key space\n";
        t += d;
    }
    const fs::path in = dir / "uneven.script";
    std::ofstream(in) << s.str();
    const std::string rec = (dir / "again.script").string();
    play(in.string(), "u", "--frames 120 --record " + rec);
    EXPECT_EQ(eventLines(readFile(rec)), s.str());
}

TEST_F(Recording, BadRecordPathsAreOneLineBeforeTheGameStarts) {
    struct Case { std::string args; const char* says; const char* why; };
    const std::string script = (dir / "s.script").string();
    std::ofstream(script) << "0.5 key space\n";
    for (const Case& c : {Case{"--record " + (dir / "missing" / "r.script").string(), "cannot record to", "no such folder"},
                          Case{"--record " + dir.string(), "is a folder", "a folder"},
                          Case{"--script " + script + " --record " + script, "would overwrite the script", "its own script"}}) {
        SCOPED_TRACE(c.why);
        const std::string profile = (dir / "bad.db").string();
        int status = 0;
        const std::string out = capture(bin + " --headless --frames 10 --profile " + profile + " " + c.args, status);
        EXPECT_EQ(status, 2) << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_FALSE(fs::exists(profile)) << "nothing written to the profile";
    }
    EXPECT_EQ(readFile(script), "0.5 key space\n");
}

} // namespace
