#include "services_game/ad_fixture.h"

#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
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
        // The parts are assigned before attach, so they are in place when the behaviour is
        // created.
        s->fullScreen = full;
        s->closeButton = close;
        s->banner = bannerStrip;
        s->countdown = countdown;
        s->footer = footer;
        screen = static_cast<AdScreen*>(adObject->attach(std::move(s), sm::BehaviourTypes::of<AdScreen>()));
        // The screen has the same size as the canvas that tap assumes.
        engine->input().setScreenSize(720, 1280);
        runSeconds(2); // the interstitial, the rewarded ad and the banner load
    }
    // A tap at a point of the 720 x 1280 canvas.
    void tap(sm::Vec2 at) {
        // Press and release are fed in separate frames, so the game sees a button go down and come
        // up again, as with a real tap.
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

// Something of the scene behind the ad that moves on game time in every way a scene does: frame
// ticks, a routine that waits, a delayed call, and a body that falls.
struct SceneClock : sm::Behaviour {
    int frames = 0;
    bool waited = false;
    int calls = 0;
    void frameTick() override { ++frames; }
    sm::Routine waitOneSecond() {
        co_await seconds(1.0);
        waited = true;
    }
    void Call() { ++calls; }
};

TEST(AdScreen, TheGameHoldsStillUnderAFullWindowAdAndGoesOnWhereItStopped) {
    WindowedAds w;
    sm::SceneObject* behind = w.engine->createObject("behind");
    auto* clock = behind->addBehaviour<SceneClock>();
    auto* body = behind->addBehaviour<sm::RigidBody>();
    behind->addBehaviour<sm::BoxCollider>();
    behind->transform().setPosition(sm::Vec3(0, 50, 0));
    w.engine->runFrame();
    clock->startRoutine(clock->waitOneSecond());
    clock->invoke("Call", 0.8, &SceneClock::Call);
    w.runSeconds(0.5);
    struct Case { AdFormat format; const char* why; };
    for (const Case& c : {Case{AdFormat::interstitial, "the interstitial"}, Case{AdFormat::rewarded, "the rewarded ad"}}) {
        SCOPED_TRACE(c.why);
        const std::string unit = c.format == AdFormat::interstitial ? Ad_Inter::me->adUnitId : Ad_Rewar::me->adUnitId;
        ASSERT_TRUE(w.ads->isReady(c.format, unit));
        w.ads->show(c.format, unit);
        w.engine->runFrame();
        const float gameTime = sm::Time::time();
        const int frames = clock->frames;
        const uint64_t steps = sm::Time::physicsStepCount();
        const sm::Vec3 at = behind->transform().position();
        const sm::Vec3 velocity = body->velocity();
        w.runSeconds(3.1);
        EXPECT_EQ(w.countdown->text.back(), '2') << "the ad's own countdown runs on: " << w.countdown->text;
        EXPECT_EQ(sm::Time::time(), gameTime) << "game time stands still";
        EXPECT_EQ(clock->frames, frames) << "the scene's frame ticks wait";
        EXPECT_EQ(sm::Time::physicsStepCount(), steps) << "no physics step";
        EXPECT_EQ(behind->transform().position(), at) << "the body hangs where it was";
        EXPECT_FALSE(clock->waited);
        EXPECT_EQ(clock->calls, 0);
        w.runSeconds(2);
        ASSERT_TRUE(w.close->activeSelf()) << "the close button comes on the launch clock";
        w.tap(w.screen->closeCentre);
        EXPECT_FALSE(w.ads->panel().showing);
        w.engine->runFrame();
        EXPECT_GT(clock->frames, frames) << "the scene goes on";
        EXPECT_NEAR(body->velocity().y, velocity.y, 1.0f) << "falling about as fast as when the ad opened";
    }
    // The routine and the delayed call were started about 0.57 s of game time ago and run out on
    // game time: the two ads' ten seconds do not count.
    EXPECT_FALSE(clock->waited);
    EXPECT_EQ(clock->calls, 0);
    w.runSeconds(0.3);
    EXPECT_EQ(clock->calls, 1);
    EXPECT_FALSE(clock->waited);
    w.runSeconds(0.2);
    EXPECT_TRUE(clock->waited);
}

TEST(AdScreen, TheBannerStripFollowsTheBanner) {
    WindowedAds w;
    // The banner has loaded by now but stays hidden until asked for. No frame runs between the
    // calls below and their checks, so the strip has to switch within ShowBanner and HideBanner
    // themselves.
    EXPECT_FALSE(w.bannerStrip->activeSelf());
    Ad_Ban::me->ShowBanner();
    EXPECT_TRUE(w.bannerStrip->activeSelf());
    Ad_Ban::me->HideBanner();
    EXPECT_FALSE(w.bannerStrip->activeSelf());
}

} // namespace
} // namespace game::test
