// The road tool on the desktop: `sketchmobile --edit-road FILE` run headless with its keys from a
// script writes a track file; an existing file that is not a track is refused in one line and left
// untouched.
#include "world/road_track.h"

#include "support/run_binary.h"
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Returns the whole file as text. A file that cannot be opened gives an empty string instead of an
// error, so comparing it with non-empty text still fails.
std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test an empty folder. The process id in the name keeps test programs running at the
// same time apart, and clearing the folder first drops whatever an earlier process with the same
// id left behind.
struct RoadEditor : ::testing::Test {
    fs::path dir = fs::path(::testing::TempDir()) / ("road_editor_" + std::to_string(::getpid()));
    RoadEditor() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~RoadEditor() override { fs::remove_all(dir); }
};

TEST_F(RoadEditor, KeysLayARoadAndReturnWritesItsTrack) {
    // The unnamed stream is closed at the end of this statement, so the script is complete on disk
    // before the binary opens it.
    std::ofstream(dir / "keys.script")
        << "0.5 key space\n0.6 keydown space\n1.5 keyup space\n1.6 key up\n"
           "1.7 key space\n1.8 key x\n1.9 key space\n2.0 key space\n2.1 key x\n"
           "2.2 key space\n2.4 key return\n";
    const fs::path track = dir / "road.json";
    int status = 0;
    const std::string out = capture(std::string(SKETCHMOBILE_BINARY) + " --edit-road " + track.string() +
                                        " --headless --script " + (dir / "keys.script").string(),
                                    status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("road track written to"), std::string::npos) << out;
    game::RoadTrack t;
    std::string error;
    ASSERT_TRUE(game::RoadTrack::read(track.string(), t, error)) << error;
    // This has to stop the test on failure: front() and back() below are undefined on an empty
    // list.
    ASSERT_GE(t.tiles.size(), 4u);
    EXPECT_TRUE(t.tiles.front().border);
    EXPECT_TRUE(t.tiles.back().border);
    // One pit splits the road into two stretches with two ends each, hence 2 × 2 = 4 border tiles.
    int borders = 0;
    for (const auto& tile : t.tiles)
        borders += tile.border ? 1 : 0;
    EXPECT_EQ(borders, 4) << "start, the pit's two edges, end";
    EXPECT_GT(t.max_x, 5.0f);
}

TEST_F(RoadEditor, AFileThatIsNotATrackIsLeftAlone) {
    // The first text is not JSON at all; the second is well-formed JSON with a track's keys, but
    // its tile position holds only two numbers.
    for (const char* text : {"my notes, not a road", "{\"track\": 1, \"tiles\": [{\"position\": [0, 0]}]}"}) {
        SCOPED_TRACE(text);
        const fs::path file = dir / "notes.json";
        std::ofstream(file) << text;
        int status = 0;
        const std::string out = capture(std::string(SKETCHMOBILE_BINARY) + " --edit-road " + file.string() +
                                            " --headless --frames 5",
                                        status);
        EXPECT_EQ(status, 2);
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_NE(out.find("notes.json"), std::string::npos) << out;
        EXPECT_EQ(slurp(file), text) << "untouched";
    }
}

// A FIFO, a device or a huge file at the track's name is refused with one line, never waited on
// or read into memory.
TEST_F(RoadEditor, AFileThatCannotBeATrackIsRefusedWithoutReadingIt) {
    // Opening a FIFO for reading normally blocks until a writer appears, /dev/zero never ends, and
    // the third file is 300 MB by its size alone.
    const fs::path fifo = dir / "fifo.json", zero = dir / "zero.json", huge = dir / "huge.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", zero);
    std::ofstream(huge) << "{";
    fs::resize_file(huge, 300u << 20); // sparse: no disk is used
    struct Case {
        fs::path file;
        const char* says;
    };
    for (const Case& c : {Case{fifo, "not a regular file"}, Case{zero, "not a regular file"}, Case{huge, "larger than 16 MB"}}) {
        SCOPED_TRACE(c.file);
        int status = 0;
        // timeout ends a hung run after 20 seconds with its own exit status, 124, so waiting on
        // the FIFO fails the check for 2 instead of blocking the suite.
        const std::string out = capture("timeout 20 " + std::string(SKETCHMOBILE_BINARY) + " --edit-road " +
                                            c.file.string() + " --headless --frames 5",
                                        status);
        EXPECT_EQ(status, 2) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
    }
    EXPECT_EQ(fs::file_size(huge), 300u << 20) << "untouched";
}

} // namespace
