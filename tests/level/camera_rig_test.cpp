/*
 * Follows Vehicle::STATUS through the start of a level, from waitForPreview over preview and
 * waitForDraw to draw. The tests run the engine frame by frame and read the state in between,
 * timing the stay at the finish in seconds and the flight in physics steps. Two more tests cover
 * starts without a preview and a camera that stays put after a failure.
 */
#include "level_fixture.h"

namespace game::test {
namespace {

// Physics steps until the state leaves `from`, at most `limit`.
int stepsWhile(LevelScene& s, const std::string& from, int limit = 2000) {
    // The counter is already running, so the difference is used. The limit keeps a stuck state
    // from hanging the test.
    const uint64_t start = sm::Time::physicsStepCount();
    while (Vehicle::STATUS == from && sm::Time::physicsStepCount() - start < static_cast<uint64_t>(limit)) s.engine->runFrame();
    return static_cast<int>(sm::Time::physicsStepCount() - start);
}

TEST(CameraRig, PreviewFliesBackAndHandsOverToDrawing) {
    struct Case { sm::Vec3 finish; int flightSteps; const char* why; };
    for (const Case& c : {Case{{30, 0, 4}, 30, "30 units at speed 1: 30 steps, waitForDraw at step 35"},
                          Case{{0.5f, 0, 4}, 0, "closer than one step: a jump, waitForDraw after 5 steps"}}) {
        SCOPED_TRACE(c.why);
        // Not started yet, so the finish can be moved before the first frame works out the flight.
        LevelScene s(2, false);
        s.finish->transform().setPosition(c.finish);
        s.engine->runFrame();
        EXPECT_EQ(Vehicle::STATUS, "waitForPreview");
        EXPECT_EQ(s.rig->stepsToFinish, c.flightSteps);
        EXPECT_FALSE(s.scr->draw_canvas->activeSelf()) << "drawing panels hidden during the preview";
        // 1.5 s at the finish.
        while (Vehicle::STATUS == "waitForPreview") s.engine->runFrame();
        EXPECT_NEAR(sm::Time::timeAsDouble(), 1.5, 1.0 / 60 + 1e-9);
        EXPECT_EQ(Vehicle::STATUS, "preview");
        const int flight = stepsWhile(s, "preview");
        // 30 + 5 = 35 steps for the long flight and 0 + 5 for the jump.
        EXPECT_NEAR(flight, c.flightSteps + 5, 1) << "flight and hold";
        EXPECT_EQ(Vehicle::STATUS, "waitForDraw");
        stepsWhile(s, "waitForDraw");
        EXPECT_EQ(Vehicle::STATUS, "draw");
        EXPECT_TRUE(s.scr->draw_canvas->activeSelf());
    }
}

TEST(CameraRig, LevelOneAndDuelsStartInDrawingAtOnce) {
    struct Case { int level; bool pvp; };
    for (const Case& c : {Case{1, false}, Case{4, true}}) {
        SCOPED_TRACE(c.level);
        LevelScene s(c.level, true, c.pvp);
        EXPECT_EQ(Vehicle::STATUS, "draw");
        EXPECT_TRUE(s.scr->draw_canvas->activeSelf());
        LevelManager::PVP = false;
    }
}

TEST(CameraRig, FailFreezesTheCamera) {
    LevelScene s(1);
    s.runSeconds(0.5);
    Vehicle::STATUS = "fail";
    const sm::Vec3 before = s.scr->transform().position();
    s.runSeconds(1);
    EXPECT_EQ(s.scr->transform().position(), before);
}

} // namespace
} // namespace game::test
