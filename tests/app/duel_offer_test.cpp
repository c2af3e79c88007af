// The duel offer answered as a player answers it: the real binary, headless, from the offer after
// level 10's win and from the drawing screen's race button, each button pressed where it is drawn.
#include "support/run_binary.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Where the panels' buttons are drawn, in canvas units.
constexpr const char* kWinNoThanks = "0 -430";
constexpr const char* kRace = "0 -20";      // the offer's RACE
constexpr const char* kDecline = "0 -160";  // the offer's NO, THANKS
constexpr const char* kRaceButton = "132 330"; // the drawing screen's race button

std::string tap(double at, const char* where) {
    std::ostringstream s;
    s << at << " down " << where << "\n" << at + 0.1 << " up " << where << "\n";
    return s.str();
}

TEST(DuelOffer, BothButtonsAnswerTheOfferWhereverItWasOpened) {
    const std::string level10 = fileText(std::string(TEST_LEVELS_DIR) + "/level_10.script");
    struct Case {
        const char* why;
        int level;
        std::string script;
        const char* loaded;    // the scene load the answer leads to
        const char* notLoaded; // one it must not lead to
    };
    const Case cases[] = {
        {"after the win, RACE loads the duel", 10, level10 + tap(17.5, kWinNoThanks) + tap(20, kRace),
         "load 31 PVP 1", "Level 11"},
        {"after the win, NO, THANKS goes on to the next level", 10,
         level10 + tap(17.5, kWinNoThanks) + tap(20, kDecline), "Level 11", "PVP 1"},
        // NO, THANKS gives the drawing screen back (its race button takes the next press), and RACE
        // from there pays with a rewarded ad before the duel loads.
        {"from the drawing screen, NO, THANKS goes back to drawing and RACE loads the duel", 11,
         tap(9, kRaceButton) + tap(10, kDecline) + tap(11, kRaceButton) + tap(12, kRace), "load 31 PVP 1",
         "Level 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Scratch scratch("duel_offer");
        const std::string profile = " --profile " + scratch.profile();
        const std::string script = (scratch.dir / "offer.script").string();
        std::ofstream(script) << c.script;
        const std::string bin = SKETCHMOBILE_BINARY;
        int status = 0;
        capture(bin + " profile set level int " + std::to_string(c.level) + profile, status);
        const std::string key = "SKETCHMOBILE_AD_SDK_KEY=" + std::string(86, 'k') + " ";
        const std::string out =
            capture(key + bin + " --headless --seed 1 --frames 1500 --script " + script + profile, status);
        ASSERT_EQ(status, 0) << out;
        const std::string events = capture(bin + " events" + profile, status);
        EXPECT_NE(events.find(c.loaded), std::string::npos) << events;
        EXPECT_EQ(events.find(c.notLoaded), std::string::npos) << events;
    }
}

} // namespace
