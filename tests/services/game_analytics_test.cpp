/*
 * Checks the local analytics service from two sides: remote values read from a JSON file, and
 * events written to the log. The values become readable only after a delay that the test pumps
 * through, and a listener is told once when they are there. A file that is missing or malformed,
 * or a service that failed to start, yields no values and no notice. Events sent to a service that
 * did not start are logged as dropped.
 */
#include "service_test.h"

#include "services/local_game_analytics.h"

namespace sm::services::testing {
namespace {

class GameAnalyticsTest : public ServiceTest {};

TEST_F(GameAnalyticsTest, RemoteValuesArriveAfterTheDelayNotBefore) {
    const auto path = dir() / "remote.json";
    // The file mixes strings, a number and a boolean because values are read back as text: 30
    // becomes "30" and true becomes "true".
    writeFile(path, R"({"first_ad": "after_3", "ad_limit": "30_sec", "count": 30, "on": true})");
    LocalGameAnalytics analytics(path.string(), 0.5, false);
    int updates = 0;
    std::string firstAdSeenByHandler;
    // The handler reads a value while it runs, which proves that the values are stored before
    // listeners are told and not after.
    analytics.addRemoteConfigsListener([&] {
        ++updates;
        firstAdSeenByHandler = analytics.remoteConfigValue("first_ad");
    });

    ASSERT_TRUE(analytics.initialize());
    EXPECT_FALSE(analytics.isRemoteConfigsReady());
    EXPECT_EQ(analytics.remoteConfigValue("first_ad"), "");
    // The delay is 0.5 seconds, so 0.45 falls just before it and 0.6 just after. Until then a
    // lookup gives the same empty string as an unknown name.
    pumpUntil(0.45);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(analytics.remoteConfigValue("first_ad"), "");

    pumpUntil(0.6);
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(analytics.isRemoteConfigsReady());
    EXPECT_EQ(firstAdSeenByHandler, "after_3") << "values are in place when the handler runs";
    EXPECT_EQ(analytics.remoteConfigValue("ad_limit"), "30_sec");
    EXPECT_EQ(analytics.remoteConfigValue("count"), "30");
    EXPECT_EQ(analytics.remoteConfigValue("on"), "true");
    EXPECT_EQ(analytics.remoteConfigValue("missing"), "");
    pumpFor(5);
    EXPECT_EQ(updates, 1) << "delivered once";
}

TEST_F(GameAnalyticsTest, MissingOrMalformedFilesGiveNoValuesAndNoUpdate) {
    struct Case {
        const char* why;
        const char* content; // null: no file at all
        bool malformed;
    };
    // Two of the malformed rows hold a good first_ad ahead of the broken part. It must not come
    // through, since one bad value discards the whole file.
    for (const Case& c : {
             Case{"no file", nullptr, false},
             Case{"cut off mid-object", R"({"first_ad": "after_3", "ad_limit": )", true},
             Case{"empty file", "", true},
             Case{"not an object", R"(["after_3"])", true},
             Case{"a value that is an object", R"({"first_ad": "after_3", "ad_limit": {"sec": 30}})", true},
             Case{"a null value", R"({"first_ad": null})", true},
         }) {
        SCOPED_TRACE(c.why);
        // Each row counts log lines and expects at most one, so it must not see those of the row
        // before.
        SetUp();
        const auto path = dir() / (std::string("remote-") + std::to_string(m_now) + ".json");
        if (c.content) writeFile(path, c.content);
        LocalGameAnalytics analytics(path.string(), 0.5, false);
        int updates = 0;
        analytics.addRemoteConfigsListener([&] { ++updates; });
        analytics.initialize();
        pumpFor(1);

        EXPECT_EQ(updates, 0);
        EXPECT_FALSE(analytics.isRemoteConfigsReady());
        EXPECT_EQ(analytics.remoteConfigValue("first_ad"), "") << "a partly read file gives nothing";
        // A missing file is a normal state and logs no complaint; a file that exists but cannot be
        // used logs exactly one.
        EXPECT_EQ(countLogged("analytics", "malformed"), c.malformed ? 1 : 0);
        if (c.malformed) {
            EXPECT_EQ(countLogged("analytics", path.string()), 1) << "the error names the file";
        }
    }
}

TEST_F(GameAnalyticsTest, EventsAreRecordedAndDroppedWhenNotStarted) {
    struct Case {
        const char* why;
        std::function<void(GameAnalytics&)> send;
        const char* logged;
    };
    // The expected texts also fix how optional parts are written: progression parts are joined by
    // colons, and a part, value or score that was not given leaves no trace in the line.
    const std::vector<Case> cases = {
        {"design event", [](GameAnalytics& a) { a.addDesignEvent("shop_open"); }, "design event shop_open"},
        {"design event with a value", [](GameAnalytics& a) { a.addDesignEvent("coins", 2.5); },
         "design event coins value 2.5"},
        {"progression start",
         [](GameAnalytics& a) {
             a.addProgressionEvent({ProgressionStatus::start, "int level 1"});
         },
         "progression start int level 1"},
        {"progression complete with score",
         [](GameAnalytics& a) {
             // Naming the fields lets the score be set while the unnamed ones keep their defaults.
             a.addProgressionEvent(
                 {.status = ProgressionStatus::complete, .progression01 = "int level 10", .score = 4});
         },
         "progression complete int level 10 score 4"},
        {"three-part progression",
         [](GameAnalytics& a) {
             a.addProgressionEvent({ProgressionStatus::fail, "world", "zone", "level"});
         },
         "progression fail world:zone:level"},
        {"ad event",
         [](GameAnalytics& a) { a.addAdEvent(AdAction::show, AdType::rewardedVideo, "max", "spin_again"); },
         "ad event show rewarded_video network max placement spin_again"},
    };
    // The whole table runs twice, because a failed start must not swallow events silently: "design
    // event shop_open" becomes "design event shop_open dropped: not initialised".
    for (const bool failToStart : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.why) + (failToStart ? " (failed to start)" : ""));
            SetUp();
            LocalGameAnalytics analytics("", 0.5, failToStart);
            EXPECT_EQ(analytics.initialize(), !failToStart);
            c.send(analytics);
            const std::vector<std::string> log = logOf("analytics");
            ASSERT_FALSE(log.empty());
            // Only the last line is compared, since initialising may have logged lines of its own
            // before the event.
            EXPECT_EQ(log.back(),
                      failToStart ? std::string(c.logged) + " dropped: not initialised" : c.logged);
        }
    }
}

TEST_F(GameAnalyticsTest, NoRemoteValuesWhenTheServiceFailsToStart) {
    const auto path = dir() / "remote.json";
    writeFile(path, R"({"first_ad": "after_3"})");
    // The file is valid and the pump runs well past the delay, so the failed start is the only
    // reason for the values to stay away.
    LocalGameAnalytics analytics(path.string(), 0.5, true);
    int updates = 0;
    analytics.addRemoteConfigsListener([&] { ++updates; });
    EXPECT_FALSE(analytics.initialize());
    pumpFor(2);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(analytics.remoteConfigValue("first_ad"), "");
    EXPECT_EQ(countLogged("analytics", "initialise failed"), 1);
}

} // namespace
} // namespace sm::services::testing
