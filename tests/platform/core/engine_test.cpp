/*
 * Runs an Engine frame by frame and checks when behaviours get their hooks, how routines, delayed
 * calls and posted callbacks keep time, and what destruction, copying and pausing do to them.
 * Recorder behaviours write entries such as "a.frame" into one shared journal; a test acts, runs
 * frames, then takes the journal and compares it. Taking empties it, so set-up entries have to be
 * discarded before the frames a test wants to judge. Expected counts follow the engine's clock:
 * the first frame runs at time 0 and later ones 1/60 s apart.
 */
#include "recorder.h"

#include "platform/main_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace sm::test {
namespace {

// The journal lives outside the fixture, so the constructor empties it of whatever an earlier test
// left; the engine itself is new for each test.
struct EngineTest : ::testing::Test {
    Engine engine;
    EngineTest() { journal().clear(); }
    // The create and enable hooks run inside addBehaviour, before the label is set, so they are
    // logged under the default "r" and cleared here. The clear also drops untaken entries of other
    // behaviours: call take() first if they matter.
    Recorder* make(const std::string& label, Transform* parent = nullptr) {
        SceneObject* o = engine.createObject(label, parent);
        auto* r = o->addBehaviour<Recorder>();
        r->label = label;
        journal().clear();
        return r;
    }
    // std::exchange hands out the entries and leaves an empty vector, so two calls never report
    // the same entry.
    std::vector<std::string> take() { return std::exchange(journal(), {}); }
};

TEST_F(EngineTest, HooksRunInTheDocumentedOrder) {
    SceneObject* o = engine.createObject("a");
    auto* r = o->addBehaviour<Recorder>();
    r->label = "a";
    EXPECT_EQ(take(), (std::vector<std::string>{"r.create", "r.enable"})) << "creation runs inside addBehaviour";
    // Frame 0 has no physics step at 60 fps / 50 Hz; frame 1 has one.
    engine.runFrame();
    EXPECT_EQ(take(), (std::vector<std::string>{"a.first", "a.frame", "a.late"}));
    engine.runFrame();
    EXPECT_EQ(take(), (std::vector<std::string>{"a.physics", "a.frame", "a.late"}));
}

TEST_F(EngineTest, FirstFrameHookComesBeforeTheFirstPhysicsTick) {
    engine.runFrame(); // put the clock where the next frame steps physics
    Recorder* r = make("b");
    (void)r;
    // This is frame 1, the first with a physics step, so both hooks fall due in one frame and
    // their order shows.
    engine.runFrame();
    const auto j = take();
    ASSERT_GE(j.size(), 2u);
    EXPECT_EQ(j[0], "b.first");
    EXPECT_EQ(j[1], "b.physics");
}

TEST_F(EngineTest, PhysicsStepsAverageFiftyPerSecond) {
    // The last frame is number 599, at 599/60 = 9.983 s, or 499.17 steps of 0.02 s. The expected
    // 500 counts the step already begun, just as frame 1 has one at 0.017 s.
    engine.runFrames(600);
    EXPECT_EQ(Time::physicsStepCount(), 500u);
}

struct Ticker : Behaviour {
    int steps = 0;
    bool finished = false;
    // Counts before it waits, so n rounds take n resumes and finished is set only on the last.
    // With n = 3, steps is 1 on starting, 2 and 3 after two resumes, and the third resume leaves
    // the loop.
    Routine count(int n) {
        for (int i = 0; i < n; ++i) {
            ++steps;
            co_await nextFrame();
        }
        finished = true;
    }
    Routine waitThenMark(double s) {
        co_await seconds(s);
        finished = true;
    }
};

TEST_F(EngineTest, RoutineRunsAtOnceUpToItsFirstWait) {
    auto* t = engine.createObject("t")->addBehaviour<Ticker>();
    t->startRoutine(t->count(3));
    EXPECT_EQ(t->steps, 1);
    engine.runFrame(); // started in this frame: waits for the next one
    EXPECT_EQ(t->steps, 1);
    // Two resumes bring steps to 3 but leave the routine in its third wait, so it is not finished
    // until one more frame.
    engine.runFrames(2);
    EXPECT_EQ(t->steps, 3);
    EXPECT_FALSE(t->finished);
    engine.runFrame();
    EXPECT_TRUE(t->finished);
}

TEST_F(EngineTest, RoutineStopsWhenItsObjectIsDeactivatedOrDestroyed) {
    struct Case { bool destroyIt; const char* why; };
    for (const Case& c : {Case{false, "deactivated"}, Case{true, "destroyed"}}) {
        SCOPED_TRACE(c.why);
        SceneObject* o = engine.createObject("t");
        auto* t = o->addBehaviour<Ticker>();
        // 100 rounds are far more than the frames run below, so the routine cannot come to its own
        // end and a steady count means it was stopped.
        t->startRoutine(t->count(100));
        engine.runFrames(2);
        const int before = t->steps;
        if (c.destroyIt) {
            // The Ref is taken while the ticker still exists. After the frame that carries out the
            // destruction t must not be read, so this branch checks the reference and not the step
            // count.
            Ref<Ticker> ref(t);
            destroy(o);
            engine.runFrames(3);
            EXPECT_FALSE(ref) << "reference reads as absent after the frame";
        } else {
            o->setActive(false);
            engine.runFrames(3);
            EXPECT_EQ(t->steps, before);
            // Reactivating tells a routine that was ended from one that was only held up: the
            // latter would start counting again here.
            o->setActive(true);
            engine.runFrames(3);
            EXPECT_EQ(t->steps, before) << "a stopped routine does not come back on reactivation";
        }
    }
}

TEST_F(EngineTest, SecondsWaitResumesOnTheFirstFrameAtOrPastTheTime) {
    auto* t = engine.createObject("t")->addBehaviour<Ticker>();
    t->startRoutine(t->waitThenMark(0.5));
    int frames = 0;
    // The cap makes a routine that never resumes fail the count below instead of hanging the test.
    while (!t->finished && frames < 100) {
        engine.runFrame();
        ++frames;
    }
    // Frame k runs at k/60 s: 0.5 s is frame 30, the 31st frame run.
    EXPECT_EQ(frames, 31);
}

struct Repeater : Behaviour {
    int calls = 0;
    // Arms itself again from inside its own call, so one delayed call is pending between runs.
    // Armed at 0, it runs at 0.5 s, 1.0 s and so on.
    void Check() {
        ++calls;
        invoke("Check", 0.5, &Repeater::Check);
    }
};

TEST_F(EngineTest, DelayedCallSurvivesDeactivationButNotDestruction) {
    SceneObject* o = engine.createObject("rep");
    auto* r = o->addBehaviour<Repeater>();
    r->invoke("Check", 0.5, &Repeater::Check);
    o->setActive(false);
    // Frames 0 to 60 take in the calls at 0.5 and 1.0 s. The second has armed a third for 1.5 s,
    // which is why isInvoking is still true.
    engine.runFrames(61); // up to t = 1.0 s
    EXPECT_EQ(r->calls, 2) << "re-arming delayed call keeps running while inactive";
    EXPECT_TRUE(r->isInvoking("Check"));
    destroy(o);
    engine.runFrame();
    // Two more seconds pass the 1.5 s at which the pending call was due. r is gone by now, so the
    // test cannot read its count and checks only that the run survives.
    engine.runFrames(120); // no crash, nothing runs for a gone owner
    SUCCEED();
}

TEST_F(EngineTest, DestroyIsDeferredToTheEndOfTheFrame) {
    Recorder* a = make("a");
    Recorder* b = make("b");
    Ref<SceneObject> aObj(&a->object());
    Ref<Recorder> aRef(a);
    b->target = &a->object();
    engine.runFrame();
    take();
    struct Killer : Behaviour {
        Ref<SceneObject> victim;
        bool sawAlive = false;
        void frameTick() override {
            // The victim reads as absent once it is destroyed, so a later tick has nothing to do.
            if (!victim) return;
            destroy(victim.get());
            sawAlive = static_cast<bool>(victim);
        }
    };
    auto* k = engine.createObject("k")->addBehaviour<Killer>();
    // Setting the victim after addBehaviour is early enough, as frameTick first runs in the next
    // runFrame.
    k->victim = aObj;
    engine.runFrame();
    EXPECT_TRUE(k->sawAlive) << "still there during the frame that destroyed it";
    EXPECT_FALSE(aObj);
    EXPECT_FALSE(aRef) << "behaviour references read as absent too";
    EXPECT_FALSE(b->target) << "a field reference reads as absent";
    const auto j = take();
    EXPECT_NE(std::find(j.begin(), j.end(), "a.destroy"), j.end());
}

TEST_F(EngineTest, InstantiateRemapsInsideReferencesAndKeepsOutsideOnes) {
    SceneObject* outside = engine.createObject("outside");
    SceneObject* proto = engine.createObject("proto");
    // The child hangs under proto, so r1's target lies inside the copied tree while r2's lies
    // outside it.
    SceneObject* child = engine.createObject("child", &proto->transform());
    auto* r1 = proto->addBehaviour<Recorder>();
    r1->target = child;
    auto* r2 = child->addBehaviour<Recorder>();
    r2->target = outside;
    r2->label = "kid";
    engine.makeTemplate(*proto);
    journal().clear();

    SceneObject* copy = instantiate(*proto);
    auto* c1 = copy->getBehaviour<Recorder>();
    SceneObject* copyChild = copy->findChild("child");
    ASSERT_NE(copyChild, nullptr);
    EXPECT_EQ(c1->target.get(), copyChild) << "inside reference goes to the copy";
    EXPECT_EQ(copyChild->getBehaviour<Recorder>()->target.get(), outside) << "outside reference stays";
    EXPECT_EQ(copyChild->getBehaviour<Recorder>()->label, "kid");
    const auto j = take();
    // The root's label was never set, so its copy logs as "r". The child's copy logs "kid" from
    // its first hook on, so fields are copied before the create hooks run. The root has both its
    // hooks before the child has any.
    EXPECT_EQ(j, (std::vector<std::string>{"r.create", "r.enable", "kid.create", "kid.enable"}))
        << "creation hooks of the copy run before instantiate returns, the template gets none";
}

TEST_F(EngineTest, InactiveObjectsGetNoHooksUntilFirstActivated) {
    SceneObject* o = engine.createObject("o");
    // Deactivation has to come before addBehaviour, which would otherwise run the create and
    // enable hooks at once.
    o->setActive(false);
    auto* r = o->addBehaviour<Recorder>();
    r->label = "o";
    engine.runFrames(3);
    EXPECT_TRUE(take().empty());
    // Both held-back hooks run inside setActive, with no frame needed, and by now under the label
    // "o".
    o->setActive(true);
    EXPECT_EQ(take(), (std::vector<std::string>{"o.create", "o.enable"}));
}

// The engine looks for behaviours to start only after something may have readied one; each way of
// becoming ready after frames of nothing happening still gets the first-frame hook at the next frame.
TEST_F(EngineTest, ABehaviourReadiedAfterQuietFramesStartsAtTheNextFrame) {
    struct Case {
        const char* why;
        std::function<void(SceneObject&, Recorder&)> before; // leaves it not ready
        std::function<void(SceneObject&, Recorder&)> ready;
    };
    const Case cases[] = {
        {"its object is activated", [](SceneObject& o, Recorder&) { o.setActive(false); },
         [](SceneObject& o, Recorder&) { o.setActive(true); }},
        {"its parent is activated",
         [&](SceneObject& o, Recorder&) { o.transform().parent()->object().setActive(false); },
         [&](SceneObject& o, Recorder&) { o.transform().parent()->object().setActive(true); }},
        {"it is enabled", [](SceneObject&, Recorder& r) { r.setEnabled(false); },
         [](SceneObject&, Recorder& r) { r.setEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SceneObject* parent = engine.createObject("parent");
        Recorder* r = make("late", &parent->transform());
        // Done before any frame runs, so the behaviour has not had its first-frame hook and is
        // still owed it.
        c.before(r->object(), *r);
        engine.runFrames(5);
        take();
        c.ready(r->object(), *r);
        // Readying may log hooks of its own, such as enable. They are dropped so that j[0] is the
        // first entry of the frame itself.
        take();
        engine.runFrame();
        const auto j = take();
        ASSERT_FALSE(j.empty());
        EXPECT_EQ(j[0], "late.first");
        // Destruction waits for the end of a frame, so one is run and its entries taken before the
        // next case builds its own pair.
        engine.destroy(parent);
        engine.runFrame();
        take();
    }
    // A copy of a template, made after quiet frames, starts too; the template never does.
    SceneObject* tpl = engine.createObject("tpl");
    tpl->addBehaviour<Recorder>()->label = "tpl";
    engine.makeTemplate(*tpl);
    engine.runFrames(5);
    take();
    SceneObject* copy = engine.instantiate(*tpl);
    // The copy carries the label "tpl" until here. Renaming it before its first frame means a
    // "tpl.first" below could come only from the template.
    copy->getBehaviour<Recorder>()->label = "copy";
    take();
    engine.runFrame();
    const auto j = take();
    ASSERT_FALSE(j.empty());
    EXPECT_EQ(j[0], "copy.first");
    EXPECT_EQ(std::count(j.begin(), j.end(), "tpl.first"), 0);
}

// A class that leaves a tick to the base is passed over from then on; its other ticks still run.
struct OnlyLate : Behaviour {
    int late = 0;
    void lateTick() override { ++late; }
};
TEST_F(EngineTest, TicksAClassDoesNotOverrideArePassedOverAndTheOthersStillRun) {
    auto* only = engine.createObject("only")->addBehaviour<OnlyLate>();
    Recorder* all = make("all");
    engine.runFrames(10);
    EXPECT_EQ(only->late, 10);
    const auto j = take();
    EXPECT_EQ(std::count(j.begin(), j.end(), "all.frame"), 10);
    EXPECT_EQ(std::count(j.begin(), j.end(), "all.late"), 10);
    // Recorder was there before the first frame, so it has missed no step and its count equals the
    // engine's total.
    EXPECT_EQ(std::count(j.begin(), j.end(), "all.physics"), static_cast<long>(Time::physicsStepCount()));
    (void)all;
}

// What the engine has learnt a behaviour passes over stays with that behaviour when others leave the
// list and the rest move up.
TEST_F(EngineTest, TicksPassedOverStayWithTheirBehaviourWhenOthersAreDestroyed) {
    std::vector<SceneObject*> lateOnes;
    std::vector<OnlyLate*> survivors;
    // The two kinds alternate in the order only0, all0, only1, all1 and so on, and the
    // even-numbered late ones are destroyed. Those that stay then move into places held by the
    // other kind, where a note kept by position would silence an "all" behaviour's frame tick.
    for (int i = 0; i < 4; ++i) {
        SceneObject* o = engine.createObject("only" + std::to_string(i));
        auto* b = o->addBehaviour<OnlyLate>();
        (i % 2 == 0 ? lateOnes.push_back(o) : survivors.push_back(b));
        make("all" + std::to_string(i));
    }
    engine.runFrames(3);
    for (SceneObject* o : lateOnes) engine.destroy(o);
    engine.runFrame();
    take();
    engine.runFrames(5);
    const auto j = take();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::count(j.begin(), j.end(), "all" + std::to_string(i) + ".frame"), 5) << i;
    // 3 frames before the destruction, 1 that carries it out and 5 after it make 9.
    for (OnlyLate* b : survivors) EXPECT_EQ(b->late, 9);
}

TEST_F(EngineTest, MainThreadCallbacksWaitForTheirDelay) {
    int calls = 0;
    MainThread::instance().post([&] { ++calls; }, 0.1);
    engine.runFrames(6); // up to t = 5/60 < 0.1
    EXPECT_EQ(calls, 0);
    // Frame 6 falls right on 0.1 s, so a second frame keeps rounding out of the result. A count of
    // exactly 1 also shows that the callback does not repeat.
    engine.runFrames(2);
    EXPECT_EQ(calls, 1);
}

TEST_F(EngineTest, APausedGameHooksOnlyWhatRunsWhilePausedAndGoesOnWhereItStopped) {
    Recorder* game = make("game");
    Recorder* ad = make("ad");
    ad->setRunsWhilePaused(true);
    engine.runFrames(3);
    take();
    const float gameTime = Time::time();
    const uint64_t steps = Time::physicsStepCount();
    const double launched = Time::launchTimeAsDouble();
    engine.setPaused(true);
    Recorder* born = make("born"); // made under the pause: created now, started on resume
    int callbacks = 0;
    // Six paused frames move the launch clock by 0.1 s, past this delay of 0.05 s, while game time
    // stands still.
    MainThread::instance().post([&] { ++callbacks; }, 0.05);
    engine.runFrames(6);
    std::vector<std::string> expected;
    // No physics entry is expected even for "ad": its frame and late ticks go on, but the physics
    // clock is stopped.
    for (int i = 0; i < 6; ++i) expected.insert(expected.end(), {"ad.frame", "ad.late"});
    EXPECT_EQ(take(), expected) << "only the behaviour that runs while paused";
    EXPECT_EQ(Time::time(), gameTime);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_EQ(Time::physicsStepCount(), steps);
    EXPECT_NEAR(Time::launchTimeAsDouble() - launched, 0.1, 1e-9) << "the launch clock runs on";
    EXPECT_EQ(callbacks, 1) << "service callbacks run on the launch clock";
    engine.setPaused(false);
    engine.runFrame();
    const auto j = take();
    EXPECT_NE(std::find(j.begin(), j.end(), "born.first"), j.end());
    EXPECT_NE(std::find(j.begin(), j.end(), "game.frame"), j.end());
    EXPECT_NEAR(Time::time() - gameTime, 1.0 / 60.0, 1e-6) << "one frame on from where the game stopped";
    (void)game;
    (void)born;
}

TEST_F(EngineTest, UnderAPauseAPressReachesOnlyWhatRunsWhilePausedAndOneBegunBeforeEnds) {
    Recorder* button = make("button");
    Recorder* cover = make("cover");
    cover->setRunsWhilePaused(true);
    SceneObject* under = &button->object();
    // The picker captures under by reference and ignores the position, so the test moves the
    // pointer to another object by assigning the variable.
    engine.setPointerPicker([&](Vec2) { return under; });
    // Feeds one event and runs one frame, so a press and its release reach the engine in separate
    // frames.
    const auto press = [&](InputEvent::Kind kind) {
        engine.input().feed({kind, Vec2(10, 10), {}});
        engine.runFrame();
    };
    engine.runFrame();
    take();
    press(InputEvent::Kind::Down); // held on the button as the game pauses, the cover comes over it
    engine.setPaused(true);
    under = &cover->object();
    // No event is fed here: the change of object under the pointer is enough for the button to get
    // its leave.
    engine.runFrame();
    press(InputEvent::Kind::Up);
    // Looks for an entry of any kind, not only presses; the order of entries plays no part in
    // these checks.
    const auto pressed = [](const std::vector<std::string>& j, const std::string& what) {
        return std::find(j.begin(), j.end(), what) != j.end();
    };
    auto j = take();
    EXPECT_TRUE(pressed(j, "button.leave")) << "the press begun before the pause left the button";
    EXPECT_TRUE(pressed(j, "button.release"));
    under = &button->object();
    press(InputEvent::Kind::Down);
    press(InputEvent::Kind::Up);
    j = take();
    EXPECT_FALSE(pressed(j, "button.press")) << "a press under the pause does not reach the game";
    EXPECT_FALSE(pressed(j, "button.release"));
    under = &cover->object();
    press(InputEvent::Kind::Down);
    press(InputEvent::Kind::Up);
    j = take();
    EXPECT_TRUE(pressed(j, "cover.press"));
    EXPECT_TRUE(pressed(j, "cover.release"));
}

} // namespace
} // namespace sm::test
