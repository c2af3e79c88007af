// The workshop played through the real binary: from the draw screen of level 5, open the workshop,
// buy two wheels, merge them, equip the level-2 wheel and close the workshop; the profile shows the
// board and the equipped level the case bar now hands out.
#include "support/run_binary.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Seeds a fresh profile through the command line, plays the tour script on it, then judges the
// outcome only from the dumped profile and the screenshots on disk. The steps share nothing but
// the profile file, so each capture has to finish with its data saved before the next one starts.
TEST(WorkshopTour, BuyMergeEquipAndTheCaseBarFollows) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("workshop_tour_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string profile = (dir / "p.db").string();
    const std::string bin = SKETCHMOBILE_BINARY;
    int status = 0;
    // The starting money fixes the figure checked later: 200 less two purchases at 50 leaves 100.
    for (const char* kv : {"level int 5", "money int 200", "workshopBuy int 1", "tool_2_Available int 0"}) {
        capture(bin + " profile set " + kv + " --profile " + profile, status);
        ASSERT_EQ(status, 0);
    }
    const std::string script = std::string(TEST_WORKSHOP_DIR) + "/workshop_tour.script";
    // The run starts inside dir because the screenshots are looked for there afterwards. The paths
    // to the binary, the script and the profile therefore have to be absolute, or they would no
    // longer resolve after the cd.
    const std::string out = capture("cd " + dir.string() + " && " + bin + " --headless --seed 1 --frames 760 --script " +
                                    script + " --profile " + profile,
                                status);
    ASSERT_EQ(status, 0) << out;
    std::map<std::string, std::string> keys;
    std::istringstream dump(capture(bin + " profile dump --profile " + profile, status));
    for (std::string line; std::getline(dump, line);) {
        std::istringstream row(line);
        std::string key, kind, value;
        std::getline(row, key, '\t');
        std::getline(row, kind, '\t');
        // Key and kind end at a tab, while the value takes the rest of the row, so a tab inside a
        // value survives.
        std::getline(row, value);
        keys[key] = value;
    }
    // Indexing a missing key yields an empty string, so an entry absent from the dump fails its
    // comparison here instead of throwing.
    EXPECT_EQ(keys["workshopEverOpen"], "1");
    EXPECT_EQ(keys["money"], "100") << "two purchases at 50";
    EXPECT_EQ(keys["workshopUpgrade"], "1");
    EXPECT_EQ(keys["workshopEquip"], "1");
    EXPECT_EQ(keys["tool_1"], "2") << "the merged wheel replaced the equipped level 1";
    EXPECT_EQ(keys["tool_1_Available"], "11");
    // Expected name and level of slots 0 to 3 in order; slot 2 is the empty one, written as none
    // with level 0.
    const std::pair<const char*, const char*> board[] = {{"wheel", "1"}, {"wheel", "1"}, {"none", "0"}, {"wheel", "1"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(keys["slot_name_" + std::to_string(i)], board[i].first) << i;
        EXPECT_EQ(keys["slot_level_" + std::to_string(i)], board[i].second) << i;
    }
    EXPECT_EQ(keys["slot_name_4"], "locked");
    for (const char* shot : {"workshop_bought.png", "workshop_merging.png", "workshop_equipped.png", "case_bar_wheel.png"})
        EXPECT_TRUE(fs::exists(dir / shot)) << shot;
    // Reached after failed EXPECTs too, but a failed ASSERT returns earlier and leaves the folder
    // behind for a look.
    fs::remove_all(dir);
}

} // namespace
