/*
 * Runs the services through their registry and two of them on their own, checking what callers get
 * back and what reaches the event log. Delayed answers arrive through the main-thread queue, so a
 * test sees them only after pumping frames. The registry tests make one service fail at a time, or
 * swap one service while another is using it. The remaining tests fix the order of calls that
 * analytics and attribution need before they accept data.
 */
#include "service_test.h"

#include "services/local_attribution.h"
#include "services/local_mobile_analytics.h"
#include "services/local_reachability.h"
#include "services/services.h"

namespace sm::services::testing {
namespace {

class ServicesTest : public ServiceTest {};

// Each row names one service to break, uses it as a game caller would, and gives the log text that
// must appear exactly once. A failed service has to answer with a harmless value (false, 0, not
// reachable) and must not stop its caller.
TEST_F(ServicesTest, AServiceThatFailsToStartIsLoggedAndCallersGoOn) {
    struct Case {
        const char* source;
        std::function<void(Services&)> use;
        const char* outcome; // what the log says of the use
    };
    const std::vector<Case> cases = {
        {"ads",
         [](Services& s) {
             s.ads().setSdkKey(std::string(86, 'k'));
             EXPECT_FALSE(s.ads().initialize());
             s.ads().load(AdFormat::interstitial, "i1");
         },
         "interstitial load failed i1: sdk not initialised"},
        {"analytics",
         [](Services& s) {
             EXPECT_FALSE(s.analytics().initialize());
             s.analytics().addDesignEvent("openShop");
         },
         "design event openShop dropped"},
        {"attribution", [](Services& s) { s.attribution().trackEvent("compl_3"); }, "event compl_3 dropped"},
        {"mobile_analytics",
         [](Services& s) {
             // The expectation inside the callback checks nothing if the callback is not called,
             // so the logged outcome counted below is what shows that the check was answered.
             s.mobileAnalytics().checkAndFixDependencies(
                 [](DependencyStatus status) { EXPECT_NE(status, DependencyStatus::available); });
         },
         "dependency check: unavailable other (configured to fail to start)"},
        {"notifications",
         [](Services& s) {
             // 0 is the id returned when nothing was scheduled.
             EXPECT_EQ(s.notifications().schedule({0, "channel_id", "t", "b", 1}), 0);
         },
         "dropped: not started"},
        {"haptics", [](Services& s) { s.haptics().playPreset(HapticPreset::success); },
         "preset success dropped"},
        {"reachability",
         [](Services& s) {
             EXPECT_EQ(s.reachability().networkReachability(), NetworkReachability::notReachable);
         },
         "network not reachable (not started)"},
        {"store", [](Services& s) { EXPECT_FALSE(s.store().openStorePage()); }, "open dropped: not started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // Called again by hand because the rows share one fixture: without clearing the log and
        // the queue, lines and pending work of the previous row would spoil the counts.
        SetUp();
        ServiceConfig config;
        config.failToStart = {c.source};
        // A valid address, so the store row can fail only because the service did not start, not
        // because the address is empty.
        config.storePageAddress = "https://store.example.com/x";
        Services services(config);
        c.use(services);
        pumpFor(1);
        // Mobile analytics has no separate start step to fail; its reason is part of the
        // dependency check's outcome, which the next count covers.
        if (std::string(c.source) != "mobile_analytics") {
            EXPECT_EQ(countLogged(c.source, "initialise failed: configured to fail to start"), 1);
        }
        EXPECT_EQ(countLogged(c.source, c.outcome), 1);
        // The failure must stay with the configured service: no other source may log that it was
        // configured to fail.
        for (const LoggedEvent& event : EventLog::instance().events()) {
            if (event.source != c.source) {
                EXPECT_EQ(event.text.find("failed: configured"), std::string::npos) << event.source;
            }
        }
    }
}

// The same load is requested twice with the reachability swapped in between. The second one
// succeeds only if the ad service asks the registry for the current reachability instead of
// keeping the first object it saw.
TEST_F(ServicesTest, AdsFollowTheReachabilityInTheRegistry) {
    ServiceConfig config;
    config.offline = true;
    Services services(config);
    std::vector<std::string> events;
    AdListener listener;
    listener.loaded = [&](const AdInfo&) { events.push_back("loaded"); };
    listener.loadFailed = [&](const AdInfo&, const AdError& e) {
        events.push_back(e.code == AdErrorCode::noNetwork ? "offline" : "failed");
    };
    services.ads().addListener(AdFormat::interstitial, listener);
    services.ads().setSdkKey(std::string(86, 'k'));
    services.ads().initialize();

    services.ads().load(AdFormat::interstitial, "i1");
    pumpFor(1);
    // The probe is a constant, so the result does not depend on the network of the machine running
    // the test.
    auto replacement = std::make_unique<LocalReachability>(
        false, false, [] { return NetworkReachability::reachableViaLocalAreaNetwork; });
    // Started by hand before it is handed over, because a reachability that has not started reads
    // as not reachable and the second load would fail too.
    replacement->initialize();
    services.replace(std::move(replacement));
    services.ads().load(AdFormat::interstitial, "i1");
    pumpFor(1);
    EXPECT_EQ(events, (std::vector<std::string>{"offline", "loaded"}));
}

TEST_F(ServicesTest, MobileAnalyticsAnswersLaterAndOnlyThenTakesEvents) {
    // 0.2 is the delay in seconds before the dependency check answers.
    LocalMobileAnalytics analytics(0.2, false);
    std::optional<DependencyStatus> result;
    analytics.logEvent("early");
    analytics.checkAndFixDependencies([&](DependencyStatus status) { result = status; });
    EXPECT_FALSE(result);
    EXPECT_EQ(analytics.defaultApp(), nullptr);
    // Nine frames of 1/60 s reach 0.15 s, short of the 0.2 s delay. Pumping on to 0.3 s passes it,
    // so the answer must fall between the two checks.
    pumpUntil(0.15);
    EXPECT_FALSE(result) << "answered before its time";
    pumpUntil(0.3);
    ASSERT_EQ(result, DependencyStatus::available);
    EXPECT_NE(analytics.defaultApp(), nullptr);

    analytics.logEvent("ad_impression",
                       {{"ad_platform", "local"}, {"value", 0.001}, {"count", std::int64_t{3}}});
    // The early event is dropped for good and not queued: its drop is the first line in the log,
    // and the last line is the later event, with text, decimal and integer values written as
    // name=value.
    EXPECT_EQ(logOf("mobile_analytics").front(), "event early dropped: dependencies not available");
    EXPECT_EQ(logOf("mobile_analytics").back(), "event ad_impression ad_platform=local value=0.001 count=3");
}

TEST_F(ServicesTest, AttributionAdRevenueNeedsTheModuleStarted) {
    LocalAttribution attribution(false);
    attribution.initialize();
    const AdRevenue revenue{"local", "local", 0.001, "USD", {{"ad_unit", "i1"}, {"ad_type", "interstitial"}}};
    attribution.logAdRevenue(revenue);
    attribution.startAdRevenue();
    attribution.logAdRevenue(revenue);
    attribution.trackEvent("compl_10");
    const std::vector<std::string> log = logOf("attribution");
    // Guards the subtractions below, since size() - 4 on a shorter unsigned size would wrap round
    // to a huge index.
    ASSERT_GE(log.size(), 4u);
    // Counting from the end keeps lines logged by initialize out of the way. The last four are the
    // dropped revenue, the line for starting ad revenue, the accepted revenue and the event.
    EXPECT_EQ(log[log.size() - 4], "ad revenue 0.001 USD network local mediation local ad_unit=i1 "
                                   "ad_type=interstitial dropped: ad revenue not started");
    EXPECT_EQ(log[log.size() - 2],
              "ad revenue 0.001 USD network local mediation local ad_unit=i1 ad_type=interstitial");
    EXPECT_EQ(log.back(), "event compl_10");
}

} // namespace
} // namespace sm::services::testing
