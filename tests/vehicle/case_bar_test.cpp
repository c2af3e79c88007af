// The case bar and placement: the driver's case, icons, dragging pieces out and back, wheel overlaps,
// the start button, workshop levels, the driver's handles, contact points and the delete button.
#include "vehicle_fixture.h"

#include "platform/physics/sphere_collider.h"
#include "platform/render/image.h"
#include "platform/render/pointer_picker.h"
#include "platform/render/text.h"
#include "ui/button_impact.h"
#include "vehicle/check_car_collision.h"
#include "vehicle/drag_controller.h"

namespace game::test {
namespace {

using S = UI_Controller::Slot;

struct CaseBarTest : VehicleTest {
    // amount + active_amount (+ 1 while a piece is being dragged out) equals what was authored.
    void expectInvariant(const std::vector<int>& authored, int dragging = -1) {
        // dragging is the index of the case whose piece is held, or -1 for none. A case authored
        // with 2 reads 1 + 0 + 1 while its first piece is held, 1 + 1 + 0 once it is placed, and 2
        // + 0 + 0 if it is refused.
        for (size_t i = 0; i < authored.size(); ++i) {
            SCOPED_TRACE("case " + std::to_string(i));
            EXPECT_EQ(bar->cases[i].amount + bar->cases[i].active_amount +
                          (static_cast<int>(i) == dragging ? 1 : 0),
                      authored[i]);
        }
    }
    Image* icon(int i) { return caseButton(i)->getBehaviour<Image>(); }
};

// The level lists gadgets, and building it puts "ragdoll" into the first unnamed case with an
// amount of 1. A driver case that is already authored is kept without adding a second, and a bar
// with four gadgets gets none.
TEST_F(CaseBarTest, DriverTakesTheFirstCaseAfterTheGadgets) {
    struct Case {
        std::vector<S> cases;
        std::vector<std::string> names;
        const char* why;
    };
    for (const Case& c :
         {Case{{{"wheel", "", 2, 0}, {"firework", "up", 1, 0}, {}, {}},
               {"wheel", "firework", "ragdoll", ""},
               "two gadget cases: the driver goes into case 2"},
          Case{{{}, {}, {}, {}}, {"ragdoll", "", "", ""}, "an empty bar"},
          Case{{{"wheel", "", 1, 0}, {"ragdoll", "", 1, 0}, {}, {}},
               {"wheel", "ragdoll", "", ""},
               "a driver case authored in place"},
          Case{
              {{"wheel", "", 1, 0}, {"glove", "left", 1, 0}, {"umbrella", "", 1, 0}, {"propeller", "", 1, 0}},
              {"wheel", "glove", "umbrella", "propeller"},
              "four gadget cases leave no room"}}) {
        SCOPED_TRACE(c.why);
        buildLevel(c.cases);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(bar->cases[i].name, c.names[i]) << i;
        // The last row has no driver case, so the amount is checked just where one is found.
        for (size_t i = 0; i < 4; ++i)
            if (bar->cases[i].name == "ragdoll") {
                EXPECT_EQ(bar->cases[i].amount, 1);
            }
        // The rows build their levels in one engine, so the old objects have to go first; the
        // frame after the loop lets their removal finish before the next buildLevel.
        for (SceneObject* o : engine->roots())
            sm::destroy(o);
        frames(1);
    }
}

TEST_F(CaseBarTest, IconsFollowKindDirectionAndAmount) {
    // Stored before the level is built, so the driver's first icon is already that of skin 3.
    store.setInt("skin_item_current", 3);
    // The umbrella case has nothing left to hand out but keeps its name, so it does not count as
    // free: the driver passes it and lands in case 3.
    buildLevel({{"firework", "right", 1, 0}, {"glove", "down", 2, 0}, {"umbrella", "", 0, 1}, {}});
    struct Case {
        int button;
        int icon;
        bool badge;
        const char* why;
    };
    // The icon numbers are indexes into bar->sprites. An emptied case loses its own icon for
    // number 0 and hides its badge.
    for (const Case& c : {Case{0, 4, true, "firework to the right"}, Case{1, 7, true, "glove down"},
                          Case{2, 0, false, "an emptied case shows the empty icon"},
                          Case{3, 13, true, "the driver in its skin"}}) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(icon(c.button)->sprite, bar->sprites[static_cast<size_t>(c.icon)]);
        // Children 0 and 1 of a case button make up the badge, and child 1 carries the amount as
        // text. They appear and vanish together.
        Transform& b = caseButton(c.button)->transform();
        EXPECT_EQ(b.child(0).object().activeSelf(), c.badge);
        EXPECT_EQ(b.child(1).object().activeSelf(), c.badge);
    }
    EXPECT_EQ(caseButton(1)->transform().child(1).object().getBehaviour<sm::Text>()->text, "2");
    // A direction the case bar does not know keeps the icon it had.
    bar->cases[0].direction = "sideways";
    // The direction was changed directly in the data, so the bar has to be told to refresh. Icon 4
    // is the one that "right" gave this case before.
    bar->UpdateCases();
    EXPECT_EQ(icon(0)->sprite, bar->sprites[4]);
}

// A gadget dropped on the stroke would vanish inside the tube: its looks stand in front of the body,
// toward the viewer, while the gadget, its colliders and a moving part that holds one stay in the
// body's plane, where they push and collide.
TEST_F(CaseBarTest, APlacedGadgetsLooksStandInFrontOfTheBody) {
    buildLevel({{"firework", "right", 1, 0}, {}, {}, {}});
    // Set before the drop, since the gadget is moved forward when it is placed. The distance is
    // measured along the pod's local x.
    bar->gadgetFront = 40;
    std::string error;
    // The hand holds a look and a collider side by side. That makes the split visible inside one
    // moving part: the fist must come forward by itself, because shifting the whole hand would
    // carry fist_collider out of the body's plane.
    bar->fireworks = {sm::Content::buildFromText(R"({"name": "firework", "tag": "firework",
      "behaviours": [{"type": "RigidBody", "isKinematic": true, "useGravity": false},
                     {"type": "SphereCollider", "isTrigger": true, "radius": 0.08}, {"type": "ToolScript"},
                     {"type": "Firework"}],
      "children": [{"name": "model", "position": [0.01, 0, 0]},
                   {"name": "collider", "behaviours": [{"type": "SphereCollider", "radius": 0.02}]},
                   {"name": "hand", "children": [{"name": "fist"},
                     {"name": "fist_collider", "behaviours": [{"type": "SphereCollider", "radius": 0.02}]}]}]})",
                                                 "firework", error, true)};
    ASSERT_TRUE(bar->fireworks.front()) << error;
    // The template list was replaced after the level had been built, so the case is given its one
    // piece and the buttons run Init again to pick up the new template. Without that the drop
    // could hand out the piece chosen earlier.
    bar->cases[0].amount = 1;
    for (size_t i = 0; i < bar->cases.size() && i < bar->transform().childCount(); ++i)
        if (auto* b = bar->transform().child(i).object().getBehaviour<CaseButton>()) b->Init();
    drop(0, -100, -60);
    seconds(0.5); // the attach pop is over
    ASSERT_EQ(gadgets().size(), 1u);
    SceneObject* g = gadgets().front();
    EXPECT_NEAR(g->transform().localPosition().x, 0, 1e-4) << "the gadget stays in the body's plane";
    const Transform& pod = vehicle->pod->transform();
    // Gives how far a named part stands before the gadget, along x in the pod's space, so the
    // vehicle's own place and turn drop out of the result. A part that is not found fails the
    // expectation and returns 0; without that failure the rows expecting 0 would pass for a
    // missing part.
    auto inFront = [&](const char* name) {
        const Transform* part = nullptr;
        g->forEachInTree([&](SceneObject& o) { if (o.name() == name) part = &o.transform(); });
        EXPECT_TRUE(part) << name;
        return part ? pod.inverseTransformPoint(part->position()).x - pod.inverseTransformPoint(g->transform().position()).x : 0;
    };
    struct Case { const char* part; float front; const char* why; };
    for (const Case& c : {Case{"model", 40, "the looks come forward"}, Case{"fist", 40, "so do a moving part's looks"},
                          Case{"collider", 0, "the colliders stay"}, Case{"fist_collider", 0, "even a moving one"},
                          Case{"hand", 0, "and so does the part that holds it"}}) {
        SCOPED_TRACE(c.why);
        EXPECT_NEAR(inFront(c.part), c.front, 1e-3);
    }
    // The rows above prove the distance but not its sign toward the viewer. Subtracting the
    // transformed origin turns 40 along x into a pure direction, and a positive dot product means
    // it points to the camera's side.
    const Vec3 toCamera = camera->transform().position() - vehicle->transform().position();
    const Vec3 forward = pod.transformPoint(Vec3{40, 0, 0}) - pod.transformPoint(Vec3{0});
    EXPECT_GT(glm::dot(forward, toCamera), 0) << "in front means toward the viewer";
}

