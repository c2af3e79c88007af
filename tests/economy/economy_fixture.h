// The level scene in miniature with a coin spray: a giver on the win panel, a coin counter above
// it, a coin template, the post-win panels and a level loader that records loads instead of
// building scenes.
#pragma once

#include "economy/coins_giver.h"
#include "level/level_fixture.h"

namespace game::test {

struct SprayScene : LevelScene {
    CoinsGiver* giver = nullptr;
    sm::SceneObject* counter = nullptr;
    LevelManager* lm = nullptr;

    explicit SprayScene(int level = 2, bool pvp = false) : LevelScene(level, false, pvp) {
        auto panel = [&](const char* name) {
            sm::SceneObject* p = engine->createObject(name);
            p->setActive(false);
            return sm::Ref<sm::SceneObject>(p);
        };
        scr->rateCanvas = panel("rate");
        scr->skinOfferCanvas = panel("skinOffer");
        scr->PVP_UI_canvas = panel("duelOffer");
        scr->leaderboardCanvas = panel("leaderboard");
        lm = engine->createObject("levels")->addBehaviour<LevelManager>();
        lm->level_number = 30;
        lm->pvp_level_number = 4;
        // The panel stands like a camera canvas: a canvas pixel is a hundredth of a world unit.
        scr->win_UI_canvas->transform().setLocalScale(sm::Vec3(0.01f));
        counter = engine->createObject("Counter", &scr->win_UI_canvas->transform());
        counter->transform().setLocalPosition(sm::Vec3(0, 500, 0));
        sm::SceneObject* coin = engine->createObject("coin");
        engine->makeTemplate(*coin);
        scr->win_UI_canvas->setActive(true);
        sm::SceneObject* spring = engine->createObject("Giver", &scr->win_UI_canvas->transform());
        giver = spring->addBehaviour<CoinsGiver>();
        giver->target = counter;
        giver->coinPrefab = coin;
        engine->runFrame();
    }
    // Coins of the spray still on screen.
    size_t flying() const {
        size_t n = 0;
        for (sm::Transform* c : scr->win_UI_canvas->transform().children())
            if (c->object().name() == "coin") ++n;
        return n;
    }
    // The level loader was asked for a level (it records the scene it chose first).
    bool loadedLevel() const { return store.getInt("previous_level_1") != 0; }
};

} // namespace game::test
