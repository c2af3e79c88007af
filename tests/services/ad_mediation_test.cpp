/*
 * Drives the local ad service through loads, shows and closes, and compares the event words its
 * listeners record with the expected order. A test builds a service, adds a recorder for a format,
 * initialises, calls load or show, and then pumps the main-thread queue so that the timed work can
 * run. State that changes inside a call, such as the panel and readiness, is checked before the
 * next pump. Further tests cover a presenter that holds the ad open, banners that load by
 * themselves, analytics as a second subscriber, and what reaches the event log.
 */
#include "service_test.h"

#include "services/local_ad_mediation.h"
#include "services/local_game_analytics.h"

#include <memory>
#include <optional>

namespace sm::services::testing {
namespace {

// Gives the recorder a readable suffix for failures, so a mismatch prints "loadFailed:noFill" and
// not a number. The switch has no default, which lets the compiler warn when an enumerator is
// added; a value outside the list gives "?".
const char* codeName(AdErrorCode code) {
    switch (code) {
    case AdErrorCode::noFill:
        return "noFill";
    case AdErrorCode::noNetwork:
        return "noNetwork";
    case AdErrorCode::networkError:
        return "networkError";
    case AdErrorCode::notInitialized:
        return "notInitialized";
    case AdErrorCode::unknownAdUnit:
        return "unknownAdUnit";
    case AdErrorCode::notReady:
        return "notReady";
    case AdErrorCode::alreadyShowing:
        return "alreadyShowing";
    case AdErrorCode::displayFailed:
        return "displayFailed";
    }
    return "?";
}

// Every event of one format as a short word, in arrival order.
AdListener recorder(std::vector<std::string>& events) {
    // The callbacks hold a reference to the caller's vector, so the vector has to be alive
    // whenever the service can still call them.
    AdListener l;
    l.loaded = [&events](const AdInfo&) { events.push_back("loaded"); };
    l.loadFailed = [&events](const AdInfo&, const AdError& e) {
        events.push_back(std::string("loadFailed:") + codeName(e.code));
    };
    l.displayed = [&events](const AdInfo&) { events.push_back("displayed"); };
    l.displayFailed = [&events](const AdInfo&, const AdError& e) {
        events.push_back(std::string("displayFailed:") + codeName(e.code));
    };
    l.clicked = [&events](const AdInfo&) { events.push_back("clicked"); };
    l.hidden = [&events](const AdInfo&) { events.push_back("hidden"); };
    l.rewardReceived = [&events](const AdInfo&, const AdReward&) { events.push_back("reward"); };
    l.revenuePaid = [&events](const AdInfo& info) {
        // The amount is part of the word, so the tests check the payment as well as its place in
        // the order.
        events.push_back("revenue:" + formatNumber(info.revenue));
    };
    return l;
}

// Keeps the presenter calls as text in arrival order, apart from the listener events, so a test
// can check both sequences.
class RecordingPresenter final : public AdPresenter {
public:
    void adOpened(const AdPanel& panel) override { calls.push_back("opened " + panel.adUnitId); }
    void adClosed(const AdPanel& panel) override { calls.push_back("closed " + panel.adUnitId); }
    void bannerChanged(const BannerState& banner) override {
        // A loaded and visible banner b1 gives "banner b1 loaded visible"; one still waiting for
        // its first load gives "banner b1", plus " visible" if that flag is set.
        calls.push_back("banner " + banner.adUnitId + (banner.loaded ? " loaded" : "") +
                        (banner.visible ? " visible" : ""));
    }
    std::vector<std::string> calls;
};

class AdMediationTest : public ServiceTest {
protected:
    // The defaults give a headless service that starts normally, with an empty online check. A
    // test names just the settings that it varies.
    std::unique_ptr<LocalAdMediation> makeAds(AdSettings settings = {}, bool headless = true,
                                              bool failToStart = false, std::function<bool()> isOnline = {}) {
        auto ads = std::make_unique<LocalAdMediation>(std::move(settings), headless, failToStart,
                                                      std::move(isOnline));
        // 86 characters is the length the service expects, as the message checked in the key log
        // test shows.
        ads->setSdkKey(std::string(86, 'k'));
        return ads;
    }
};

TEST_F(AdMediationTest, RewardedRunsLoadReadyShowRewardClosedInOrder) {
    auto ads = makeAds();
    std::vector<std::string> events;
    ads->addListener(AdFormat::rewarded, recorder(events));
    ASSERT_TRUE(ads->initialize());

    ads->load(AdFormat::rewarded, "r1");
    EXPECT_FALSE(ads->isReady(AdFormat::rewarded, "r1")) << "a load never completes inside the call";
    // Game time starts at 0 and the load was requested there, so 0.45 and 0.55 bracket the default
    // load time. A change to that default outside this range breaks the test.
    pumpUntil(0.45);
    EXPECT_TRUE(events.empty()) << "loaded before the load time";
    pumpUntil(0.55);
    ASSERT_EQ(events, std::vector<std::string>{"loaded"});
    EXPECT_TRUE(ads->isReady(AdFormat::rewarded, "r1"));

    // Nothing is pumped between this call and the panel checks, so show has to use up the ad and
    // fill the panel before it returns.
    ads->show(AdFormat::rewarded, "r1", "spin_again");
    EXPECT_FALSE(ads->isReady(AdFormat::rewarded, "r1")) << "a loaded ad shows once";
    EXPECT_TRUE(ads->panel().showing);
    EXPECT_FALSE(ads->panel().closeAllowed);
    EXPECT_FALSE(ads->panel().rewardEarned);
    EXPECT_EQ(ads->panel().placement, "spin_again");

    // Two seconds cover the whole default ad. The list then proves the order: the impression is
    // paid before the reward, and hidden comes last.
    pumpFor(2);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "displayed", "revenue:0.001", "reward", "hidden"}));
    EXPECT_FALSE(ads->panel().showing) << "headless ads close by themselves";
}

