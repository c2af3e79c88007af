// The tutorial finger: which lesson shows when, the drawing path, the drag loop and the workshop
// pointer.
#include "tutorial_fixture.h"

#include "platform/render/image.h"

#include <cmath>

namespace game::test {
namespace {

using Finger = FingerController::Type;

// The extra text is pasted right after the type number, so it must begin with a comma. Both
// pictures start with alpha 0, and their order matters: the drag test reaches the second one as
// child(1).
std::string fingerJson(Finger type, const std::string& extra = "") {
    return R"({"name": "finger", "position": [0, 0, 0], "behaviours": [{"$type": "FingerController", "type": )" +
           std::to_string(static_cast<int>(type)) + extra + R"(}], "children": [
        {"name": "hand", "behaviours": [{"type": "Image", "color": [1, 1, 1, 0]}]},
        {"name": "picture", "behaviours": [{"type": "Image", "color": [1, 1, 1, 0]}]}]})";
}

// Walks the lessons through their states. A finger may be gone, present but waiting, or present
// and dragging; the attached count starts the second and third drags, and the grabbed count ends
// them.
TEST_F(TutorialTest, EachLessonShowsUntilItIsLearnt) {
    struct Case {
        const char* why;
        Finger type;
        int level;
        bool drawStarted, drawFinished;
        int attached, grabbed;
        bool alive, dragging;
    };
    // The second drag shows the pattern: with 0 attached and 1 grabbed it waits, with 1 and 1 it
    // drags, with 1 and 2 it is gone. The dragging column is not read in rows where the finger is
    // gone.
    const Case cases[] = {
        {"the draw finger shows before the stroke", Finger::draw, 1, false, false, 0, 0, true, false},
        {"the draw finger goes once the stroke starts", Finger::draw, 1, true, false, 0, 0, false, false},
        {"no lessons from level 2 on", Finger::draw, 2, false, false, 0, 0, false, false},
        {"the drag waits for the stroke to end", Finger::drag, 1, true, false, 0, 0, true, false},
        {"the drag starts once the stroke ends", Finger::drag, 1, true, true, 0, 0, true, true},
        {"the drag goes once a gadget is grabbed", Finger::drag, 1, true, true, 0, 1, false, true},
        {"the second drag waits for the first gadget", Finger::second_drag, 1, true, true, 0, 1, true, false},
        {"the second drag starts after one is attached", Finger::second_drag, 1, true, true, 1, 1, true, true},
        {"the second drag goes at the second grab", Finger::second_drag, 1, true, true, 1, 2, false, true},
        {"the third drag starts after two are attached", Finger::third_drag, 1, true, true, 2, 2, true, true},
        {"the third drag goes at the third grab", Finger::third_drag, 1, true, true, 2, 3, false, true},
        {"drag lessons vanish from level 2", Finger::third_drag, 2, true, true, 2, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        store.setInt("level", c.level);
        store.setInt("", 1); // the scene has run before: the counters stay as set
        FingerController::drawStarted = c.drawStarted;
        FingerController::drawFinished = c.drawFinished;
        FingerController::toolAttached = c.attached;
        FingerController::toolGrabbed = c.grabbed;
        // The Ref turns false once the object is destroyed, which is how the test sees a finger
        // remove itself. The plain behaviour pointer taken below gives no such sign, so it is read
        // only for a living finger.
        sm::Ref<SceneObject> f = build(fingerJson(c.type, R"(, "dragStepsLocal": [[0, 0, 0], [200, 0, 0]])"));
        auto* fc = f->getBehaviour<FingerController>();
        frames(2);
        EXPECT_EQ(static_cast<bool>(f), c.alive);
        if (c.alive) {
            EXPECT_EQ(fc->drag_started, c.dragging);
            // A surviving finger is removed, with a frame to complete it, before the next case
            // builds its own.
            destroy(f.get());
            frames(1);
        }
    }
}

TEST_F(TutorialTest, CountersStartOverOnlyOnASceneFirstRun) {
    FingerController::drawStarted = true;
    FingerController::toolGrabbed = 2;
    build(fingerJson(Finger::tap));
    frames(1);
    EXPECT_FALSE(FingerController::drawStarted) << "a scene's very first run starts the lessons over";
    EXPECT_EQ(FingerController::toolGrabbed, 0);
    EXPECT_EQ(store.getInt(""), 1) << "the scene's first run is remembered";
    // Raised again after the reset, so that finding it still true proves the second build left the
    // counters alone.
    FingerController::drawStarted = true;
    build(fingerJson(Finger::tap));
    frames(1);
    EXPECT_TRUE(FingerController::drawStarted) << "a restart keeps what was learnt";
}

TEST_F(TutorialTest, DrawFingerLoopsOverItsPath) {
    SceneObject* f = build(fingerJson(Finger::draw, R"(, "drawStepsLocal": [[0, 0, 0], [100, 0, 0], [100, 100, 0]])"));
    frames(1);
    // 25 steps of 4 units, one each 0.01 s: at the first corner after about a quarter second.
    seconds(0.3);
    // The first leg takes 0.25 s, which leaves about 0.05 s, or five steps, for the second: x
    // stays at 100 while y has begun to grow.
    EXPECT_NEAR(f->transform().localPosition().x, 100, 0.5f);
    EXPECT_GT(f->transform().localPosition().y, 0);
    // Long enough to go round more than once, since the first two legs take only 0.5 s together.
    // The position is then checked against the bounds of the path, not against an exact point.
    seconds(3);
    const Vec3 p = f->transform().localPosition();
    EXPECT_LE(p.x, 100.5f);
    EXPECT_GE(p.y, -0.5f);
    EXPECT_LE(p.y, 100.5f) << "it stays on the closed path";
}

// The first leg is 3 units, too short for one step of 4. The next leg of 97 units would be long
// enough, but the finger never reaches it.
TEST_F(TutorialTest, DrawFingerStopsAtPointsTooCloseTogether) {
    SceneObject* f = build(fingerJson(Finger::draw, R"(, "drawStepsLocal": [[0, 0, 0], [3, 0, 0], [100, 0, 0]])"));
    seconds(1);
    EXPECT_EQ(f->transform().localPosition(), Vec3(0)) << "less than 4 units: no step, the animation stops";
}

// A step covers 4 units, so lengths of 200, 100 and 400 give 50, 25 and 100 steps. The turn per
// step is a whole number of degrees, so the totals are 50 x 1, 25 x 3 and 100 x 0, and a long path
// does not turn at all.
TEST_F(TutorialTest, DragTurnsByWholeDegreesPerStep) {
    struct Case { float length; float turned; const char* why; };
    for (const Case& c : {Case{200, 50, "50 steps turn 1 degree each"}, Case{100, 75, "25 steps turn 3 degrees each"},
                          Case{400, 0, "100 steps do not turn"}}) {
        SCOPED_TRACE(c.why);
        store.setInt("", 1); // the scene has run before: the counters stay as set
        FingerController::drawFinished = true;
        SceneObject* f = build(fingerJson(Finger::drag, R"(, "dragStepsLocal": [[0, 0, 0], [)" +
                                                         std::to_string(c.length) + R"(, 0, 0]])"));
        // Up to the last travel step, before the fade restarts the loop.
        frames(1);
        // The length times 0.25 is the number of steps, and a step lasts 0.6 frame: 200 units are
        // 50 steps, hence 30 frames, plus one to be sure of the last step.
        engine->runFrames(static_cast<uint64_t>(c.length * 0.25f * 0.6f) + 1);
        EXPECT_NEAR(f->transform().localPosition().x, c.length, 0.5f);
        float z = f->transform().eulerAngles().z;
        // The angle falls from 270 as the finger travels, so a turn of 75 degrees reads as 195.
        EXPECT_NEAR(270 - z, c.turned, 0.5f);
        auto* picture = f->transform().child(1).object().getBehaviour<sm::Image>();
        EXPECT_GT(picture->color.a, 0.9f) << "the drag shows both pictures";
        const Vec3 upright = f->transform().child(1).eulerAngles();
        // Half a degree is added before the wrap so that both sides of zero pass: 359.9 becomes
        // 0.4 and 0.1 becomes 0.6, both close to 0.5.
        EXPECT_NEAR(std::fmod(upright.z + 0.5f, 360.0f), 0.5f, 0.6f) << "the dragged picture stays upright";
        destroy(f);
        frames(1);
    }
}

// The two goals differ in height: y = -3 is the free spin, y = 0 the workshop. In the last row
// every tool is at level 5 and the spin is not yet due, so even 500 coins give no reason to point.
TEST_F(TutorialTest, WorkshopFingerPointsWhereAVisitPays) {
    struct Case {
        const char* why;
        int level, money, nextSpinFromNow;
        bool allMax, alive;
        Vec3 at;
    };
    const Case cases[] = {
        {"a free spin from level 8, even without money", 8, 0, -10, false, true, {2.5f, -3, 0}},
        {"coins to spend at level 5: the workshop", 5, 50, 100, false, true, {2.5f, 0, 0}},
        {"below level 5 nothing", 4, 500, 100, false, false, {}},
        {"below 50 coins nothing", 6, 49, 100, false, false, {}},
        {"everything at level 5: nothing to buy", 9, 500, 100, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        store.setInt("level", c.level);
        store.setInt("money", c.money);
        // The stored value is a moment of the wall clock, not a duration: 10 seconds ago means the
        // spin is ready, 100 seconds ahead means it is not.
        store.setInt("next_spin", static_cast<int>(engine->wallClock().now()) + c.nextSpinFromNow);
        // All five tools are written in each case, so no level is left over from the case before.
        for (int k = 1; k <= 5; ++k) store.setInt("tool_" + std::to_string(k), c.allMax ? 5 : 1);
        sm::Ref<SceneObject> f = build(fingerJson(Finger::workshop));
        frames(2);
        EXPECT_EQ(static_cast<bool>(f), c.alive);
        if (f) {
            EXPECT_EQ(f->transform().localPosition(), c.at);
            destroy(f.get());
            frames(1);
        }
    }
}

} // namespace
} // namespace game::test
