/*
 * Checks when the menu buttons exist and what a tap on them does. The level rule is tested alone
 * through a static function; the rest runs in MenuScene, a level in its drawing phase with hidden
 * panels. A tap is given by raising tap_completed on the button's ButtonImpact and running one
 * frame, in which FeatureButton takes the flag and swaps the draw screen for a panel or back.
 */
#include "level/level_fixture.h"

#include "ui/button_impact.h"
#include "ui/feature_button.h"
#include "economy/shop_controller.h"

namespace game::test {
namespace {

using Feature = FeatureButton::Type;

// The gates are tested on both sides: the workshop is absent at level 4 and present at 5, the spin
// at 7 and 8, the race at 10 and 11. A duel hides the race button even at level 30.
TEST(FeatureButtons, EachFeatureAppearsAtItsLevel) {
    struct Case { Feature type; int level; bool pvp; bool shown; const char* why; };
    for (const Case& c : {Case{Feature::shop, 1, false, false, "no shop on the first level"},
                          Case{Feature::preview, 1, false, false, "no preview on the first level"},
                          Case{Feature::shop, 2, false, true, "the shop from level 2"},
                          Case{Feature::workshop, 4, false, false, "the workshop from level 5"},
                          Case{Feature::workshop, 5, false, true, "level 5 has the workshop"},
                          Case{Feature::spin, 7, false, false, "the wheel from level 8"},
                          Case{Feature::spin, 8, false, true, "level 8 has the wheel"},
                          Case{Feature::race, 10, false, false, "duels from level 11"},
                          Case{Feature::race, 11, false, true, "level 11 has the race button"},
                          Case{Feature::race, 30, true, false, "never inside a duel"},
                          Case{Feature::exit, 1, false, true, "exit buttons always exist"}}) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(FeatureButton::Available(c.type, c.level, c.pvp), c.shown);
    }
}

// Level 12 lies above the highest gate, 11, so every kind of button survives its first frame
// unless a test asks for a lower level.
struct MenuScene : LevelScene {
    explicit MenuScene(int level = 12) : LevelScene(level, false) {
        // Panels start inactive, so an active one later can only have been opened by a tap.
        scr->shop_canvas = panel("shop");
        scr->PVP_UI_canvas = panel("duel");
        scr->spinCanvas = panel("spin");
        engine->runFrame();
        // Past the level preview: the player is drawing.
        rig->cancelAllInvokes();
        Vehicle::STATUS = "draw";
        scr->ShowDrawCanvas();
    }
    sm::Ref<sm::SceneObject> panel(const char* name) {
        sm::SceneObject* p = engine->createObject(name);
        p->setActive(false);
        return p;
    }
    // A button authored as content is: the type is set before the button is created. `made`
    // receives its object before the first frame, when a button not yet reached removes itself.
    FeatureButton* button(Feature type, sm::Ref<sm::SceneObject>* made = nullptr) {
        sm::SceneObject* o = engine->createObject("button");
        // Kept inactive while it is put together, so that its first frame already sees the type
        // set below.
        o->setActive(false);
        o->addBehaviour<ButtonImpact>();
        auto* b = o->addBehaviour<FeatureButton>();
        b->type = type;
        if (made) *made = o;
        o->setActive(true);
        engine->runFrame();
        // The pointer is good only if the button survived that frame; a caller who expects it to
        // remove itself must watch the object through `made` instead.
        return b;
    }
    // Skips the pointer and the connection check, which belong to ButtonImpact, and starts from a
    // tap already completed.
    void tap(FeatureButton* b) {
        b->object().getBehaviour<ButtonImpact>()->tap_completed = true;
        engine->runFrame();
    }
};

TEST(FeatureButtons, MenuButtonsSwapTheDrawScreenForTheirPanel) {
    MenuScene s;
    FeatureButton* race = s.button(Feature::race);
    s.tap(race);
    EXPECT_TRUE(FeatureButton::callOffer);
    EXPECT_TRUE(s.scr->PVP_UI_canvas->activeSelf());
    EXPECT_FALSE(s.scr->draw_canvas->activeSelf());

    // Built while the duel panel is open and the draw screen is off; the spin panel opens all the
    // same.
    FeatureButton* spin = s.button(Feature::spin);
    s.tap(spin);
    EXPECT_TRUE(s.scr->spinCanvas->activeSelf());
    EXPECT_EQ(s.store.getInt("spinEverOpen"), 1);
    EXPECT_FALSE(race->object().getBehaviour<ButtonImpact>()->tap_completed) << "a tap is consumed once";
}

TEST(FeatureButtons, TheShopStaysOpenDuringItsRandomUnlock) {
    MenuScene s;
    ShopController* shop = s.engine->createObject("Slots")->addBehaviour<ShopController>();
    // The controller registers itself as soon as it is added, before any frame has run.
    ASSERT_EQ(ShopController::me.get(), shop);
    // Set before the shop opens: a running unlock does not keep the shop from opening, only from
    // being left.
    shop->unlocking = true;
    s.tap(s.button(Feature::shop));
    ASSERT_TRUE(s.scr->shop_canvas->activeSelf());
    FeatureButton* exit = s.button(Feature::exit);
    s.tap(exit);
    EXPECT_TRUE(s.scr->shop_canvas->activeSelf());
    EXPECT_FALSE(s.scr->draw_canvas->activeSelf());
    shop->unlocking = false;
    // The same button is tapped again, so the unlock flag is the only thing that differs from the
    // refused tap.
    s.tap(exit);
    EXPECT_FALSE(s.scr->shop_canvas->activeSelf());
    EXPECT_TRUE(s.scr->draw_canvas->activeSelf());
}

TEST(FeatureButtons, AMenuWhosePanelTheSceneLacksStaysShut) {
    MenuScene s;
    // At level 12 the workshop is past its gate, which leaves the missing panel as the only reason
    // to refuse.
    s.scr->workshop_canvas = nullptr;
    s.tap(s.button(Feature::workshop));
    EXPECT_TRUE(s.scr->draw_canvas->activeSelf()) << "the draw screen stays";
    // An opening that did not happen must not be remembered as one.
    EXPECT_FALSE(s.store.hasKey("workshopEverOpen"));
}

TEST(FeatureButtons, AButtonNotYetReachedRemovesItself) {
    // Level 3 is below the spin's gate at 8.
    MenuScene s(3);
    sm::Ref<sm::SceneObject> o;
    s.button(Feature::spin, &o); // gone by the end of its first frame: the pointer is not used
    s.engine->runFrame();
    EXPECT_FALSE(o);
}

} // namespace
} // namespace game::test
