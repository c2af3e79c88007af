// Every rewarded button as a fresh install meets it: the real binary, headless, no settings at all
// (no SDK key: the house ads need none), a profile prepared to the place where the button shows,
// and a press on it. With the house ads served the ad plays and pays; with none to serve the press
// does nothing at all and the game plays on.
#include "support/run_binary.h"

#include <fstream>
#include <functional>
#include <regex>

namespace {

namespace fs = std::filesystem;

struct Played {
    std::string profile;
    std::string events;
    std::string value(const std::string& key) const {
        int st = 0;
        std::string v = capture(std::string(SKETCHMOBILE_BINARY) + " profile get " + key + " --profile " + profile, st);
        while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
        return st == 0 ? v : "";
    }
};

struct Case {
    const char* button;
    std::vector<std::pair<std::string, std::string>> profile; // key, "int:N" or "string:S"
    std::string script;                                       // the player's presses
    int frames;
    std::function<bool(const Played&)> paid;
};

// Canvas places of the buttons (tools/levelgen): the draw screen's menu row, then each panel's.
constexpr const char* kOpenShop = "7.00 down -264 330\n7.10 up -264 330\n";
constexpr const char* kOpenWorkshop = "7.00 down -132 330\n7.10 up -132 330\n";

std::vector<std::pair<std::string, std::string>> fullBoard() {
    // Four open slots holding four kinds below their equipped level: no merge, no equip, no room,
    // so the first locked slot is offered for an ad.
    std::vector<std::pair<std::string, std::string>> keys = {{"level", "int:12"}, {"money", "int:10"}};
    for (int k = 1; k <= 5; ++k) keys.emplace_back("tool_" + std::to_string(k), "int:3");
    const char* kinds[] = {"wheel", "firework", "glove", "umbrella"};
    for (int i = 0; i < 16; ++i) {
        keys.emplace_back("slot_name_" + std::to_string(i), std::string("string:") + (i < 4 ? kinds[i] : "locked"));
        keys.emplace_back("slot_level_" + std::to_string(i), i < 4 ? "int:1" : "int:0");
    }
    return keys;
}

std::string loseThrice() {
    // The third loss of level 1, without the script's pictures; the skip panel is up by 30.6 s and
    // its skip button stands at (0, 30).
    std::ifstream in(std::string(TEST_ECONOMY_DIR) + "/lose_thrice.script");
    std::string text;
    for (std::string line; std::getline(in, line);)
        if (line.find(" shot ") == std::string::npos) text += line + "\n";
    return text + "31.00 down 0 30\n31.10 up 0 30\n";
}

std::vector<Case> cases() {
    return {
        {"the shop's +100", {{"level", "int:2"}}, std::string(kOpenShop) + "8.00 down 170 -470\n8.10 up 170 -470\n",
         700, [](const Played& r) { return r.value("money") == "100"; }},
        {"the workshop's +100", {{"level", "int:5"}}, std::string(kOpenWorkshop) + "8.00 down 150 -495\n8.10 up 150 -495\n",
         700, [](const Played& r) { return r.value("money") == "100"; }},
        {"the wheel's spin for an ad", {{"level", "int:8"}, {"next_spin", "int:1700010000"}},
         "7.00 down 0 330\n7.10 up 0 330\n8.00 down 0 -330\n8.10 up 0 -330\n", 1000,
         [](const Played& r) {
             const std::string m = r.value("money");
             return m == "50" || m == "100" || m == "150";
         }},
        {"an offered driver in the shop",
         {{"level", "int:2"}, {"skin_item_3", "int:2"}},
         std::string(kOpenShop) + "7.60 down 165 145\n7.70 up 165 145\n8.20 down -180 -150\n8.30 up -180 -150\n", 700,
         [](const Played& r) { return r.value("skin_item_3") == "1" && r.value("skin_item_current") == "3"; }},
        {"the workshop's unlock tile", fullBoard(), std::string(kOpenWorkshop) + "8.00 down -225 -116\n8.10 up -225 -116\n",
         700, [](const Played& r) { return r.value("slot_name_4") == "none"; }},
        {"RACE on the duel offer from the drawing screen", {{"level", "int:12"}, {"tool_3", "int:1"}},
         "7.00 down 132 330\n7.10 up 132 330\n8.00 down 0 20\n8.10 up 0 20\n", 700,
         [](const Played& r) { return std::regex_search(r.events, std::regex("scene activated 3[1-5]\\b")); }},
        {"SKIP on the skip panel", {{"level", "int:1"}}, loseThrice(), 2000,
         [](const Played& r) { return r.value("level") == "2"; }},
    };
}

Played play(const Scratch& scratch, const Case& c, const std::string& options) {
    const std::string bin = SKETCHMOBILE_BINARY;
    Played run;
    // Each press on a profile of its own, in a folder of its own (the game keeps a copy beside it).
    const fs::path dir = scratch.dir / std::to_string(std::hash<std::string>{}(c.button));
    fs::create_directories(dir);
    run.profile = (dir / "p.db").string();
    int status = 0;
    for (const auto& [key, typed] : c.profile) {
        const size_t colon = typed.find(':');
        capture(bin + " profile set " + key + " " + typed.substr(0, colon) + " " + typed.substr(colon + 1) +
                    " --profile " + run.profile,
                status);
        EXPECT_EQ(status, 0) << key;
    }
    const std::string script = (dir / "presses.script").string();
    std::ofstream(script) << c.script;
    // No SKETCHMOBILE_AD_SDK_KEY: a fresh install has no settings.
    const std::string out = capture("env -u SKETCHMOBILE_AD_SDK_KEY " + bin + " --headless --seed 2 --clock 1700000000 --frames " +
                                        std::to_string(c.frames) + " --script " + script + " --profile " + run.profile +
                                        " " + options,
                                    status);
    EXPECT_EQ(status, 0) << out;
    run.events = capture(bin + " events --profile " + run.profile, status);
    return run;
}

TEST(RewardedButtons, EachPlaysItsAdAndPaysWithNoSettings) {
    Scratch scratch("rewarded_fill");
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.button);
        const Played run = play(scratch, c, "");
        EXPECT_NE(run.events.find("rewarded show"), std::string::npos) << run.events;
        EXPECT_NE(run.events.find("rewarded reward received"), std::string::npos);
        EXPECT_TRUE(c.paid(run)) << run.events;
    }
}

