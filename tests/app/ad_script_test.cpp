// Ads as a player meets them: the real binary, headless, played by input scripts on the local ad
// network in each of its modes, the outcome read from the profile and the event log.
#include "support/run_binary.h"
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One headless run on a fresh profile with a test SDK key set, so that the key's handling is played
// too (the house ads serve without one: rewarded_buttons_test.cpp).
struct HeadlessRun {
    // Scratch folder of this run. The destructor deletes it, so each test must read what it needs
    // from the profile while the object is still alive.
    fs::path dir;
    std::string profile;
    std::string events;
    // Ends up holding the exit status of the later "events" command; the status of the game run is
    // checked in the constructor before it is overwritten.
    int status = 0;

    // Plays the whole game run and then dumps its event log before returning, so a test body only
    // inspects finished results. The options come last on the command line.
    HeadlessRun(const std::string& name, const std::string& script, const std::string& options, int frames) {
        // The process id keeps test processes running side by side apart, and the removal clears
        // what an aborted run with the same id and name may have left.
        dir = fs::path(::testing::TempDir()) / ("ads_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        profile = (dir / "p.db").string();
        const std::string bin = SKETCHMOBILE_BINARY;
        // A shell assignment in front of the command sets the variable for that one command only.
        // The log test searches for the same 86 letters, so the two lengths have to stay equal.
        const std::string key = "SKETCHMOBILE_AD_SDK_KEY=" + std::string(86, 'k') + " ";
        const std::string out = capture(key + bin + " --headless --seed 1 --frames " + std::to_string(frames) +
                                            " --script " + std::string(TEST_ADS_DIR) + "/" + script +
                                            " --profile " + profile + " " + options,
                                        status);
        // Googletest's fatal ASSERT macros cannot be used in a constructor, so a failed run is
        // recorded here and the test goes on.
        EXPECT_EQ(status, 0) << out;
        events = capture(bin + " events --profile " + profile, status);
    }
    ~HeadlessRun() { fs::remove_all(dir); }

    // Starts the binary once more for the one key and strips the line end, so that callers can
    // compare with the bare value.
    std::string profileValue(const std::string& key) {
        int st = 0;
        std::string v = capture(std::string(SKETCHMOBILE_BINARY) + " profile get " + key + " --profile " + profile, st);
        while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
        return v;
    }
    // Game times of the event-log lines that contain `needle`.
    std::vector<double> times(const std::string& needle) const {
        std::vector<double> out;
        std::istringstream in(events);
        std::string line;
        // std::stod reads the number at the start of the line and stops at the first character
        // that cannot belong to it, which works because each log line begins with its time.
        while (std::getline(in, line))
            if (line.find(needle) != std::string::npos) out.push_back(std::stod(line));
        return out;
    }
};

TEST(AdScripts, TheWatchedMultiplierPaysTheMultipliedCoins) {
    HeadlessRun run("multiply", "win_multiply.script", "--ads fill", 1000);
    // The match holds iterators into run.events, so that string must stay unchanged while m is in
    // use.
    std::smatch m;
    // The placement name tells which multiplier was watched, so the test need not know it
    // beforehand: multiply_x3 gives factor 3 and an expected total of 6 * 3 = 18.
    ASSERT_TRUE(std::regex_search(run.events, m, std::regex("placement multiply_x([235])"))) << run.events;
    const int factor = std::stoi(m[1]);
    EXPECT_NE(run.events.find("rewarded reward received"), std::string::npos);
    // Level 1 pays its six coins; the ad multiplies them and the no-thanks after it pays nothing more.
    EXPECT_EQ(run.profileValue("money"), std::to_string(6 * factor));
    EXPECT_EQ(run.profileValue("level"), "2");
}

// The same script as the multiplier test, but the ad is closed before its reward. Show and hidden
// are both required, which proves that an ad really ran and that the missing reward is not just a
// missing ad.
TEST(AdScripts, ARewardedAdClosedEarlyLeavesThePlainPayout) {
    HeadlessRun run("close_early", "win_multiply.script", "--ads close-early", 1000);
    EXPECT_NE(run.events.find("rewarded show"), std::string::npos);
    EXPECT_EQ(run.events.find("rewarded reward received"), std::string::npos);
    EXPECT_NE(run.events.find("rewarded hidden"), std::string::npos);
    EXPECT_EQ(run.profileValue("money"), "6");
}

TEST(AdScripts, InterstitialsFollowTheRemoteFirstLevelAndInterval) {
    // Levels 1 to 3 each return to drawing about 17 s apart (at 13 s, 30 s and 48.6 s).
    struct Case { const char* config; std::vector<int> shownAfterLevel; const char* why; };
    // The expected lists fit a limit on the level about to be drawn. With after_2 the return from
    // level 1 leads to level 2, still free, while the return from level 2 leads to level 3 and
    // shows an ad. With 45_sec the returns at 13 s and 30 s are too early and the one at 48.6 s
    // passes.
    for (const Case& c : {Case{R"({"first_ad": "after_1", "ad_limit": "20_sec"})", {2},
                               "level 1 free; 13 s is too soon; 18 s after the last close is too soon"},
                          Case{R"({"first_ad": "after_2", "ad_limit": "5_sec"})", {2, 3}, "levels 1 and 2 free"},
                          Case{R"({"ad_limit": "5_sec"})", {1, 2, 3}, "no free level"},
                          Case{R"({"first_ad": "after_5", "ad_limit": "5_sec"})", {}, "all three levels free"},
                          Case{R"({"ad_limit": "45_sec"})", {3}, "the interval counts from launch until the first ad"}}) {
        SCOPED_TRACE(c.why);
        const fs::path config = fs::path(::testing::TempDir()) / ("ads_remote_" + std::to_string(::getpid()) + ".json");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the game reads it.
        std::ofstream(config) << c.config;
        // The remote values are stored into the profile once, so each case plays a fresh one.
        HeadlessRun paced("pacing", "levels_1_to_3.script", "--remote-config " + config.string(), 3300);
        fs::remove(config);
        const std::vector<double> shows = paced.times("interstitial show");
        std::vector<int> levels;
        // The limits 20 and 40 lie between the three return times, so a show at 30 s counts as
        // level 2 and one at 48.6 s as level 3.
        for (double t : shows) levels.push_back(t < 20 ? 1 : t < 40 ? 2 : 3);
        EXPECT_EQ(levels, c.shownAfterLevel) << paced.events;
        EXPECT_EQ(paced.times("interstitial hidden").size(), shows.size()) << "every one closes";
    }
}

TEST(AdScripts, TheGameHoldsStillBehindAnInterstitialAndGoesOnAfterIt) {
    // Level 1 won and its payout taken by NO, THANKS: the coins fly and level 2 loads, with an
    // interstitial over the win panel or without one. Behind the ad nothing moves on, so level 2
    // comes the ad's half second later; and the game goes on from there as it would have.
    struct Case { const char* config; bool ad; };
    std::vector<double> activated;
    for (const Case& c : {Case{R"({"first_ad": "after_5", "ad_limit": "5_sec"})", false},
                          Case{R"({"ad_limit": "5_sec"})", true}}) {
        SCOPED_TRACE(c.config);
        const fs::path config = fs::path(::testing::TempDir()) / ("ads_hold_" + std::to_string(::getpid()) + ".json");
        std::ofstream(config) << c.config;
        HeadlessRun run("hold", "levels_1_to_3.script", "--remote-config " + config.string(), 1900);
        fs::remove(config);
        const std::vector<double> shows = run.times("interstitial show");
        const std::vector<double> level2 = run.times("scene activated 2 Level 2");
        ASSERT_EQ(level2.size(), 1u) << run.events;
        ASSERT_EQ(!shows.empty() && shows[0] < level2[0], c.ad) << run.events;
        activated.push_back(level2[0]);
        EXPECT_NE(run.events.find("progression complete int level 2"), std::string::npos) << "level 2 is still won";
    }
    EXPECT_NEAR(activated[1] - activated[0], 0.5, 1.5 / 60) << "the ad's countdown, and nothing of the game under it";
}

TEST(AdScripts, UnfilledLoadsAreRetriedWithAGrowingDelay) {
    HeadlessRun run("no_fill", "levels_1_to_3.script", "--ads no-fill", 3300);
    const std::vector<double> loads = run.times("interstitial load sm-");
    // Four gaps need five loads; stopping here also keeps the loop below from reading past the end
    // of the vector.
    ASSERT_GE(loads.size(), 5u) << run.events;
    const double backOff[] = {2, 4, 8, 16};
    // The expected gaps are 2.5, 4.5, 8.5 and 16.5 s, the announced delay plus half a second each.
    // Together they take 32 s, which is why this run is a long one.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(loads[i + 1] - loads[i], backOff[i] + 0.5, 0.05) << "retry " << i + 1;
    EXPECT_NE(run.events.find("interstitial retry 4 in 16 s"), std::string::npos);
    EXPECT_EQ(run.events.find("rewarded load"), std::string::npos) << "no interstitial, no rewarded ads";
    EXPECT_EQ(run.events.find("interstitial show"), std::string::npos);
}

TEST(AdScripts, TheSdkKeyNeverReachesTheLog) {
    HeadlessRun run("key", "win_multiply.script", "", 200);
    EXPECT_EQ(run.events.find(std::string(86, 'k')), std::string::npos);
    // Shows that the key did arrive; without this the check above would also pass for a run that
    // had no key at all.
    EXPECT_NE(run.events.find("sdk key given"), std::string::npos);
}

TEST(AdScripts, TheReminderChainIsListedBesideTheProfile) {
    // 2026-01-01 18:00 UTC: the win a few seconds later puts the first reminder at midnight, which
    // waits for ten in the morning.
    ::setenv("TZ", "UTC", 1);
    // The time zone has to be set before this line, because the game and the later listing inherit
    // it as child processes.
    HeadlessRun run("reminders", "win_multiply.script", "--clock 1767290400", 1000);
    int status = 0;
    const std::string list =
        capture(std::string(SKETCHMOBILE_BINARY) + " notifications --profile " + run.profile, status);
    ASSERT_EQ(status, 0) << list;
    std::istringstream in(list);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u) << list;
    // The fields are separated by tabs: local time, channel, title and text.
    EXPECT_EQ(lines[0], "2026-01-02 10:00\tchannel_id\tYour car is waiting!\tDraw a new ride and beat the next level.");
    // Eleven characters cover the date and the space after it, so the hour of the second reminder
    // is left open.
    EXPECT_EQ(lines[1].substr(0, 11), "2026-01-02 ");
    ::unsetenv("TZ");
}

TEST(AdScripts, BadAdModesAndAMissingScheduleAreSaidPlainly) {
    int status = 0;
    const std::string bin = SKETCHMOBILE_BINARY;
    const std::string bad = capture(bin + " --headless --ads sometimes", status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(bad.find("--ads takes fill, no-fill or close-early, not 'sometimes'"), std::string::npos) << bad;
    // This file is never created, so the listing meets a profile that does not exist. That counts
    // as an empty schedule with status 0, not as an error.
    const fs::path none = fs::path(::testing::TempDir()) / ("ads_none_" + std::to_string(::getpid()) + ".db");
    const std::string empty = capture(bin + " notifications --profile " + none.string(), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(empty, "no reminders scheduled\n");
    EXPECT_FALSE(fs::exists(none)) << "listing creates no profile";
}

} // namespace
