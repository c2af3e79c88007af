// The duel in miniature: the level world fixture with the duel's templates added, and builders for a
// duel car, a stretch of ground, a road follower and a jump-platform tile.
#pragma once

#include "world_fixture.h"

#include "duel/count_down.h"
#include "duel/enemy.h"
#include "duel/pvp_car.h"
#include "duel/pvp_car_fixer.h"
#include "duel/pvp_tutor_trigger.h"
#include "gadgets/glove.h"
#include "gadgets/glove_collider.h"
#include "platform/physics/box_collider.h"
#include "world/jump_plat_tile.h"

namespace game::test {

struct DuelTest : WorldTest {
    DuelTest() {
        // The glove, duel and enemy templates beside the world ones.
        for (const char* sub : {"templates", "materials"})
            for (const auto& e : fs::directory_iterator(fs::path(CONTENT_DIR) / sub)) {
                const std::string name = e.path().filename().string();
                for (const char* prefix : {"glove_", "pvp_", "enemy_car_", "vfx_", "body_", "ragdoll_", "wheel_"})
                    if (name.rfind(prefix, 0) == 0 && !fs::exists(dir / sub / name))
                        fs::copy_file(e.path(), dir / sub / name);
            }
        std::string error;
        EXPECT_TRUE(sm::Content::open(dir.string(), error)) << error;
        store.setInt("levelPVP", 2);
    }

    // A duel car: a kinematic root with a flip pivot as its first child.
    PvpCar* buildDuelCar(Vec3 at, const char* name = "car") {
        SceneObject* car = engine->createObject(name);
        car->transform().setPosition(at);
        car->addBehaviour<sm::RigidBody>()->setKinematic(true);
        engine->createObject("pivot", &car->transform());
        return car->addBehaviour<PvpCar>();
    }

    // A static box tagged "ground" whose top lies at y = 0, from x0 to x1, across both lanes.
    SceneObject* buildGround(float x0, float x1, const char* tag = "ground") {
        SceneObject* g = engine->createObject("ground");
        g->setTag(tag);
        g->transform().setPosition(Vec3((x0 + x1) / 2, -0.5f, 9));
        g->addBehaviour<sm::BoxCollider>()->setSize(Vec3(x1 - x0, 1, 20));
        return g;
    }

    // A numbered jump-platform tile 1.9 wide at x, its top at y 0.35, its centre marker at its pivot.
    JumpPlatTile* buildTile(int id, float x, float z = 4) {
        SceneObject* t = engine->createObject("tile_" + std::to_string(id));
        t->setTag("jumpPlat");
        t->transform().setPosition(Vec3(x, 0.3f, z));
        t->transform().setLocalScale(Vec3(1.9f, 0.1f, 5));
        auto* box = t->addBehaviour<sm::BoxCollider>();
        box->setTrigger(true);
        SceneObject* centre = engine->createObject("center", &t->transform());
        auto* tile = t->addBehaviour<JumpPlatTile>();
        tile->myID = id;
        tile->center = centre;
        return tile;
    }

    // Runs whole frames until at least `steps` more physics steps have been taken.
    void physicsSteps(int steps) { seconds(steps * 0.02 + 1e-6); }
};

} // namespace game::test
