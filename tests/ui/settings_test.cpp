/*
 * Drives the corner button with its menu of two switches, and the star panel that may open the
 * store page. The corner tests build a CornerScene, put the status or a stored value where they
 * need it, call OnMouseDownCustom directly and then read images, sprites and the store. Effects
 * that the components work out per frame are read after running the engine, so a frame or a short
 * run stands between cause and check. The rating test builds its own panel, completes taps through
 * ButtonImpact and counts openings with a recording store page.
 */
#include "level/level_fixture.h"

#include "platform/render/image.h"
#include "platform/render/text.h"
#include "services/store_page.h"
#include "ui/button_impact.h"
#include "ui/rate_us_button.h"
#include "ui/settings_button.h"
#include "ui/sound_vibro.h"

namespace game::test {
namespace {

// Distinct looks; only their identity matters here.
auto sprite(const char*) { return std::make_shared<sm::Sprite>(); }

// The corner button with its menu of two switches, on a level being drawn.
struct CornerScene : LevelScene {
    Settings_button* corner = nullptr;
    sound_vibro* sound = nullptr;
    sound_vibro* vibro = nullptr;
    // Made by the member initialisers, so they exist before the constructor body calls toggle(),
    // which hands on and off to both switches. Sharing these pointers is what lets a shown sprite
    // be compared with them.
    std::shared_ptr<sm::Sprite> gear = sprite("gear"), again = sprite("restart"), on = sprite("on"), off = sprite("off");