// Runs one load, retry and show flow over a table of settings and start conditions. A row that
// fails to load lists its failure twice because the flow loads again, and it has no show events
// because nothing became ready.
TEST_F(AdMediationTest, ConfiguredOutcomes) {
    // Flow per row: initialise (unless told not to), load; after a failed load load once more;
    // show whatever is ready; let it run out.
    struct Case {
        const char* why;
        // Changes a fresh default AdSettings for the row, so one row's settings can't leak into
        // the next.
        std::function<void(AdSettings&)> tweak;
        bool initialise;
        bool failToStart;
        bool online;
        // The complete event list in order; an extra event fails the row just as a missing one
        // does.
        std::vector<std::string> expected;
    };
    const auto none = [](AdSettings&) {};
    const std::vector<Case> cases = {
        {"fills, pays and rewards",
         none,
         true,
         false,
         true,
         {"loaded", "displayed", "revenue:0.001", "reward", "hidden"}},
        {"no fill fails every load",
         [](AdSettings& s) { s.fill = false; },
         true,
         false,
         true,
         {"loadFailed:noFill", "loadFailed:noFill"}},
        {"the first load fails, the retry fills",
         [](AdSettings& s) { s.failFirstLoads = 1; },
         true,
         false,
         true,
         {"loadFailed:networkError", "loaded", "displayed", "revenue:0.001", "reward", "hidden"}},
        {"display failure: no impression, no reward, no close",
         [](AdSettings& s) { s.failDisplay = true; },
         true,
         false,
         true,
         {"loaded", "displayFailed:displayFailed"}},
        {"closed without reward",
         [](AdSettings& s) { s.closeWithoutReward = true; },
         true,
         false,
         true,
         {"loaded", "displayed", "revenue:0.001", "hidden"}},
        {"offline: nothing loads",
         none,
         true,
         false,
         false,
         {"loadFailed:noNetwork", "loadFailed:noNetwork"}},
        {"loads before initialise fail",
         none,
         false,
         false,
         true,
         {"loadFailed:notInitialized", "loadFailed:notInitialized"}},
        {"a service that fails to start fails every load",
         none,
         true,
         true,
         true,
         {"loadFailed:notInitialized", "loadFailed:notInitialized"}},
        {"a unit other than the configured one",
         [](AdSettings& s) { s.adUnits.rewarded = "configured"; },
         true,
         false,
         true,
         {"loadFailed:unknownAdUnit", "loadFailed:unknownAdUnit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // gtest calls SetUp once per test, so each row calls it again to clear the log and the
        // queue. Game time is not reset and keeps growing, which is why the flow below uses
        // pumpFor and not absolute times.
        SetUp();
        AdSettings settings;
        c.tweak(settings);
        // The online check captures this copy by value, so it does not depend on the table row.
        const bool online = c.online;
        auto ads = makeAds(settings, true, c.failToStart, [online] { return online; });
        std::vector<std::string> events;
        ads->addListener(AdFormat::rewarded, recorder(events));
        if (c.initialise) {
            // A service set to fail its start returns false here, and its later loads then report
            // notInitialized.
            EXPECT_EQ(ads->initialize(), !c.failToStart);
        }

        ads->load(AdFormat::rewarded, "r1");
        pumpFor(1);
        // The second load is what separates a lasting failure from a passing one: with
        // failFirstLoads = 1 the first load gives networkError and this one fills, while with fill
        // = false both give noFill.
        if (!ads->isReady(AdFormat::rewarded, "r1")) {
            ads->load(AdFormat::rewarded, "r1");
            pumpFor(1);
        }
        // The check keeps displayFailed:notReady out of the rows where no ad loaded.
        if (ads->isReady(AdFormat::rewarded, "r1")) ads->show(AdFormat::rewarded, "r1", "shop_bonus");
        pumpFor(2);
        EXPECT_EQ(events, c.expected);
        EXPECT_FALSE(ads->panel().showing);
        // Holds for the display failure row too: an ad that fails to display is used up and has to
        // be loaded again.
        EXPECT_FALSE(ads->isReady(AdFormat::rewarded, "r1"));
    }
}

// Runs the full rewarded flow with keys that are not 86 characters long and expects the same
// events as with a full-length key.
TEST_F(AdMediationTest, WithoutAKeyTheHouseAdsServeAndPay) {
    // A key only names an account on a real network: a fresh install without one plays and pays.
    for (const std::string key : {"", "k"}) {
        SCOPED_TRACE("key of " + std::to_string(key.size()) + " characters");
        SetUp();
        // Built directly because makeAds would first set a key of the full length.
        LocalAdMediation ads(AdSettings{}, true, false);
        ads.setSdkKey(key);
        std::vector<std::string> events;
        ads.addListener(AdFormat::rewarded, recorder(events));
        ASSERT_TRUE(ads.initialize());
        ads.load(AdFormat::rewarded, "r1");
        pumpFor(1);
        ASSERT_TRUE(ads.isReady(AdFormat::rewarded, "r1"));
        ads.show(AdFormat::rewarded, "r1", "shop_bonus");
        pumpFor(2);
        EXPECT_EQ(events, (std::vector<std::string>{"loaded", "displayed", "revenue:0.001", "reward", "hidden"}));
    }
    EXPECT_EQ(countLogged("ads", "initialise failed"), 0);
}

// Covers the two ways a show is refused: no ad loaded for the unit, and another ad already on
// screen. Both reach the listener of the format that was asked for.
TEST_F(AdMediationTest, ShowWithoutLoadedAdOrOverAnotherFailsToDisplay) {
    auto ads = makeAds();
    std::vector<std::string> inter, rewarded;
    ads->addListener(AdFormat::interstitial, recorder(inter));
    ads->addListener(AdFormat::rewarded, recorder(rewarded));
    ads->initialize();

    ads->show(AdFormat::interstitial, "i1");
    pumpFor(0.1);
    EXPECT_EQ(inter, std::vector<std::string>{"displayFailed:notReady"});

    ads->load(AdFormat::interstitial, "i1");
    ads->load(AdFormat::rewarded, "r1");
    pumpFor(1);
    // Both shows run without a pump between them, so the second one meets the first ad still open.
    // The panel has to stay with the interstitial.
    ads->show(AdFormat::interstitial, "i1");
    ads->show(AdFormat::rewarded, "r1");
    EXPECT_EQ(ads->panel().format, AdFormat::interstitial);
    pumpFor(2);
    // An interstitial goes from revenue straight to hidden, without the reward word that a
    // rewarded ad has.
    EXPECT_EQ(inter, (std::vector<std::string>{"displayFailed:notReady", "loaded", "displayed",
                                               "revenue:0.001", "hidden"}));
    EXPECT_EQ(rewarded, (std::vector<std::string>{"loaded", "displayFailed:alreadyShowing"}));
    // The refusal leaves the loaded ad in place, unlike a failed display, so it can be shown later
    // without a new load.
    EXPECT_TRUE(ads->isReady(AdFormat::rewarded, "r1")) << "a refused show is not a show";
}

// With a presenter and headless off, the end of the countdown allows closing but does not close
// the ad; pressClose does that.
TEST_F(AdMediationTest, WithPresenterTheAdWaitsForTheCloseButton) {
    AdSettings settings;
    settings.adSeconds = 3;
    auto ads = makeAds(settings, /*headless=*/false);
    RecordingPresenter presenter;
    ads->setPresenter(&presenter);
    std::vector<std::string> events;
    ads->addListener(AdFormat::rewarded, recorder(events));
    ads->initialize();
    ads->load(AdFormat::rewarded, "r1");
    pumpFor(1);
    ads->show(AdFormat::rewarded, "r1", "try_again");
    // The presenter is told inside show, before the queue runs again.
    EXPECT_EQ(presenter.calls, std::vector<std::string>{"opened r1"});
    EXPECT_DOUBLE_EQ(ads->panel().durationSeconds, 3);

    // The load took the clock to about 1 s and the ad lasts 3, so the countdown ends near 4. The
    // close press at about 2 s is ignored and logged, while the click counts and leaves the ad
    // open.
    pumpFor(1);
    ads->pressAd();
    ads->pressClose();
    pumpFor(0.1);
    EXPECT_TRUE(ads->panel().showing) << "close pressed during the countdown";
    EXPECT_EQ(countLogged("ads", "close ignored"), 1);

    // 4.5 s is past the end of the countdown, so the reward is earned and closing is allowed
    // although the ad is still showing.
    pumpUntil(4.5);
    EXPECT_TRUE(ads->panel().showing) << "a presented ad stays until closed";
    EXPECT_TRUE(ads->panel().closeAllowed);
    EXPECT_TRUE(ads->panel().rewardEarned);
    // One second after the end the remaining time is 0 and not -1, so a countdown display can use
    // the value as it is.
    EXPECT_EQ(ads->panel().secondsLeft(ads->panel().endsAt + 1), 0);

    // The panel closes within the call; the pump after it lets the remaining callbacks arrive
    // before the lists are compared.
    ads->pressClose();
    EXPECT_FALSE(ads->panel().showing);
    pumpFor(0.1);
    EXPECT_EQ(presenter.calls, (std::vector<std::string>{"opened r1", "closed r1"}));
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "displayed", "revenue:0.001", "clicked", "reward",
                                                "hidden"}));
}