// Two different refusals: case 0 has no piece left, while case 1 has one but the connection is
// down. Neither press may create a piece, change the amount or play a haptic, not even the failure
// one.
TEST_F(CaseBarTest, EmptyCaseAndOfflinePressesTakeNothing) {
    buildLevel({{"wheel", "", 0, 0}, {"firework", "up", 1, 0}, {}, {}});
    press(caseButton(0), 0, 0);
    release(0, 0);
    InternetChecker::INTERNET_CONNECTED = false;
    press(caseButton(1), 0, 0);
    release(0, 0);
    EXPECT_TRUE(gadgets().empty());
    EXPECT_EQ(bar->cases[1].amount, 1);
    EXPECT_TRUE(haptics->played.empty());
}

TEST_F(CaseBarTest, DroppedPiecesStayInsideAndGoBackOutside) {
    buildLevel();
    // Two wheels, one firework and the driver in case 2, as the default level sets them up.
    const std::vector<int> authored{2, 1, 1, 0};
    struct Case {
        int button;
        float z, y;
        bool stays;
        const char* why;
    };
    // The rows build on each other. The two refused wheels must return to their case, or the last
    // row would have no wheel left to place at the corner. Together they fix the edges: z 275 is
    // still inside and 300 is not, y 100 is inside and 140 is not.
    for (const Case& c :
         {Case{0, -100, -150, true, "wheel inside the area"}, Case{1, 0, 100, true, "firework inside"},
          Case{0, 300, 0, false, "wheel past the right edge"},
          Case{0, 0, 140, false, "wheel above the top edge"},
          Case{0, 275, -210, true, "the corner itself counts as inside"}}) {
        SCOPED_TRACE(c.why);
        const size_t before = gadgets().size();
        // The haptics add up over the rows, so the count before the drag is the base: a refused
        // drop adds exactly one failure, an accepted one adds none.
        const int fails = played(HapticPreset::failure);
        press(caseButton(c.button), c.z, c.y);
        // Checked while the piece is in the air, when it belongs neither to the amount nor to the
        // active amount.
        expectInvariant(authored, c.button);
        moveTo(c.z, c.y);
        release(c.z, c.y);
        // The amounts must balance as soon as the piece is released, while the pieces themselves
        // are counted after a frame, when a refused one is gone.
        expectInvariant(authored);
        frames(1);
        EXPECT_EQ(gadgets().size(), before + (c.stays ? 1 : 0));
        EXPECT_EQ(played(HapticPreset::failure), fails + (c.stays ? 0 : 1));
    }
    EXPECT_EQ(bar->cases[0].active_amount, 2);
    std::vector<std::string> directions;
    // Wheels are in this list too; they have no Firework and are passed over.
    for (SceneObject* g : gadgets())
        if (auto* fw = g->getBehaviour<Firework>()) directions.push_back(fw->direction);
    EXPECT_EQ(directions, std::vector<std::string>{"up"}) << "the firework learns its direction";
    SceneObject* wheel = gadgets().front();
    EXPECT_EQ(wheel->transform().localScale(), Vec3{500});
    // A quaternion and its negative describe the same turn, so the absolute dot product is
    // compared with 1 instead of the components.
    EXPECT_NEAR(std::abs(glm::dot(wheel->transform().localRotation(), sm::quatFromEuler(Vec3{0, 270, 0}))), 1,
                1e-5);
}