TEST(RewardedButtons, WithNoAdToServeAPressDoesNothing) {
    Scratch scratch("rewarded_no_fill");
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.button);
        const Played run = play(scratch, c, "--ads no-fill");
        EXPECT_EQ(run.events.find("rewarded show"), std::string::npos) << run.events;
        EXPECT_FALSE(c.paid(run)) << run.events;
    }
}

TEST(RewardedButtons, GetItOnTheDriverOfferPaysTheDriver) {
    // The driver offer follows a won level 8 taken with the plain payout. The win is played by the
    // level's stored solution; when it lands is read from a first run, so the presses after it do
    // not hang on the solution's timing.
    const std::string bin = SKETCHMOBILE_BINARY;
    const std::string solution = std::string(TEST_LEVELS_DIR) + "/level_8.script";
    std::ifstream in(solution);
    std::string presses;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') presses += line + "\n";
    for (const char* mode : {"fill", "no-fill"}) {
        SCOPED_TRACE(mode);
        Scratch scratch(std::string("driver_offer_") + mode);
        const std::string profile = scratch.profile();
        int status = 0;
        capture(bin + " profile set level int 8 --profile " + profile, status);
        ASSERT_EQ(status, 0);
        const std::string first = (scratch.dir / "first.db").string();
        capture(bin + " profile set level int 8 --profile " + first, status);
        const std::string log = capture("env -u SKETCHMOBILE_AD_SDK_KEY " + bin +
                                            " --headless --seed 1 --frames 2400 --quit-after-win 1 --verbose --script " +
                                            solution + " --profile " + first + " --ads " + mode,
                                        status);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(log, m, std::regex("finish reached at ([0-9.]+) s"))) << log;
        const double finish = std::stod(m[1]);
        // The win panel shows 0.6 s after the finish and its no-thanks answers 1.45 s later; the coins
        // land within a second and the offer pops in; GET IT stands at (0, -130).
        char tail[200];
        std::snprintf(tail, sizeof tail, "%.2f down 0 -430\n%.2f up 0 -430\n%.2f down 0 -130\n%.2f up 0 -130\n",
                      finish + 2.4, finish + 2.5, finish + 5.0, finish + 5.1);
        const std::string script = (scratch.dir / "offer.script").string();
        std::ofstream(script) << presses << tail;
        const std::string out = capture("env -u SKETCHMOBILE_AD_SDK_KEY " + bin + " --headless --seed 1 --frames " +
                                            std::to_string(static_cast<int>((finish + 8) * 60)) + " --script " +
                                            script + " --profile " + profile + " --ads " + mode,
                                        status);
        ASSERT_EQ(status, 0) << out;
        int owned = 0, offered = 0;
        for (int k = 1; k <= 8; ++k) {
            const std::string v =
                capture(bin + " profile get skin_item_" + std::to_string(k) + " --profile " + profile, status);
            if (status == 0 && std::stoi(v) == 1) ++owned;
            if (status == 0 && std::stoi(v) == 2) ++offered;
        }
        const std::string events = capture(bin + " events --profile " + profile, status);
        ASSERT_EQ(capture(bin + " profile get level --profile " + profile, status), "9\n") << "level 8 was won";
        if (std::string(mode) == "fill") {
            EXPECT_NE(events.find("placement unlock_skin"), std::string::npos) << events;
            EXPECT_EQ(owned, 2) << "the first driver and the one offered";
            EXPECT_EQ(offered, 0);
        } else {
            EXPECT_EQ(events.find("rewarded show"), std::string::npos);
            EXPECT_EQ(owned, 1) << "only the first driver";
            EXPECT_EQ(offered, 1) << "the offered one stays offered, for the shop";
        }
    }
}

} // namespace
