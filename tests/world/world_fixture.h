// A level world in miniature: a fresh engine with physics, an in-memory profile, headless services
// with a recording haptics service, a scratch content folder holding the world templates and
// materials, a main camera with the level controller and the world generator, and a sound front
// whose cues are plain marker objects (so a test can count the cues played).
#pragma once

#include "app/game_main.h"
#include "audio/sound_manager.h"
#include "audio/vibro_manager.h"
#include "boot/level_manager.h"
#include "level/camera_object.h"
#include "level/follow_script.h"
#include "platform/content.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/mesh_renderer.h"
#include "services/services.h"
#include "vehicle/vehicle.h"
#include "world/register_world_types.h"
#include "world/world_generation.h"

#include "support/game_statics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace game::test {

namespace fs = std::filesystem;
using sm::services::HapticPreset;

struct WorldTest : ::testing::Test {
    sm::PrefsStore store;
    std::unique_ptr<sm::Engine> engine;
    RecordingHaptics* haptics = nullptr;
    fs::path dir;
    SceneObject* camera = nullptr;
    CAMERA_OBJECT* scr = nullptr;
    WorldGeneration* gen = nullptr;

    WorldTest() {
        sm::log::setQuiet(true);
        app::registerTypes();
        registerWorldTypes();
        EXPECT_TRUE(store.open(":memory:").ok);
        sm::PrefsStore::setCurrent(&store);
        store.setInt("vibro", 1);
        store.setInt("sound", 1);
        store.setInt("level", 2);
        sm::services::Services::install(std::make_unique<sm::services::Services>());
        auto recording = std::make_unique<RecordingHaptics>();
        haptics = recording.get();
        sm::services::Services::current().replace(std::move(recording));
        resetGameStatics();
        engine = std::make_unique<sm::Engine>();
        openContent();
        sm::installPhysics(*engine);
    }

    ~WorldTest() override {
        finishGameTest(engine, dir);
    }

    // A content folder with the sample level, the game's layers and every world template and material.
    void openContent() {
        std::string pattern = (fs::temp_directory_path() / "sm-world-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        for (const char* sub : {"scenes", "templates", "materials"})
            fs::create_directories(dir / sub);
        for (const char* sub : {"templates", "materials"})
            for (const auto& e : fs::directory_iterator(fs::path(CONTENT_DIR) / sub))
                if (e.path().filename().string().rfind("world_", 0) == 0)
                    fs::copy_file(e.path(), dir / sub / e.path().filename());
        fs::copy_file(fs::path(CONTENT_DIR) / "layers.json", dir / "layers.json");
        fs::copy_file(fs::path(SAMPLE_LEVEL), dir / "scenes" / "level.json");
        std::ofstream(dir / "build.json") << R"({"scenes": ["level"]})";
        std::string error;
        ASSERT_TRUE(sm::Content::open(dir.string(), error)) << error;
    }

    SceneObject* templ(const std::string& name) {
        SceneObject* t = sm::Content::templateNamed(name);
        EXPECT_TRUE(t) << name;
        return t;
    }
    template <class T> std::shared_ptr<T> asset(const std::string& name) {
        std::string error;
        auto a = sm::Assets::get<T>(name, error);
        EXPECT_TRUE(a) << error;
        return a;
    }

    // The main camera with the level controller and a world generator dressed with the world
    // templates; the first frame is left to the test.
    void buildCamera(float min_x = 0, float max_x = 20, float min_y = 0, float max_y = 0) {
        camera = engine->createObject("Main Camera");
        camera->setTag("MainCamera");
        scr = camera->addBehaviour<CAMERA_OBJECT>();
        scr->jumpPlat = templ("world_jump_plat");
        gen = camera->addBehaviour<WorldGeneration>();
        gen->min_x = min_x;
        gen->max_x = max_x;
        gen->min_y = min_y;
        gen->max_y = max_y;
        gen->classicCity = {templ("world_city_1"), templ("world_city_2"), templ("world_city_3")};
        gen->classicWater = templ("world_water");
        gen->classicFoam = templ("world_foam");
        gen->classicRoadMeshCube = asset<sm::Mesh>("world_road_box");
        gen->classicRoadMeshCylinder = asset<sm::Mesh>("world_road_joint");
        gen->classicFinTile = templ("world_finish_tile");
        gen->classicBorder = templ("world_post");
        gen->classicRoadCenterMark = templ("world_mark_center");
        gen->classicRoadSideMark = templ("world_mark_side");
        gen->classicRoadMat = asset<sm::Material>("world_road");
        gen->classicFillerMat = asset<sm::Material>("world_filler");
        gen->classicRotatorMat = asset<sm::Material>("world_rotator");
        for (int i = 0; i < 5; ++i) {
            gen->colorRoadMat1.push_back(asset<sm::Material>("world_color_road_a_" + std::to_string(i)));
            gen->colorRoadMat2.push_back(asset<sm::Material>("world_color_road_b_" + std::to_string(i)));
            gen->colorRoadMat3.push_back(asset<sm::Material>("world_color_road_c_" + std::to_string(i)));
            gen->colorBuildings.push_back(asset<sm::Material>("world_color_house_" + std::to_string(i)));
        }
        gen->colorHouse = templ("world_house");
        gen->colorWater = templ("world_water_color");
        gen->colorRoadMeshCube = asset<sm::Mesh>("world_road_box_2");
        gen->colorRoadMeshCylinder = asset<sm::Mesh>("world_road_joint_2");
        gen->colorFinTile = templ("world_finish_tile_color");
    }

    // The sound front, each cue a marker object named "cue_<cue>" (no audio source), and the haptics front.
    void buildSound() {
        SceneObject* s = engine->createObject("sound");
        auto* front = s->addBehaviour<SoundManager>();
        auto cue = [&](const char* name) {
            SceneObject* t = engine->createObject(std::string("cue_") + name);
            engine->makeTemplate(*t);
            return Ref<SceneObject>(t);
        };
        front->coin = cue("coin");
        front->box = cue("box");
        front->saw = cue("saw");
        front->water = cue("water");
        front->finish_splash = cue("finish_splash");
        front->attached = cue("attached");
        SoundManager::me = front;
        s->addBehaviour<VibroManager>(); // re-arms the once-per-frame haptics
    }

    // A stand-in for the player's vehicle: a kinematic body with one "body" sphere.
    SceneObject* buildCar(Vec3 at) {
        SceneObject* car = engine->createObject("car");
        car->setTag("vehicle");
        car->transform().setPosition(at);
        auto* rb = car->addBehaviour<sm::RigidBody>();
        rb->setKinematic(true);
        SceneObject* piece = engine->createObject("piece", &car->transform());
        piece->setTag("body");
        piece->addBehaviour<sm::SphereCollider>()->setRadius(0.4f);
        Vehicle::me = car;
        return car;
    }

    void frames(int n) { engine->runFrames(static_cast<uint64_t>(n)); }
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }

    // Live root objects of the scene with this name.
    std::vector<SceneObject*> named(const std::string& name) const {
        std::vector<SceneObject*> out;
        for (SceneObject* r : engine->roots())
            if (r->name() == name && !r->isPendingDestroy() && !r->isTemplate()) out.push_back(r);
        return out;
    }
    int cues(const std::string& cue) const { return static_cast<int>(named("cue_" + cue).size()); }
    int played(HapticPreset preset) const {
        return static_cast<int>(std::count(haptics->played.begin(), haptics->played.end(), preset));
    }
};

} // namespace game::test