// The scale rises from 500 to about 600, a fifth more, and is back at exactly 500 by the 18th
// frame. It is seen once a frame, so the true peak can fall between two samples, which the
// tolerance of 10.5 leaves room for.
TEST_F(CaseBarTest, AttachPopsTheScaleAndSettles) {
    buildLevel();
    press(caseButton(0), 0, 0);
    moveTo(0, 0);
    release(0, 0);
    SceneObject* wheel = gadgets().front();
    float largest = 0;
    for (int i = 0; i < 18; ++i) {
        frames(1);
        largest = std::max(largest, wheel->transform().localScale().x);
    }
    EXPECT_NEAR(largest, 600, 10.5);
    EXPECT_EQ(wheel->transform().localScale(), Vec3{500});
    EXPECT_EQ(played(HapticPreset::lightImpact) >= 1, true);
}

// Of three wheels the first is placed, leaving 2 + 1. The second lands 10 units away, is refused
// and goes back, so the counts read 2 + 1 again; the third, 200 units away, is accepted.
TEST_F(CaseBarTest, WheelOverAnotherWheelIsNotAttached) {
    buildLevel({{"wheel", "", 3, 0}, {}, {}, {}});
    drop(0, 0, 0);
    ASSERT_EQ(gadgets().size(), 1u);
    drop(0, 10, 0); // overlapping the first
    frames(1);
    EXPECT_EQ(gadgets().size(), 1u);
    EXPECT_EQ(bar->cases[0].amount, 2);
    EXPECT_EQ(bar->cases[0].active_amount, 1);
    drop(0, 200, 0); // clear of it
    frames(1);
    EXPECT_EQ(gadgets().size(), 2u);
}