// A banner needs no load call: creating it starts the load, and a failed load is repeated after
// bannerRetrySeconds.
TEST_F(AdMediationTest, BannerLoadsByItselfRetriesAndPaysWhenShown) {
    AdSettings settings;
    settings.failFirstLoads = 1;
    settings.bannerRetrySeconds = 2;
    auto ads = makeAds(settings);
    std::vector<std::string> events;
    ads->addListener(AdFormat::banner, recorder(events));
    ads->initialize();

    ads->createBanner("b1", BannerPosition::bottomCenter);
    // Shown before it has loaded, so the request has to be remembered: the impression is paid once
    // the retry fills.
    ads->showBanner("b1");
    pumpFor(1);
    EXPECT_EQ(events, std::vector<std::string>{"loadFailed:networkError"});
    ASSERT_NE(ads->banner("b1"), nullptr);
    EXPECT_FALSE(ads->banner("b1")->loaded);

    // The first load takes about 0.5 s, the wait 2 s and the second load another 0.5 s, so the
    // banner is there near 3 s. This pump runs to about 3.5 s.
    pumpFor(2.5);
    EXPECT_EQ(events, (std::vector<std::string>{"loadFailed:networkError", "loaded", "revenue:0.001"}));
    EXPECT_TRUE(ads->banner("b1")->loaded && ads->banner("b1")->visible);

    // Hiding and showing again pays a second time without a new load. The four events are the
    // failure, the load and two payments.
    ads->hideBanner("b1");
    ads->showBanner("b1");
    pumpFor(0.1);
    EXPECT_EQ(events.back(), "revenue:0.001");
    EXPECT_EQ(events.size(), 4u) << "each showing of a loaded banner is one impression";
}

