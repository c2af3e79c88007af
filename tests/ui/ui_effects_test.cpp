/*
 * Checks small interface animations by stepping an engine and sampling the result: the bonus
 * label's rounding, SIZE's pop, shrink and pulse, and a label that fades in before it can be
 * tapped. EffectScene supplies the level scene; its objects are set up while inactive, so
 * activation already sees the authored fields. The tests then run frames and read scale or colour
 * between them.
 */
#include "level/level_fixture.h"

#include "platform/physics/box_collider.h"
#include "platform/render/text.h"
#include "ui/image_fader.h"
#include "ui/reaction_script.h"
#include "ui/size.h"

namespace game::test {
namespace {

TEST(BonusLabel, TenthsRoundHalfToEven) {
    struct Case { float bonus; const char* text; };
    for (const Case& c : {Case{1.25f, "+1.2"}, Case{3.0f, "+3.0"}, Case{0.05f, "+0.0"}, Case{0.15f, "+0.2"},
                          Case{2.36f, "+2.4"}}) {
        SCOPED_TRACE(c.bonus);
        EXPECT_EQ(ReactionScript::BonusText(c.bonus), c.text);
    }
}

struct EffectScene : LevelScene {
    EffectScene() : LevelScene(3, true) {}
    // An object with a SIZE authored as the content would, before its creation.
    SIZE* sized(auto&& author) {
        sm::SceneObject* o = engine->createObject("sized");
        o->setActive(false);
        // A resting size other than 1 shows that the animation multiplies the authored scale: 120
        // % of 2 is 2.4, and five percent either way is 1.9 to 2.1.
        o->transform().setLocalScale(sm::Vec3(2));
        SIZE* s = o->addBehaviour<SIZE>();
        author(*s);
        o->setActive(true);
        return s;
    }
    float scale(const SIZE* s) const { return s->transform().localScale().x; }
};

TEST(ScaleAnimator, PopsInWithATwentyPercentOvershootAndSettles) {
    EffectScene e;
    SIZE* s = e.sized([](SIZE&) {});
    e.engine->runFrame();
    EXPECT_LT(e.scale(s), 0.5f) << "starts from nothing";
    float peak = 0;
    for (int f = 0; f < 20; ++f) {
        e.engine->runFrame();
        peak = std::max(peak, e.scale(s));
    }
    EXPECT_NEAR(peak, 2.4f, 0.01f) << "120 % of its size at the top";
    EXPECT_NEAR(e.scale(s), 2.0f, 1e-4f);
    EXPECT_FALSE(s->stop_pulse);
}

TEST(ScaleAnimator, ShrinksAwayInTenStepsAndGoes) {
    EffectScene e;
    SIZE* s = e.sized([](SIZE& z) { z.appear = false; });
    e.engine->runFrame();
    // The reference turns false once the object is destroyed; s must not be used after that.
    sm::Ref<sm::SceneObject> o = &s->object();
    s->disappear = true;
    e.engine->runFrames(6);
    ASSERT_TRUE(o);
    EXPECT_LT(e.scale(s), 2.0f);
    EXPECT_GT(e.scale(s), 0.0f);
    e.engine->runFrames(10);
    EXPECT_FALSE(o) << "destroyed once it has shrunk away";
}

TEST(ScaleAnimator, BreathesFivePercentEitherWayFromItsFirstFrame) {
    EffectScene e;
    SIZE* s = e.sized([](SIZE& z) {
        z.appear = false;
        z.pulse = true;
    });
    float lo = 10, hi = 0;
    for (int f = 0; f < 80; ++f) {
        e.engine->runFrame();
        lo = std::min(lo, e.scale(s));
        hi = std::max(hi, e.scale(s));
    }
    EXPECT_NEAR(hi, 2.1f, 1e-3f);
    EXPECT_NEAR(lo, 1.9f, 1e-3f);
}

TEST(NoThanks, HiddenAndUntappableForASecondThenFadesIn) {
    EffectScene e;
    sm::SceneObject* o = e.engine->createObject("no thanks");
    o->setActive(false);
    auto* text = o->addBehaviour<sm::Text>();
    auto* box = o->addBehaviour<sm::BoxCollider>();
    o->addBehaviour<NoThanksFader>();
    o->setActive(true);
    EXPECT_FLOAT_EQ(text->color.a, 0.0f);
    EXPECT_FALSE(box->enabled());
    e.runSeconds(1.2);
    EXPECT_GT(text->color.a, 0.0f);
    EXPECT_LT(text->color.a, 1.0f);
    EXPECT_FALSE(box->enabled()) << "not while it fades";
    e.runSeconds(0.4);
    EXPECT_FLOAT_EQ(text->color.a, 1.0f);
    EXPECT_TRUE(box->enabled());
}

} // namespace
} // namespace game::test