// A wheel that is destroyed while touching another sends no trigger exit. The wheel left behind
// must still forget it, or it would count as overlapping for good and be refused at its own next
// release, dropping active_amount from 1 to 0.
TEST_F(CaseBarTest, RemovedWheelNoLongerBlocksItsNeighbour) {
    buildLevel({{"wheel", "", 3, 0}, {}, {}, {}});
    drop(0, 0, 0);
    SceneObject* first = gadgets().front();
    // A second wheel dropped onto the first is refused and removed while they overlap: no exit.
    drop(0, 10, 0);
    frames(3);
    ASSERT_EQ(gadgets().size(), 1u);
    // The first wheel can be picked up and put down again.
    press(first, 0, 0);
    moveTo(-50, 0);
    release(-50, 0);
    frames(1);
    EXPECT_FALSE(first->isPendingDestroy());
    EXPECT_EQ(bar->cases[0].active_amount, 1);
}

// The wheel sits at z -100 and is grabbed at -90, so it trails the pointer by 10: with the pointer
// at 20 it stands at 10. In y it was grabbed at its centre and follows exactly. Released past the
// edge, a piece that had already been placed returns to its case like a new one, giving 2 + 0.
TEST_F(CaseBarTest, RegrabbedPieceDroppedOutsideGoesBack) {
    buildLevel();
    drop(0, -100, -100);
    SceneObject* wheel = gadgets().front();
    press(wheel, -90, -100); // grabbed 10 to the right of its centre
    moveTo(20, -50);
    EXPECT_NEAR(wheel->transform().localPosition().z, 10, 1e-3) << "the grab offset is kept";
    EXPECT_NEAR(wheel->transform().localPosition().y, -50, 1e-3);
    moveTo(350, -50);
    release(350, -50);
    frames(1);
    EXPECT_TRUE(gadgets().empty());
    EXPECT_EQ(bar->cases[0].amount, 2);
    EXPECT_EQ(bar->cases[0].active_amount, 0);
}

TEST_F(CaseBarTest, StartButtonNeedsABodyAndADriverInDraw) {
    buildLevel();
    SceneObject* startButton = engine->createObject("start");
    // Hidden at the start, so the third step proves that the bar itself shows it.
    startButton->setActive(false);
    bar->startButton = startButton;
    struct Step {
        float length;
        bool driver;
        const char* state;
        bool shown;
        const char* why;
    };
    // The steps share one vehicle and their order matters. The length must exceed 10: 10 itself
    // hides the button and 10.5 shows it. The fourth step takes away body and driver, yet the
    // button stays as the third left it, because outside "draw" it is not touched; the fifth
    // repeats the same values in "draw" and hides it.
    for (const Step& s : {Step{11, false, "draw", false, "no driver yet"},
                          Step{10, true, "draw", false, "a body of 10 is too short"},
                          Step{10.5f, true, "draw", true, "long enough with a driver"},
                          Step{0, false, "play", true, "out of draw nothing changes"},
                          Step{0, false, "draw", false, "back in draw it hides"}}) {
        SCOPED_TRACE(s.why);
        vehicle->carLenght = s.length;
        // What counts here is whether a driver is set, so any object can stand in for one.
        vehicle->ragdollToDeleteOnSave = s.driver ? startButton : nullptr;
        Vehicle::STATUS = s.state;
        frames(1);
        EXPECT_EQ(startButton->activeSelf(), s.shown);
    }
}

