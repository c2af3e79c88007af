#include "services_game/ad_fixture.h"

#include "services/ad_screen.h"

#include <gtest/gtest.h>

namespace game::test {
namespace {

using sm::services::AdFormat;

// The windowed game's house ads: the network waits for the close button, the screen draws the
// countdown and forwards the presses.
struct WindowedAds : AdScene {
    AdScreen* screen = nullptr;
    sm::SceneObject* full = nullptr;
    sm::SceneObject* close = nullptr;
    sm::SceneObject* bannerStrip = nullptr;
    sm::Text* countdown = nullptr;
    sm::Text* footer = nullptr;

    WindowedAds() : AdScene({}, 2, true, false) {
        auto part = [&](const char* name) { return engine->createObject(name, &adObject->transform()); };
        full = part("full");
        close = part("close");
        bannerStrip = part("banner");
        countdown = part("countdown")->addBehaviour<sm::Text>();
        footer = part("footer")->addBehaviour<sm::Text>();
        auto s = std::make_unique<AdScreen>();
        s->fullScreen = full;
        s->closeButton = close;
        s->banner = bannerStrip;
        s->countdown = countdown;
        s->footer = footer;
        screen = static_cast<AdScreen*>(adObject->attach(std::move(s), sm::BehaviourTypes::of<AdScreen>()));
        engine->input().setScreenSize(720, 1280);
        runSeconds(2); // the interstitial, the rewarded ad and the banner load
    }
    // A tap at a point of the 720 x 1280 canvas.
    void tap(sm::Vec2 at) {
        const sm::Vec2 pixel = engine->input().canvasToPixel(at);
        engine->input().feed({sm::InputEvent::Kind::Down, pixel, {}});
        engine->runFrame();
        engine->input().feed({sm::InputEvent::Kind::Up, pixel, {}});
        engine->runFrame();
    }
};

TEST(AdScreen, TheRewardedCountdownShowsAndCloseComesOnlyAtItsEnd) {
    WindowedAds w;
    const int money = w.store.getInt("money");
    ASSERT_TRUE(AdShower::ShowRewarded("shop_bonus"));
    w.engine->runFrame();
    EXPECT_TRUE(w.full->activeSelf());
    EXPECT_FALSE(w.close->activeSelf());
    EXPECT_EQ(w.countdown->text, "Reward in 5");
    EXPECT_EQ(w.footer->text, w.screen->rewardedPromise);
    w.tap(w.screen->closeCentre); // no close button yet: a tap on the ad itself
    EXPECT_TRUE(w.ads->panel().showing);
    w.runSeconds(2);
    EXPECT_EQ(w.countdown->text, "Reward in 3");
    w.runSeconds(3.1);
    EXPECT_EQ(w.store.getInt("money"), money) << "earned, but paid when the player closes the ad";
    EXPECT_TRUE(w.close->activeSelf());
    EXPECT_EQ(w.footer->text, w.screen->rewardedEarned);
    EXPECT_EQ(w.adLog("rewarded clicked").size(), 1u);
    w.tap(w.screen->closeCentre);
    w.runSeconds(0.1);
    EXPECT_FALSE(w.ads->panel().showing);
    EXPECT_FALSE(w.full->activeSelf());
    EXPECT_EQ(w.store.getInt("money"), money + 100) << "watched to the end and closed";
}

TEST(AdScreen, TheBannerStripFollowsTheBanner) {
    WindowedAds w;
    EXPECT_FALSE(w.bannerStrip->activeSelf());
    Ad_Ban::me->ShowBanner();
    EXPECT_TRUE(w.bannerStrip->activeSelf());
    Ad_Ban::me->HideBanner();
    EXPECT_FALSE(w.bannerStrip->activeSelf());
}

} // namespace
} // namespace game::test