    // Both keys are 1 before the first frame, so the switches come up with the on look. STATUS is
    // set after that frame, so whatever the frame leaves in it is overwritten, and the second
    // frame runs with "draw" in place.
    explicit CornerScene(int level = 3, bool pvp = false) : LevelScene(level, false, pvp) {
        store.setInt("sound", 1);
        store.setInt("vibro", 1);
        engine->createObject("levels")->addBehaviour<LevelManager>();
        scr->shop_canvas = engine->createObject("shop");
        // An active shop would make the corner ignore its press, so it starts hidden.
        scr->shop_canvas->setActive(false);
        sm::SceneObject* c = engine->createObject("corner");
        c->addBehaviour<sm::Image>();
        corner = c->addBehaviour<Settings_button>();
        corner->settings = gear;
        corner->restart = again;
        sound = toggle("free_tag_1", true);
        vibro = toggle("free_tag_2", false);
        // The corner shows and hides the menu through these two images, the same ones that
        // menuOpen() and face() read.
        for (sound_vibro* t : {sound, vibro}) corner->imgs.emplace_back(t->object().getBehaviour<sm::Image>());
        engine->runFrame();
        Vehicle::STATUS = "draw";
        engine->runFrame();
    }
    // The image starts disabled, which is the closed state of the menu. isSound chooses the stored
    // key the switch flips: "sound" when true, "vibro" when false.
    sound_vibro* toggle(const char* tag, bool isSound) {
        sm::SceneObject* o = engine->createObject(tag);
        o->setTag(tag);
        o->addBehaviour<sm::Image>()->setEnabled(false);
        auto* t = o->addBehaviour<sound_vibro>();
        t->i_am_sound = isSound;
        t->on = on;
        t->off = off;
        return t;
    }
    bool menuOpen() const { return sound->object().getBehaviour<sm::Image>()->enabled(); }
    const std::shared_ptr<sm::Sprite>& face(sound_vibro* t) const { return t->object().getBehaviour<sm::Image>()->sprite; }
};

// No second press closes the menu here: just the status changes, and the next frame has to notice
// it, hide the switches and swap the corner's sprite.
TEST(SettingsCorner, OpensItsMenuWhileDrawingAndShutsItWhenPlayBegins) {
    CornerScene s;
    EXPECT_FALSE(s.menuOpen()) << "closed at the start of a scene";
    s.corner->OnMouseDownCustom();
    EXPECT_TRUE(s.menuOpen());
    Vehicle::STATUS = "play";
    s.engine->runFrame();
    EXPECT_FALSE(s.menuOpen());
    EXPECT_EQ(s.corner->object().getBehaviour<sm::Image>()->sprite, s.again) << "the restart look while riding";
}

// One press while riding has two outcomes. A plain level counts it in restart_tapped and raises
// the restarted flag; a started duel goes to "fail" and leaves the count at 0. The blocks tear the
// first scene down before the second is built.
TEST(SettingsCorner, TheRestartLookRestartsCountsAndGivesUpAStartedDuel) {
    {
        CornerScene s;
        Vehicle::STATUS = "play";
        s.engine->runFrame();
        s.corner->OnMouseDownCustom();
        EXPECT_EQ(s.store.getInt("restart_tapped"), 1);
        EXPECT_TRUE(CAMERA_OBJECT::restarted);
    }
    {
        CornerScene s(3, true);
        Vehicle::STATUS = "play";
        s.scr->game_ever_started = true;
        s.engine->runFrame();
        s.corner->OnMouseDownCustom();
        EXPECT_EQ(Vehicle::STATUS, "fail") << "the duel is lost at once";
        EXPECT_EQ(s.store.getInt("restart_tapped"), 0);
    }
}

// STATUS is still "draw", where this same press would open the menu, so the active shop alone must
// be what stops it.
TEST(SettingsCorner, DoesNothingOverTheShop) {
    CornerScene s;
    s.scr->shop_canvas->setActive(true);
    s.corner->OnMouseDownCustom();
    EXPECT_FALSE(s.menuOpen());
}

TEST(SettingsCorner, TheCaptionGivesWayToAFullPanelAndReturnsAfterIt) {
    CornerScene s;
    sm::SceneObject* caption = s.engine->createObject("caption");
    s.corner->level = caption->addBehaviour<sm::Text>();
    struct Case {
        const char* panel;
        // A pointer to member, so one loop can switch different panels of the same controller.
        Ref<sm::SceneObject> CAMERA_OBJECT::*field;
        bool hides;
    };
    const Case cases[] = {
        {"shop", &CAMERA_OBJECT::shop_canvas, true},
        {"workshop", &CAMERA_OBJECT::workshop_canvas, true},
        {"wheel", &CAMERA_OBJECT::spinCanvas, true},
        {"ranking board", &CAMERA_OBJECT::leaderboardCanvas, true},
        {"win panel (the caption stands above it)", &CAMERA_OBJECT::win_UI_canvas, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        Ref<sm::SceneObject>& panel = s.scr->*c.field;
        // The shop already exists in CornerScene; a field still empty gets a new object. panel is
        // a reference, so the assignment reaches the controller's own field.
        if (!panel) panel = s.engine->createObject(c.panel);
        panel->setActive(true);
        s.engine->runFrame();
        EXPECT_EQ(s.corner->level->enabled(), !c.hides);
        // Closed again before the next row, so that a hidden caption can be put down to one panel.
        panel->setActive(false);
        s.engine->runFrame();
        EXPECT_TRUE(s.corner->level->enabled()) << "back on the drawing screen";
    }
}

// The limit lies between the two counts: with 2 restarts stored the hint still turns the button,
// with 3 its angle stays at 0.
TEST(SettingsCorner, TheStuckHintSpinsUntilTheCornerHasRestartedThreeTimes) {
    for (int tapped : {2, 3}) {
        SCOPED_TRACE(tapped);
        CornerScene s;
        s.store.setInt("restart_tapped", tapped);
        Settings_button::rolling = true;
        s.runSeconds(1.05);
        EXPECT_EQ(s.corner->angle > 0, tapped <= 2);
        if (tapped <= 2) {
            EXPECT_GT(s.corner->transform().localScale().x, 1.0f) << "larger and red while it spins";
            EXPECT_LT(s.corner->object().getBehaviour<sm::Image>()->color.g, 1.0f);
        }
    }
}

// A press shows at once as a smaller scale, while the key, the sprite and the restored scale are
// read 0.2 seconds later. That same wait after the press on the closed menu shows that it was
// dropped and not merely late.
TEST(SettingsSwitches, ToggleTheirKeyOnlyWhileTheMenuIsOpen) {
    CornerScene s;
    EXPECT_EQ(s.face(s.sound), s.on) << "sound 1 at launch";
    s.sound->OnMouseDownCustom();
    s.runSeconds(0.2);
    EXPECT_EQ(s.store.getInt("sound"), 1) << "a switch of the closed menu is not there";
    s.corner->OnMouseDownCustom();
    s.sound->OnMouseDownCustom();
    EXPECT_LT(s.sound->transform().localScale().x, 1.0f) << "pressed in";
    s.runSeconds(0.2);
    EXPECT_EQ(s.store.getInt("sound"), 0);
    EXPECT_EQ(s.face(s.sound), s.off);
    EXPECT_FLOAT_EQ(s.sound->transform().localScale().x, 1.0f);
    s.vibro->OnMouseDownCustom();
    s.runSeconds(0.2);
    EXPECT_EQ(s.store.getInt("vibro"), 0);
    s.vibro->OnMouseDownCustom();
    s.runSeconds(0.2);
    EXPECT_EQ(s.store.getInt("vibro"), 1);
    EXPECT_EQ(s.face(s.vibro), s.on);
}

// Both ways of opening a page add to one count and report success. The count belongs to the test,
// which can read it after the store itself has been handed to Services.
class RecordingStore final : public sm::services::StorePage {
public:
    explicit RecordingStore(int& opened) : m_opened(opened) {}
    bool initialize() override { return true; }
    bool openStorePage() override { return ++m_opened, true; }
    bool openAddress(const std::string&) override { return ++m_opened, true; }

private:
    int& m_opened;
};

TEST(RatePanel, SendsTheRatingAndOpensTheStoreFromThreeStars) {
    struct Case { int stars; int opened; const char* why; };
    for (const Case& c : {Case{0, 0, "no star chosen: rated, nothing opened"}, Case{2, 0, "two stars"},
                          Case{3, 1, "three stars open the store page"}, Case{5, 1, "five stars"}}) {
        SCOPED_TRACE(c.why);
        LevelScene s(6, false);
        int opened = 0;
        sm::services::Services::current().replace(std::make_unique<RecordingStore>(opened));
        sm::SceneObject* panel = s.engine->createObject("rate");
        std::vector<sm::Ref<sm::SceneObject>> filled;
        // These five objects are shared by the whole row of stars: choosing star 3 activates
        // entries 0, 1 and 2 and leaves 3 and 4 hidden.
        for (int i = 0; i < 5; ++i) {
            filled.emplace_back(s.engine->createObject("filled", &panel->transform()));
            filled.back()->setActive(false);
        }
        sm::SceneObject* sendObj = s.engine->createObject("send", &panel->transform());
        sendObj->addBehaviour<sm::Image>();
        sendObj->addBehaviour<ButtonImpact>();
        auto* send = sendObj->addBehaviour<RateUsButton>();
        send->activeSprite = sprite("lit");
        std::vector<StartScript*> stars;
        for (int i = 1; i <= 5; ++i) {
            sm::SceneObject* o = s.engine->createObject("star", &panel->transform());
            o->addBehaviour<ButtonImpact>();
            auto* star = o->addBehaviour<StartScript>();
            // Ids run from 1 to 5 while the vectors count from 0, hence the stars - 1 below.
            star->myID = i;
            star->allStars = filled;
            star->rateButton = send;
            stars.push_back(star);
        }
        s.engine->runFrame();
        if (c.stars > 0) {
            // Stands in for a finished tap; the frame after it lets the star act on the flag.
            stars[static_cast<size_t>(c.stars - 1)]->object().getBehaviour<ButtonImpact>()->tap_completed = true;
            s.engine->runFrame();
            for (int i = 0; i < 5; ++i) EXPECT_EQ(filled[static_cast<size_t>(i)]->activeSelf(), i < c.stars);
            EXPECT_EQ(sendObj->getBehaviour<sm::Image>()->sprite, send->activeSprite);
        }
        EXPECT_EQ(send->rating, c.stars);
        sendObj->getBehaviour<ButtonImpact>()->tap_completed = true;
        s.engine->runFrame();
        // If this tap were sent as well, the three-star row would count 2 openings instead of 1.
        sendObj->getBehaviour<ButtonImpact>()->tap_completed = true;
        s.engine->runFrame();
        EXPECT_TRUE(s.store.hasKey("app_rated"));
        EXPECT_EQ(opened, c.opened) << "a second tap sends nothing more";
    }
}

} // namespace
} // namespace game::test
