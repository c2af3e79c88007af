// CAMERA_OBJECT: the level controller on the main camera. Owns the level's state machine (kept in
// Vehicle::STATUS), decides win and loss, shows the end panels, pays the level's coins, watches a
// running vehicle for being stuck and keeps the restart snapshot of the built vehicle.
#pragma once

#include "boot/game.h"
#include "platform/render/material.h"
#include "vehicle/ui_controller.h"

#include <memory>
#include <optional>
#include <vector>

namespace game {

class CAMERA_OBJECT final : public Behaviour {
public:
    // The restart snapshot; statics survive scene loads.
    static inline bool restarted = false;
    static inline Ref<SceneObject> saved_prefab;
    static inline std::optional<std::vector<UI_Controller::Slot>> save_slots; // the case records at the start press
    static inline Vec3 saveRagdollPosition{0}, saveHandFixerPosition{0}, saveLegFixerPosition{0};
    // The same three as they sat on the car's pod, to the bit: put back through world points, a
    // place comes back a rounding away, and the rebuilt car would drive off a hair differently.
    struct PodPlace {
        Vec3 position{0};
        Quat rotation{1, 0, 0, 0};
    };
    static inline std::optional<PodPlace> saveRagdollOnPod, saveHandFixerOnPod, saveLegFixerOnPod;
    static inline int saveRagdollID = 0;
    static inline std::vector<Vec3> posBuff;
    static inline std::vector<Quat> rotBuff;

    // Authored tuning and switches.
    bool CREATIVE_MODE = false;
    Ref<SceneObject> creativeFinger;
    bool spawnVFX = false;
    Ref<SceneObject> drawVFX;
    bool horizontal = true;
    bool wheelsCrashBoxes = true;
    bool lockRotation = false;
    float mySpeed = 400;
    float enemySpeed = 350;
    float propellerForceK = 1;
    float gloveForceK = 1;
    std::vector<std::shared_ptr<Material>> color_A, color_B;
    Ref<SceneObject> jumpPlat, pvpHint, enemy_text;
    // A car that does not move on: after `stuckHintAfter` seconds without getting `stuckProgress`
    // further the restart button spins and `stuckFinger` points at it; after `stuckGiveUpAfter` the
    // level is lost, so a car hung on an edge never waits there for ever.
    float stuckProgress = 0.5f;
    float stuckHintAfter = 2;
    float stuckGiveUpAfter = 10;
    Ref<SceneObject> stuckFinger;

    // Panels.
    Ref<SceneObject> splashCanvas, draw_canvas, result_canvas, draw_UI_canvas, fingerCanvas, game_UI_canvas,
        win_UI_canvas, lose_UI_canvas, skip_UI_canvas, PVP_UI_canvas, winPVP_UI_canvas, losePVP_UI_canvas,
        shop_canvas, workshop_canvas, ws_numbers_canvas, skinOfferCanvas, spinCanvas, rateCanvas,
        leaderboardCanvas;

    // Per-level state.
    Ref<SceneObject> finish;
    bool GAME_OVER = false;
    bool playerFirst = false, enemyFirst = false;
    int coins_collected = 0;
    bool game_ever_started = false;
    int count_step = 0;
    int count_no_action = 0;
    Vec2 previous_pos_no_action{0};
    int count_no_progress = 0;   // watchdog ticks since the car last moved on
    Vec2 progress_pos{0};        // where it was then
    bool stuckHintShown = false;
    bool stuckLossShown = false; // the watchdog has shown the lose panel in this run
    bool winCanvasShown = false;
    bool payoutDone = false; // the level's coins have been paid; a second claim pays nothing
    int pvpReward = -1;      // the duel claim, decided when the duel's win panel shows
    int coinsKept = 0;       // the level's plain coins, kept in the profile until they are paid

    static constexpr auto fields = std::tuple{
        field("CREATIVE_MODE", &CAMERA_OBJECT::CREATIVE_MODE), field("creativeFinger", &CAMERA_OBJECT::creativeFinger),
        field("spawnVFX", &CAMERA_OBJECT::spawnVFX), field("drawVFX", &CAMERA_OBJECT::drawVFX),
        field("horizontal", &CAMERA_OBJECT::horizontal), field("wheelsCrashBoxes", &CAMERA_OBJECT::wheelsCrashBoxes),
        field("lockRotation", &CAMERA_OBJECT::lockRotation), field("mySpeed", &CAMERA_OBJECT::mySpeed),
        field("enemySpeed", &CAMERA_OBJECT::enemySpeed), field("propellerForceK", &CAMERA_OBJECT::propellerForceK),
        field("gloveForceK", &CAMERA_OBJECT::gloveForceK), field("color_A", &CAMERA_OBJECT::color_A),
        field("color_B", &CAMERA_OBJECT::color_B), field("jumpPlat", &CAMERA_OBJECT::jumpPlat),
        field("pvpHint", &CAMERA_OBJECT::pvpHint), field("enemy_text", &CAMERA_OBJECT::enemy_text),
        field("stuckProgress", &CAMERA_OBJECT::stuckProgress), field("stuckHintAfter", &CAMERA_OBJECT::stuckHintAfter),
        field("stuckGiveUpAfter", &CAMERA_OBJECT::stuckGiveUpAfter), field("stuckFinger", &CAMERA_OBJECT::stuckFinger),
        field("splashCanvas", &CAMERA_OBJECT::splashCanvas), field("draw_canvas", &CAMERA_OBJECT::draw_canvas),
        field("result_canvas", &CAMERA_OBJECT::result_canvas), field("draw_UI_canvas", &CAMERA_OBJECT::draw_UI_canvas),
        field("fingerCanvas", &CAMERA_OBJECT::fingerCanvas), field("game_UI_canvas", &CAMERA_OBJECT::game_UI_canvas),
        field("win_UI_canvas", &CAMERA_OBJECT::win_UI_canvas), field("lose_UI_canvas", &CAMERA_OBJECT::lose_UI_canvas),
        field("skip_UI_canvas", &CAMERA_OBJECT::skip_UI_canvas), field("PVP_UI_canvas", &CAMERA_OBJECT::PVP_UI_canvas),
        field("winPVP_UI_canvas", &CAMERA_OBJECT::winPVP_UI_canvas),
        field("losePVP_UI_canvas", &CAMERA_OBJECT::losePVP_UI_canvas), field("shop_canvas", &CAMERA_OBJECT::shop_canvas),
        field("workshop_canvas", &CAMERA_OBJECT::workshop_canvas),
        field("ws_numbers_canvas", &CAMERA_OBJECT::ws_numbers_canvas),
        field("skinOfferCanvas", &CAMERA_OBJECT::skinOfferCanvas), field("spinCanvas", &CAMERA_OBJECT::spinCanvas),
        field("rateCanvas", &CAMERA_OBJECT::rateCanvas), field("leaderboardCanvas", &CAMERA_OBJECT::leaderboardCanvas),
        // Set by the finish itself when it is created; authoring it serves scenes without one.
        field("finish", &CAMERA_OBJECT::finish)};

    // The level controller of the active scene (on the main camera), or nullptr.
    static CAMERA_OBJECT* current();

    void onFirstFrame() override; // Start
    void EverySec();
    void SaveVehicle();
    void Victory();
    void Fail(float wait);
    void ShowWinCanvas();
    void ShowLoseCanvas();
    void ShowOfferOrLoad(int addCoins, bool adSeen);
    void ShowDrawCanvas();
    void HideDrawCanvas();

private:
    void StartPVP();
    void Watch(SceneObject& car);
    void ShowStuckHint(bool on);
};

} // namespace game
