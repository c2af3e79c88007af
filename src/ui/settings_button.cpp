#include "ui/settings_button.h"

#include "audio/sound_manager.h"
#include "audio/vibro_manager.h"
#include "boot/level_manager.h"
#include "level/camera_object.h"
#include "vehicle/vehicle.h"

namespace game {

void Settings_button::onFirstFrame() {
    rolling = false;
    if (level) {
        // The label names where the player is: the level, or the duel.
        level->text = LevelManager::PVP ? "PVP " + std::to_string(prefs().getInt("levelPVP"))
                                        : "LEVEL " + std::to_string(prefs().getInt("level"));
    }
    Roll();
    GetCanvasPosition();
    if (InputManager::me) InputManager::me->AddSettingsItem(this);
    scr = CAMERA_OBJECT::current();
}

void Settings_button::Roll() {
    // The spin hint stops once the corner button has restarted a few times in this installation.
    if (rolling && prefs().getInt("restart_tapped", 0) <= 2) angle = 360;
    invoke("Roll", 1, &Settings_button::Roll);
}

void Settings_button::setMenu(bool open) {
    activ = open;
    for (auto& img : imgs)
        if (img) img->setEnabled(open);
}

bool Settings_button::showsSettings() const {
    const Image* img = object().getBehaviour<Image>();
    return !img || img->sprite != restart || !restart;
}

bool Settings_button::FullPanelShown(const CAMERA_OBJECT* level) {
    if (!level) return false;
    for (const Ref<SceneObject>* panel :
         {&level->shop_canvas, &level->workshop_canvas, &level->spinCanvas, &level->leaderboardCanvas})
        if (*panel && (*panel)->activeSelf()) return true;
    return false;
}

void Settings_button::frameTick() {
    Image* img = object().getBehaviour<Image>();
    // A full panel has its own title where the caption stands.
    if (level) {
        const bool shown = !FullPanelShown(scr.get());
        if (level->enabled() != shown) level->setEnabled(shown);
    }
    if (Vehicle::STATUS == "play") {
        if (img && restart) img->sprite = restart;
        // Play begins: the menu shuts.
        if (activ) setMenu(false);
    } else if (img && settings) {
        img->sprite = settings;
    }
    if (angle > 0) {
        // A full turn that unwinds by a tenth a frame, starting half again as large and red.
        angle *= 0.9f;
        if (angle < 0.01f) angle = 0;
        transform().setLocalEulerAngles(Vec3(0, 0, angle));
        transform().setLocalScale(Vec3(1 + angle / 720, 1 + angle / 720, 1));
        if (img) img->color = Color{1, 1 - angle / 360, 1 - angle / 360, 1};
    }
}

void Settings_button::OnMouseDownCustom() {
    if (scr && ((scr->shop_canvas && scr->shop_canvas->activeSelf()) ||
                (scr->workshop_canvas && scr->workshop_canvas->activeSelf())))
        return;
    VibroManager::Slight();
    SoundManager::Click();
    if (showsSettings()) {
        setMenu(!activ);
        return;
    }
    // The restart look: in a started duel the tap gives up the race.
    if (LevelManager::PVP && scr && scr->game_ever_started) {
        scr->Fail(0);
        return;
    }
    prefs().setInt("restart_tapped", prefs().getInt("restart_tapped", 0) + 1);
    if (LevelManager::me) LevelManager::me->Restart();
}

} // namespace game