// While start is hidden, the line where it will stand says what the car still lacks, in the order a
// player builds it; wheels are asked for only on a level whose cases hold some.
TEST_F(CaseBarTest, TheStartLineSaysWhatTheCarStillLacks) {
    struct Case { std::vector<S> cases; float from, to; int wheels; bool driver; const char* line; const char* why; };
    // The checks have a fixed order, body, length, wheels, driver, and the first one that fails
    // names the line. The stroke from -4 to 4 spans 8, under the 10 that a body has to exceed. The
    // firework row skips the wheel check, since its cases hold no wheel.
    for (const Case& c : {Case{{{"wheel", "", 2, 0}, {}, {}, {}}, 0, 0, 0, false, "BODY", "nothing drawn"},
                          Case{{{"wheel", "", 2, 0}, {}, {}, {}}, -4, 4, 0, false, "LONGER", "a dab too short to count"},
                          Case{{{"wheel", "", 2, 0}, {}, {}, {}}, -100, 100, 0, false, "WHEELS", "a body, no wheel"},
                          Case{{{"wheel", "", 2, 0}, {}, {}, {}}, -100, 100, 1, false, "DRIVER", "a wheel, no driver"},
                          Case{{{"firework", "up", 1, 0}, {}, {}, {}}, -100, 100, 0, false, "DRIVER",
                               "no wheel case: no wheel asked for"},
                          Case{{{"wheel", "", 2, 0}, {}, {}, {}}, -100, 100, 2, true, "", "start shows: the line goes"}}) {
        SCOPED_TRACE(c.why);
        buildLevel(c.cases);
        // Short words replace the real captions, so a row can name the line it expects whatever
        // the wording is.
        bar->noBodyText = "BODY", bar->shortBodyText = "LONGER", bar->noWheelText = "WHEELS",
        bar->noDriverText = "DRIVER";
        // The bar is given the parent object alone and has to find the text in its child.
        SceneObject* hint = engine->createObject("start_hint", &uiCanvas->transform());
        auto* line = engine->createObject("line", &hint->transform())->addBehaviour<sm::Text>();
        bar->startHint = hint;
        SceneObject* start = engine->createObject("start");
        start->setActive(false);
        bar->startButton = start;
        if (c.to > c.from) stroke(c.from, c.to, -60, 4);
        // The wheels land at -80 and 80, far enough apart that the second is not refused for
        // overlapping the first.
        for (int w = 0; w < c.wheels; ++w) drop(0, -80.0f + 160 * w, -80);
        if (c.driver) vehicle->ragdollToDeleteOnSave = start;
        frames(2);
        EXPECT_EQ(line->text, c.line);
        // *c.line is the first character, which is zero for the empty string. The hint and the
        // start button must therefore be opposites: one of them shows, and not both.
        EXPECT_EQ(hint->activeSelf(), *c.line != 0);
        EXPECT_EQ(start->activeSelf(), *c.line == 0);
        for (SceneObject* o : engine->roots())
            sm::destroy(o);
        frames(1);
    }
}

TEST_F(CaseBarTest, CasesHandOutTheEquippedLevel) {
    struct Case {
        int tool;
        const char* name;
        const char* why;
    };
    // The rows run in order on one level. The second leaves the case with the level 3 template,
    // and that is what the third must keep when level 9 has no template of its own.
    for (const Case& c : {Case{1, "wheel_1", "first level"}, Case{3, "wheel_3", "after equipping level 3"},
                          Case{9, "wheel_3", "a level the bar lacks keeps the last template"}}) {
        SCOPED_TRACE(c.why);
        if (!bar) buildLevel({{"wheel", "", 5, 0}, {}, {}, {}});
        // The new level takes effect through Init, so it must be stored before that call.
        store.setInt("tool_1", c.tool);
        // Takes the previous row's wheel off the vehicle; otherwise two gadgets would be found
        // below instead of one.
        vehicle->Clear();
        caseButton(0)->getBehaviour<CaseButton>()->Init();
        frames(1);
        drop(0, 0, 0);
        auto placed = gadgets();
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(placed[0]->name(), c.name);
    }
}