TEST_F(AdMediationTest, ImpressionsReachGameAnalyticsWhicheverIsDestroyedFirst) {
    auto ads = makeAds();
    auto analytics = std::make_unique<LocalGameAnalytics>("", 0.5, false);
    analytics->initialize();
    // Analytics subscribes to the ad service directly, so an impression is logged here without a
    // listener added by the test.
    analytics->subscribeToAdImpressions(*ads);
    ads->initialize();
    ads->load(AdFormat::interstitial, "i1");
    pumpFor(1);
    ads->show(AdFormat::interstitial, "i1", "beforeDrawScreen");
    pumpFor(2);
    EXPECT_EQ(countLogged("analytics", "ad impression interstitial i1 network local revenue 0.001 USD"), 1);

    // The subscriber goes while the ad service lives on. The next impression must not reach the
    // destroyed object, and the ad still has to run to its end.
    analytics.reset();
    ads->load(AdFormat::interstitial, "i1");
    pumpFor(1);
    ads->show(AdFormat::interstitial, "i1");
    pumpFor(2);
    // The log was not cleared between the two shows, so the count covers both.
    EXPECT_EQ(countLogged("ads", "interstitial hidden i1"), 2);
}

TEST_F(AdMediationTest, CallbacksStillQueuedWhenTheServiceGoesAreDropped) {
    // Declared before the service so that it outlives it, and a late callback would show up as a
    // recorded word.
    std::vector<std::string> events;
    auto ads = makeAds();
    ads->addListener(AdFormat::interstitial, recorder(events));
    ads->initialize();
    ads->load(AdFormat::interstitial, "i1");
    // Destroyed before the first pump, with the load still pending. The following second is longer
    // than the load time, so a completion left in the queue would have run by then.
    ads.reset();
    pumpFor(1);
    EXPECT_TRUE(events.empty());
}

