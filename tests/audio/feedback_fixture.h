// A level scene in miniature for the feedback behaviours: a fresh engine, an in-memory profile with
// sound and vibration on, headless services with a recording haptics service, and a scratch content
// folder holding the sound templates and the sound objects of a level scene (sound_objects.json).
#pragma once

#include "audio/sound_manager.h"
#include "audio/vibro_manager.h"
#include "boot/internet_checker.h"
#include "platform/audio/audio.h"
#include "platform/content.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs/prefs_store.h"
#include "services/services.h"
#include "ui/register_feedback_types.h"
#include "vehicle/vehicle.h"

#include "support/game_statics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace game::test {

namespace fs = std::filesystem;
using sm::services::HapticPreset;


inline std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
struct FeedbackTest : ::testing::Test {
    sm::PrefsStore store;
    std::unique_ptr<sm::Engine> engine;
    RecordingHaptics* haptics = nullptr;
    fs::path dir;

    FeedbackTest() {
        sm::log::setQuiet(true);
        sm::registerAudioTypes();
        sm::Audio::open({.headless = true});
        registerFeedbackTypes();
        EXPECT_TRUE(store.open(":memory:").ok);
        sm::PrefsStore::setCurrent(&store);
        store.setInt("sound", 1);
        store.setInt("vibro", 1);
        sm::services::Services::install(std::make_unique<sm::services::Services>());
        auto recording = std::make_unique<RecordingHaptics>();
        haptics = recording.get();
        sm::services::Services::current().replace(std::move(recording));
        resetGameStatics();
        engine = std::make_unique<sm::Engine>();
    }
    ~FeedbackTest() override {
        finishGameTest(engine, dir);
    }

    // Loads a level scene holding the sound objects (and `extraObjects`, JSON object texts) and runs
    // its first frame, so that SoundManager.me is live.
    void loadLevel(const std::vector<std::string>& extraObjects = {}) {
        std::string pattern = (fs::temp_directory_path() / "sm-feedback-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        fs::create_directories(dir / "scenes");
        // Only the one-shot sound templates: the others need the whole game's types.
        fs::create_directories(dir / "templates");
        for (const auto& entry : fs::directory_iterator(SOUND_TEMPLATES_DIR))
            if (entry.path().filename().string().rfind("sound_", 0) == 0)
                fs::copy(entry.path(), dir / "templates" / entry.path().filename());
        std::ofstream(dir / "build.json") << R"({"scenes": ["level"]})";
        nlohmann::json scene = nlohmann::json::parse(readText(SOUND_OBJECTS_FILE));
        scene["name"] = "Level 1";
        for (const std::string& o : extraObjects)
            scene["objects"].push_back(nlohmann::json::parse(o));
        std::ofstream(dir / "scenes/level.json") << scene.dump(2);
        std::string error;
        ASSERT_TRUE(sm::Content::open(dir.string(), error)) << error;
        ASSERT_TRUE(engine->scenes().loadFirst(0, error)) << error;
        engine->runFrame();
        ASSERT_TRUE(SoundManager::me) << "the manager publishes itself on its first frame";
    }

    void frames(int n) { engine->runFrames(static_cast<uint64_t>(n)); }

    // Vehicle.me with this many active wheels and propellers (its own hooks switched off), or none.
    void placeVehicle(std::optional<int> parts, std::optional<int> propellers = std::nullopt) {
        if (!parts) {
            Vehicle::me = nullptr;
            return;
        }
        if (!Vehicle::me) {
            sm::SceneObject* v = engine->createObject("vehicle");
            v->addBehaviour<Vehicle>()->setEnabled(false);
            Vehicle::me = v;
        }
        Vehicle::current()->active_wheels = *parts;
        Vehicle::current()->active_propellers = propellers.value_or(*parts);
    }

    // Live (not yet removed) copies of a sound template.
    std::vector<sm::SceneObject*> sounds(const std::string& templateName) const {
        std::vector<sm::SceneObject*> out;
        for (sm::SceneObject* o : engine->roots())
            if (o->name() == templateName && !o->isTemplate() && !o->isPendingDestroy()) out.push_back(o);
        return out;
    }
    int soundCount(const std::string& templateName) const {
        return static_cast<int>(sounds(templateName).size());
    }
    int allSoundCount() const {
        int n = 0;
        for (sm::SceneObject* o : engine->roots())
            if (o->name().rfind("sound_", 0) == 0 && !o->isTemplate() && !o->isPendingDestroy()) ++n;
        return n;
    }
    // The audio source of the newest copy of a template, or nullptr.
    sm::AudioSource* newest(const std::string& templateName) const {
        auto all = sounds(templateName);
        return all.empty() ? nullptr : all.back()->getBehaviour<sm::AudioSource>();
    }
    int played(HapticPreset preset) const {
        return static_cast<int>(std::count(haptics->played.begin(), haptics->played.end(), preset));
    }
};

} // namespace game::test