// A level may offer a gadget kind the workshop has not unlocked yet ("tool_N" 0): its case still
// hands out the first level rather than nothing.
TEST_F(CaseBarTest, LockedKindOfferedByTheLevelHandsOutItsFirstLevel) {
    struct Case {
        const char* kind;
        const char* tool;
        int level;
        const char* name;
        const char* why;
    };
    // Row two switches the same case from an umbrella to a propeller at level 0. It has to hand
    // out propeller_1, so a template left over from the umbrella must not be kept.
    for (const Case& c : {Case{"umbrella", "tool_4", 0, "umbrella_1", "not unlocked yet"},
                          Case{"propeller", "tool_5", 0, "propeller_1", "not unlocked yet"},
                          Case{"propeller", "tool_5", 4, "propeller_4", "equipped level 4"}}) {
        SCOPED_TRACE(c.why);
        store.setInt(c.tool, c.level);
        if (!bar) buildLevel({{c.kind, "", 1, 0}, {}, {}, {}});
        // The level is built in the first row alone; later rows write their kind and a full amount
        // straight into the case and let Init choose again.
        bar->cases[0] = {c.kind, "", 1, 0};
        vehicle->Clear();
        caseButton(0)->getBehaviour<CaseButton>()->Init();
        frames(1);
        drop(0, 0, 0);
        auto placed = gadgets();
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(placed[0]->name(), c.name);
    }
}

// Unlike level 9 in CasesHandOutTheEquippedLevel, there is no earlier template to keep, so the
// case has to go down from level 3 until it finds one.
TEST_F(CaseBarTest, EquippedLevelWithoutATemplateFallsBackBelow) {
    // The content has only a level-1 firework; level 3 is equipped before the case has any template.
    store.setInt("tool_2", 3);
    buildLevel({{"firework", "up", 1, 0}, {}, {}, {}});
    drop(0, 0, 0);
    auto placed = gadgets();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]->name(), "firework");
}

TEST_F(CaseBarTest, DriverHandleDroppedOutsideSendsTheDriverBack) {
    buildLevel();
    drop(2, 0, 0);
    ASSERT_TRUE(vehicle->ragdollToDeleteOnSave);
    EXPECT_EQ(bar->cases[2].active_amount, 1);
    SceneObject* hand = vehicle->handFixerToDeleteOnSave.get();
    ASSERT_TRUE(hand);
    EXPECT_EQ(hand->transform().parent(), &vehicle->pod->transform()) << "dropping the driver pins its handles";
    // A Ref turns false once its object is destroyed, so it can still be asked after the driver is
    // gone, when the plain pointer must not be used.
    sm::Ref<SceneObject> handRef(hand);
    // The handle carries the number of the driver's case, which tells a drop outside where the
    // driver has to go back to.
    EXPECT_EQ(hand->getBehaviour<DragController>()->my_case_id, 2);
    // Inside the area the handle stays with the driver.
    press(hand, 30, 20);
    moveTo(30, 20);
    release(30, 20);
    EXPECT_TRUE(vehicle->ragdollToDeleteOnSave);
    // Outside it takes the driver back to its case.
    press(hand, 30, 20);
    moveTo(320, 20);
    release(320, 20);
    frames(1);
    EXPECT_FALSE(vehicle->ragdollToDeleteOnSave);
    EXPECT_EQ(bar->cases[2].amount, 1);
    EXPECT_EQ(bar->cases[2].active_amount, 0);
    EXPECT_FALSE(handRef) << "the handles go with the driver";
}

// An untouched handle covers a quarter of its remaining way to the middle of the two arms in each
// frame: from a distance of 4 it would be 3 away after one frame and 2.25 after two. The target is
// worked out once, before the frames, so the arms have to stay still meanwhile. After 60 more
// frames it need not be exact, just within 0.011.
TEST_F(CaseBarTest, IdleHandleDriftsToTheHands) {
    buildLevel();
    drop(2, 0, 0);
    SceneObject* driver = vehicle->ragdollToDeleteOnSave.get();
    SceneObject* hand = vehicle->handFixerToDeleteOnSave.get();
    const Vec3 target = (driver->findChild("leftArm")->transform().position() +
                         driver->findChild("rightArm")->transform().position()) *
                        0.5f;
    const float before = glm::length(hand->transform().position() - target);
    frames(1);
    EXPECT_NEAR(glm::length(hand->transform().position() - target), before * 0.75f, 1e-4);
    frames(60);
    EXPECT_LE(glm::length(hand->transform().position() - target), 0.011f);
}

