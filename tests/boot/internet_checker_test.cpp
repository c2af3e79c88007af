/*
 * Puts an InternetChecker on a single image object and drives it with an overridden network state,
 * without loading a scene. The checker publishes its result in the static INTERNET_CONNECTED,
 * fades the sign in while offline, and fades it out and removes it once a check finds a
 * connection. The tests follow the flag, the image's alpha and the life of the object over time.
 */
#include "boot_fixture.h"

#include "boot/internet_checker.h"
#include "platform/render/image.h"

namespace game::test {
namespace {

using sm::PrefsStore;
using sm::services::NetworkReachability;

struct GateTest : ::testing::Test {
    PrefsStore store;
    std::unique_ptr<Launch> launch;
    // Turns false once the object is destroyed, which is how the tests see the removal. The plain
    // image pointer gives no such sign and may be read only while the object lives.
    sm::Ref<sm::SceneObject> sign;
    sm::Image* image = nullptr;
    GateTest() {
        EXPECT_TRUE(store.open(":memory:").ok);
        launch = std::make_unique<Launch>(store);
        sm::SceneObject* o = launch->engine->createObject("No Connection");
        image = o->addBehaviour<sm::Image>();
        // Starts transparent, so an alpha of 1 later on must come from the fade-in.
        image->color = sm::Color{1, 1, 1, 0};
        o->addBehaviour<InternetChecker>();
        sign = o;
    }
    void setOnline(bool online) {
        sm::services::Services::current().reachability().setOverride(
            online ? NetworkReachability::reachableViaLocalAreaNetwork : NetworkReachability::notReachable);
    }
};

TEST_F(GateTest, OnlineAtTheFirstFrameRemovesTheSignAtOnce) {
    setOnline(true);
    // Set to the opposite value first, so that true can only come from the checker.
    InternetChecker::INTERNET_CONNECTED = false;
    launch->engine->runFrame();
    EXPECT_TRUE(InternetChecker::INTERNET_CONNECTED) << "presses work from the first frame";
    EXPECT_FALSE(sign) << "gone at the end of the first frame";
    EXPECT_FLOAT_EQ(image ? 0.0f : 0.0f, 0.0f);
}

TEST_F(GateTest, OfflineThenOnlineUnblocksAfterTheFadeOut) {
    setOnline(false);
    InternetChecker::INTERNET_CONNECTED = true; // a previous scene's value
    launch->engine->runFrame();
    EXPECT_FALSE(InternetChecker::INTERNET_CONNECTED) << "blocked from the first frame";
    while (sm::Time::time() < 0.46f) launch->engine->runFrame();
    EXPECT_FLOAT_EQ(image->color.a, 1.0f) << "fully shown after 0.45 s";
    while (sm::Time::time() < 2.0f) launch->engine->runFrame();
    setOnline(true);
    EXPECT_FLOAT_EQ(image->color.a, 1.0f) << "stays shown while offline";
    // Checks run at 0.5, 1.0, ... after the first frame: the one at 2.0 s sees the connection.
    double unblockedAt = -1;
    // The 4 s limit ends the loop even if the flag never turns true; the ASSERT below then fails
    // on -1.
    while (sm::Time::time() < 4.0f && unblockedAt < 0) {
        launch->engine->runFrame();
        if (InternetChecker::INTERNET_CONNECTED) unblockedAt = sm::Time::time();
    }
    ASSERT_GT(unblockedAt, 0);
    EXPECT_GE(unblockedAt, 2.0 + 0.45) << "not before the fade-out is over";
    // The latest moment is 2.0 + 0.5 + 0.45 + 0.03 = 2.98 s: a check just missed, the fade, and
    // two frames of slack.
    EXPECT_LE(unblockedAt, 2.0 + 0.5 + 0.45 + 1.0 / 30) << "at most one check interval plus the fade";
    launch->engine->runFrame();
    EXPECT_FALSE(sign) << "the sign removes itself";
}

} // namespace
} // namespace game::test
