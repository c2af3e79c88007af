// The shop and the wheel played as a person would: the real binary, headless, driven by the input
// scripts beside this file, on a prepared profile; the scripts' screenshots land in a scratch folder.
#include "support/run_binary.h"
#include <array>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct GameRun {
    fs::path dir;
    std::string profile;
    explicit GameRun(const std::string& name) {
        dir = fs::path(::testing::TempDir()) / (name + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        profile = (dir / "p.db").string();
    }
    ~GameRun() { fs::remove_all(dir); }
    // Runs the binary in the scratch folder; the output on failure.
    std::string game(const std::string& args, int& status) const {
        return capture("cd " + dir.string() + " && " + SKETCHMOBILE_BINARY + " " + args + " --profile " + profile, status);
    }
    void set(const std::string& key, long long value) const {
        int status = 0;
        game("profile set " + key + " int " + std::to_string(value), status);
        ASSERT_EQ(status, 0);
    }
    long long get(const std::string& key) const {
        int status = 0;
        const std::string out = game("profile get " + key, status);
        EXPECT_EQ(status, 0) << key << ": " << out;
        return status == 0 ? std::stoll(out) : -1;
    }
    // A key the profile does not hold reads as 0, as the game reads it.
    long long getOrZero(const std::string& key) const {
        int status = 0;
        const std::string out = game("profile get " + key, status);
        return status == 0 ? std::stoll(out) : 0;
    }
    std::string script(const char* name) const { return std::string(TEST_SCRIPTS_DIR) + "/" + name; }
};

TEST(ShopScripts, BuyingARandomColourPaysAHundredAndSelectsIt) {
    GameRun r("shop_buy");
    r.set("level", 2);
    r.set("money", 100);
    int status = 0;
    const std::string out = r.game("--headless --seed 7 --script " + r.script("shop_buy.script"), status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(r.get("money"), 0);
    EXPECT_EQ(r.get("shopBuy"), 1);
    int owned = 0, prize = -1;
    for (int i = 0; i < 9; ++i)
        if (r.getOrZero("shop_item_" + std::to_string(i)) == 1) {
            ++owned;
            if (i != 0) prize = i;
        }
    EXPECT_EQ(owned, 2) << "the first colour and the one bought";
    EXPECT_EQ(r.get("shop_item_current"), prize) << "the bought colour is the body's";
    for (const char* shot : {"shop_colours.png", "shop_unlocking.png", "shop_drivers.png", "shop_body.png"})
        EXPECT_TRUE(fs::exists(r.dir / shot)) << shot;
}

TEST(ShopScripts, OneSpinPaysItsSectorAndTheNextIsSixHoursAway) {
    constexpr long long kClock = 1700000000;
    GameRun r("spin_once");
    r.set("level", 8);
    int status = 0;
    const std::string out =
        r.game("--headless --seed 3 --clock " + std::to_string(kClock) + " --script " + r.script("spin_once.script"), status);
    ASSERT_EQ(status, 0) << out;
    const long long money = r.get("money");
    EXPECT_TRUE(money == 50 || money == 100 || money == 150) << money;
    // The tap comes 8.1 s into the run and the wheel turns 3.6 to 4.8 s; the clock runs with the game.
    const long long wait = r.get("next_spin") - kClock;
    EXPECT_GE(wait, 21600 + 11);
    EXPECT_LE(wait, 21600 + 13);
    for (const char* shot : {"spin_ready.png", "spin_turning.png", "spin_landed.png"})
        EXPECT_TRUE(fs::exists(r.dir / shot)) << shot;
}

// Past the last second a 32-bit time can hold, the wait still runs its six hours: a launch 100 s after
// the spin finds the wheel waiting, and the same taps pay nothing (with no ad to pay a spin for: a
// watched ad pays one, the free spin waits).
TEST(ShopScripts, TheWheelWaitsItsSixHoursPastTheYear2038) {
    constexpr long long kClock = 2147480000;
    GameRun r("spin_2038");
    r.set("level", 8);
    int status = 0;
    std::string out =
        r.game("--headless --seed 3 --clock " + std::to_string(kClock) + " --script " + r.script("spin_once.script"), status);
    ASSERT_EQ(status, 0) << out;
    const long long money = r.get("money");
    ASSERT_GT(money, 0);
    const long long wait = r.get("next_spin") - kClock;
    EXPECT_GE(wait, 21600 + 11);
    EXPECT_LE(wait, 21600 + 13);
    out = r.game("--headless --seed 4 --ads no-fill --clock " + std::to_string(kClock + 100) + " --script " +
                     r.script("spin_once.script"),
                 status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(r.get("money"), money) << "the wheel paid again";
}

} // namespace