// The contact keeps a count, not a plain flag: two body colliders enter, and it must stay active
// until both have left. The ground is ignored both ways. Were its exit counted, the count would
// fall to 0 while b still touches; were its entry noted, lastCollider would be the road, which
// came last.
TEST_F(CaseBarTest, ContactPointCountsBodyColliders) {
    buildLevel();
    SceneObject* point = engine->createObject("point");
    auto* contact = point->addBehaviour<CheckCarCollision>();
    auto body = [&](const char* tag) {
        SceneObject* o = engine->createObject(tag);
        o->setTag(tag);
        return o->addBehaviour<sm::SphereCollider>();
    };
    sm::Collider* a = body("body");
    sm::Collider* b = body("body");
    sm::Collider* road = body("ground");
    contact->onTriggerEnter(*a);
    contact->onTriggerEnter(*b);
    contact->onTriggerEnter(*road);
    EXPECT_TRUE(contact->active);
    EXPECT_EQ(contact->lastCollider.get(), b);
    contact->onTriggerExit(*a);
    contact->onTriggerExit(*road);
    EXPECT_TRUE(contact->active) << "still touching b";
    contact->onTriggerExit(*b);
    EXPECT_FALSE(contact->active);
    // It follows the middle of its targets.
    SceneObject* t1 = engine->createObject("t1");
    SceneObject* t2 = engine->createObject("t2");
    t1->transform().setPosition(Vec3{1, 2, 3});
    t2->transform().setPosition(Vec3{3, 2, 1});
    // The middle of (1, 2, 3) and (3, 2, 1) is (2, 2, 2).
    contact->targets = {t1, t2};
    frames(1);
    EXPECT_NEAR(glm::length(point->transform().position() - Vec3{2, 2, 2}), 0, 1e-5);
}

TEST_F(CaseBarTest, DeleteButtonEmptiesTheVehicle) {
    buildLevel();
    stroke(-100, 100, 0);
    // The wheel and the driver make the test cover what has to go back to the cases, besides the
    // drawn body.
    drop(0, -100, -150);
    drop(2, 0, 0);
    auto* tap = bar->object().findChild("delete")->getBehaviour<ButtonImpact>();
    // A finished tap, set by hand. The next frame must consume the flag, so that one tap does not
    // clear the vehicle again later.
    tap->tap_completed = true;
    frames(1);
    EXPECT_FALSE(tap->tap_completed);
    frames(1);
    EXPECT_EQ(vehicle->carLenght, 0);
    EXPECT_TRUE(live(vehicle->body->transform()).empty());
    EXPECT_TRUE(gadgets().empty());
    expectInvariant({2, 1, 1, 0});
    // The sum checked above would also hold with the wheel still placed, as 1 + 1. An active
    // amount of 0 shows that it really went back.
    EXPECT_EQ(bar->cases[0].active_amount, 0);
}

TEST_F(CaseBarTest, APressOnTheFirstCaseReachesItAtEveryScreenShape) {
    // The real camera ray through the mapped pixel, as the game picks: the case bar stays where
    // the finger expects it however the window is shaped.
    buildLevel();
    const sm::PointerPicker pick = sm::makeCameraPicker();
    struct Case { int w, h; const char* why; };
    for (const Case& c : {Case{720, 1280, "9:16"}, Case{1080, 2340, "9:19.5"}, Case{768, 1024, "3:4"},
                          Case{1280, 720, "16:9"}}) {
        SCOPED_TRACE(c.why);
        // The mapping from canvas to pixels depends on the window's shape, so the size is set
        // before a point is converted.
        engine->input().setScreenSize(c.w, c.h);
        const Vec2 px = engine->input().canvasToPixel({-240, -300});
        // Keeps the pixel within the width of the window, where a finger could really press.
        EXPECT_GT(px.x, 0);
        EXPECT_LT(px.x, c.w);
        EXPECT_EQ(pick(px), caseButton(0));
        // The next case stands 160 canvas units to the right; hitting the first one there would
        // mean that its press area is too wide.
        EXPECT_NE(pick(engine->input().canvasToPixel({-80, -300})), caseButton(0)) << "the next case";
    }
}

} // namespace
} // namespace game::test
