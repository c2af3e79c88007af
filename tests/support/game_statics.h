// What every game test stands on: the game's statics put back to their launch values (statics
// outlive scenes, and so they outlive tests) and a haptics service that records what it is asked.
#pragma once

#include "audio/sound_manager.h"
#include "audio/vibro_manager.h"
#include "boot/internet_checker.h"
#include "duel/count_down.h"
#include "duel/enemy.h"
#include "duel/pvp_tutor_trigger.h"
#include "duel/world_limits.h"
#include "boot/level_manager.h"
#include "economy/coins_giver.h"
#include "economy/get_skin_button.h"
#include "economy/shop_controller.h"
#include "economy/shop_slot.h"
#include "economy/spin_button.h"
#include "level/camera_object.h"
#include "level/follow_script.h"
#include "platform/engine.h"
#include "platform/prefs/prefs_store.h"
#include "services/ad_placements.h"
#include "services/ad_shower.h"
#include "services/haptics.h"
#include "services/notifications_manager.h"
#include "ui/feature_button.h"
#include "ui/settings_button.h"
#include "services/services.h"
#include "vehicle/draw_script.h"
#include "vehicle/vehicle.h"
#include "world/world_generation.h"
#include "ui/finger_controller.h"
#include "ui/hard_hint.h"
#include "workshop/slot_unlock_listener.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace game::test {

class RecordingHaptics final : public sm::services::Haptics {
public:
    bool initialize() override { return true; }
    void playPreset(sm::services::HapticPreset preset) override { played.push_back(preset); }
    std::vector<sm::services::HapticPreset> played;
};

// Every static of the game at its launch value; tests run as if the game had just started. The
// connectivity gate reads as connected, as after an online first frame.
inline void resetGameStatics() {
    Vehicle::STATUS.clear();
    Vehicle::me = nullptr;
    Vehicle::speed = sm::Vec2{0};
    Vehicle::float_speed = 0;
    Vehicle::wheels_enabled = false;
    Vehicle::fireworks_enabled_left = Vehicle::fireworks_enabled_up = Vehicle::fireworks_enabled_right = false;
    Vehicle::umbrella_enabled = true;
    Vehicle::gloves_enabled_left = Vehicle::gloves_enabled_down = Vehicle::gloves_enabled_right = false;
    Vehicle::propeller_enabled = false;
    DrawScript::tile_size = 5;
    CAMERA_OBJECT::restarted = false;
    CAMERA_OBJECT::saved_prefab = nullptr;
    CAMERA_OBJECT::save_slots.reset();
    CAMERA_OBJECT::posBuff.clear();
    CAMERA_OBJECT::rotBuff.clear();
    CAMERA_OBJECT::saveRagdollPosition = CAMERA_OBJECT::saveHandFixerPosition = CAMERA_OBJECT::saveLegFixerPosition =
        sm::Vec3{0};
    CAMERA_OBJECT::saveRagdollID = 0;
    LevelManager::PVP = false;
    LevelManager::attempts = 0;
    LevelManager::me = nullptr;
    LevelManager::startInDuel = false;
    Enemy::me = nullptr;
    CountDown::me = nullptr;
    WorldLimits::me = nullptr;
    PvpHint::me = nullptr;
    PvpTutorTrigger::TUTOR_ACTIVE = PvpTutorTrigger::TIME_STOPPED = PvpTutorTrigger::TAP_COMPLETED = false;
    InternetChecker::INTERNET_CONNECTED = true;
    ZoomObject::zoom = ZoomObject::wheelBreak = ZoomObject::posDrag = ZoomObject::angDrag = false;
    WorldGeneration::classic = true;
    VibroManager::enable1 = VibroManager::enable2 = VibroManager::enable3 = true;
    SoundManager::me = nullptr;
    SoundManager::trigger_box = SoundManager::trigger_saw = SoundManager::trigger_splash = false;
    SoundManager::trigger_swoosh = SoundManager::trigger_pop = SoundManager::trigger_tick = false;
    SoundManager::trigger_coin = false;
    SoundManager::coins_pitch = 10;
    SoundManager::is_drawing = false;
    SoundManager::count_draw = 0;
    SoundManager::engine_volume = SoundManager::propeller_volume = 0;
    AdShower::limit = 10;
    AdShower::timer = 0;
    AdShower::interLoaded = false;
    AdShower::rewarded_type.clear();
    Ad_Inter::me = nullptr;
    Ad_Rewar::me = nullptr;
    Ad_Ban::me = nullptr;
    Ad_AppOpen::me = nullptr;
    NotificationsManager::me = nullptr;
    FingerController::ResetCounters();
    HardHint::wheel = HardHint::firework = HardHint::umbrella = HardHint::glove = HardHint::propeller = nullptr;
    HardHint::Reset();
    SlotUnlockListener::unlock = false;
    CoinsGiver::me = nullptr;
    CoinsGiver::SPRAYING = false;
    CoinsGiver::COINS = 0;
    ShopController::me = nullptr;
    ShopSlot::UNLOCK_ID = 0;
    GetSkinButton::SKIN_ID = 0;
    SpinButton::me = nullptr;
    SpinButton::spinning = false;
    FeatureButton::callOffer = false;
    Settings_button::rolling = false;
}

// The end of a game test: the engine first (its objects' last hooks may still read the profile and
// the services), then the statics, the services, the profile and the scratch folder.
inline void finishGameTest(std::unique_ptr<sm::Engine>& engine, const std::filesystem::path& scratch) {
    engine.reset();
    resetGameStatics();
    sm::services::Services::install(nullptr);
    sm::PrefsStore::setCurrent(nullptr);
    if (!scratch.empty()) std::filesystem::remove_all(scratch);
}

} // namespace game::test