TEST_F(AdMediationTest, SdkKeyNeverAppearsInTheLog) {
    const std::string key =
        "Zq7vT2mXw9LpR4sKc8NbY1hJ6dFg3QaE5uIo0ePlWkZxCvBn7MqA2sDf4GhJk9LzXc1VbNm3QwEr5TyUi8OpAs";
    ASSERT_EQ(key.size(), 86u);
    // The log is checked in both places it is kept, in memory and in a file, so the test opens a
    // file in the scratch folder.
    const std::filesystem::path logPath = dir() / "events.log";
    std::string error;
    ASSERT_TRUE(EventLog::instance().open(logPath.string(), error)) << error;

    AdSettings settings;
    // The key goes in through the settings and again through setSdkKey, so both routes are
    // covered.
    settings.sdkKey = key;
    LocalAdMediation ads(settings, true, false);
    ads.setSdkKey(key);
    ads.setUserId("USER_ID");
    ads.initialize();
    ads.load(AdFormat::interstitial, "i1");
    pumpFor(1);
    ads.show(AdFormat::interstitial, "i1");
    pumpFor(2);
    // A key of the wrong length takes another message, which must not quote the key either. Its 20
    // characters are a prefix of the full key, so the search below would find them.
    ads.setSdkKey(key.substr(0, 20));
    // Closed before the file is read back. The log is shared by the whole process, so leaving it
    // open would carry the file into later tests.
    EventLog::instance().close();

    EXPECT_EQ(countLogged("ads", "sdk key given (86 characters, fingerprint "), 1);
    EXPECT_EQ(countLogged("ads", "(20 characters, expected 86"), 1);
    std::vector<std::string> fileLines;
    ASSERT_EQ(EventLog::readFile(logPath.string(), fileLines, error), FileRead::ok) << error;
    std::vector<std::string> texts = fileLines;
    for (const LoggedEvent& event : EventLog::instance().events())
        texts.push_back(event.text);
    // An empty file would pass the search below without proving anything.
    ASSERT_FALSE(fileLines.empty());
    // Searches for 12-character pieces of the key starting at 0, 4, 8 and so on up to 72. A leaked
    // run of 15 characters within the first 84 contains at least one whole piece, wherever it
    // starts.
    for (const std::string& text : texts)
        for (std::size_t at = 0; at + 12 <= key.size(); at += 4)
            EXPECT_EQ(text.find(key.substr(at, 12)), std::string::npos) << "key text leaked: " << text;
}

} // namespace
} // namespace sm::services::testing
