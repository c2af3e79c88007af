// The workshop panel of the level scenes on a headless engine: a fresh profile with the boot
// defaults, the game's content folder (item templates, label, effect), the main camera with the level
// controller, and the workshop and label panels taken from a generated level scene, opened as the
// workshop button opens them. Drops are made by naming what the drag ray hit last, or with the
// real pointer through the camera.
#pragma once

#include "boot/profile_defaults.h"
#include "level/camera_object.h"
#include "platform/content.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/camera.h"
#include "platform/render/pointer_picker.h"
#include "platform/render/render_types.h"
#include "services/services.h"
#include "support/game_statics.h"
#include "workshop/buy_tool_button.h"
#include "workshop/register_workshop_types.h"
#include "workshop/slot_unlock_listener.h"
#include "workshop/workshop_controller.h"
#include "workshop/workshop_item.h"
#include "workshop/workshop_slot.h"
#include "workshop/workshop_ui_slot.h"

#include "app/game_main.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace game::test {

struct WorkshopTest : ::testing::Test {
    sm::PrefsStore store;
    std::unique_ptr<sm::Engine> engine;
    SceneObject* camera = nullptr;
    CAMERA_OBJECT* level = nullptr;
    SceneObject *panel = nullptr, *numbers = nullptr;

    WorkshopTest() {
        sm::log::setQuiet(true);
        app::registerTypes();
        start();
    }
    ~WorkshopTest() override { finishGameTest(engine, {}); }

    // A fresh profile and engine: every row of a table starts here.
    void start() {
        if (engine) engine.reset();
        store.close();
        EXPECT_TRUE(store.open(":memory:").ok);
        sm::PrefsStore::setCurrent(&store);
        ProfileDefaults::Write(0);
        sm::services::Services::install(std::make_unique<sm::services::Services>());
        sm::services::Services::current().replace(std::make_unique<RecordingHaptics>());
        resetGameStatics();
        SlotUnlockListener::unlock = false;
        engine = std::make_unique<sm::Engine>();
        std::string error;
        EXPECT_TRUE(sm::Content::open(CONTENT_DIR, error)) << error;
        sm::installPhysics(*engine);
    }

    // The panel as the scenes author it, built and opened; profile changes made before this call are
    // what the board is built from.
    void open() {
        camera = engine->createObject("Main Camera");
        camera->setTag("MainCamera");
        camera->transform().setPosition(Vec3{0, 1, -6});
        camera->addBehaviour<sm::Camera>();
        level = camera->addBehaviour<CAMERA_OBJECT>();
        std::ifstream in(std::string(CONTENT_DIR) + "/scenes/level_5.json");
        std::stringstream text;
        text << in.rdbuf();
        const sm::Json scene = sm::Json::parse(text.str());
        for (const sm::Json& o : scene["objects"]) {
            const std::string name = o["name"];
            if (name != "workshop_canvas" && name != "ws_numbers_canvas") continue;
            std::string error;
            SceneObject* built = sm::Content::buildFromText(o.dump(), name, error);
            ASSERT_TRUE(built) << error;
            (name == "workshop_canvas" ? panel : numbers) = built;
        }
        ASSERT_TRUE(panel && numbers);
        level->workshop_canvas = panel;
        level->ws_numbers_canvas = numbers;
        panel->setActive(true);
        numbers->setActive(true);
        frames(2);
    }

    WorkshopController& board() { return *WorkshopController::me; }
    WorkshopSlot& slot(int i) { return *board().slots[static_cast<size_t>(i)]; }
    WorkshopItem* item(int i) { return slot(i).myItem.get(); }
    SceneObject& equipSlot(int kind) { return *board().uiSlots[static_cast<size_t>(kind)]; }

    // Releases the item of slot `from` with the drag ray last on `target`.
    void drop(int from, SceneObject& target) {
        WorkshopItem* it = item(from);
        ASSERT_TRUE(it) << "no item in slot " << from;
        it->mouse_down = true;
        it->currentHit = &target;
        it->onRelease();
        frames(1);
    }
    void drop(int from, int to) { drop(from, slot(to).object()); }

    // What the profile says of a slot: "wheel 2", "none 0", "locked 0".
    std::string stored(int i) {
        const std::string n = std::to_string(i);
        return store.getString("slot_name_" + n) + " " + std::to_string(store.getInt("slot_level_" + n));
    }
    // A board written to the profile before the panel opens.
    void storeSlot(int i, const std::string& name, int level) {
        store.setString("slot_name_" + std::to_string(i), name);
        store.setInt("slot_level_" + std::to_string(i), level);
    }

    void frames(int n) { engine->runFrames(static_cast<uint64_t>(n)); }
};

} // namespace game::test
