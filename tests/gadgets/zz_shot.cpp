/*
 * Draws a driver level in a headless window and requests two screenshots, one in drawing after the
 * hand handle was dragged and one 20 frames into play. It checks nothing itself.
 */
#include "driver_fixture.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
namespace game::test {
namespace {
// Opened on first use, then kept.
sm::Window* win() { static sm::Window* w = nullptr; if (!w) { w = new sm::Window(); std::string e; if (!w->open({.width = 1080, .height = 1920, .headless = true}, e)) printf("win %s\n", e.c_str()); } return w; }
TEST_F(DriverTest, Shot) {
    sm::installRenderer(*engine, *win());
    loadLevel();
    store.setInt("skin_item_current", atoi(getenv("SKIN") ? getenv("SKIN") : "0"));
    RagdollController* rc = seatedDriver();
    dragFixer(rc->handFixer.get(), 60, -40);
    frames(40);
    sm::requestScreenshot("/tmp/shot_draw.png");
    frames(1);
    startPlay();
    frames(20);
    sm::requestScreenshot("/tmp/shot_play.png");
    frames(1);
}
}
}
