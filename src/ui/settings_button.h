// Settings_button: the corner button. While the player draws it opens the small settings menu (the
// sound and vibration switches); while the vehicle rides it restarts the level, and when the
// vehicle is stuck it spins and flashes red to suggest that restart.
#pragma once

#include "boot/game.h"
#include "level/play_controls.h"
#include "platform/render/image.h"
#include "platform/render/sprite.h"
#include "platform/render/text.h"

#include <memory>
#include <vector>

namespace game {

class CAMERA_OBJECT;

class Settings_button final : public TapTarget {
public:
    Ref<Text> level;                            // the label next to the button
    std::shared_ptr<Sprite> settings, restart;  // the button's two looks
    static inline bool rolling = false;         // the vehicle is stuck: the button should spin
    float angle = 0;                            // degrees of spin still to unwind
    Ref<CAMERA_OBJECT> scr;
    bool activ = false;                         // the settings menu is open
    std::vector<Ref<Image>> imgs;               // the menu's images, enabled only while it is open

    static constexpr auto fields = std::tuple{
        field("level", &Settings_button::level), field("settings", &Settings_button::settings),
        field("restart", &Settings_button::restart), field("angle", &Settings_button::angle),
        field("activ", &Settings_button::activ), field("imgs", &Settings_button::imgs)};

    void onFirstFrame() override;
    void frameTick() override;
    void OnMouseDownCustom() override;
    void Roll();
    // One of the level's full-screen panels (shop, workshop, wheel, ranking board) is on show: the
    // labels that stay in view over the drawing screen and the race give way to it.
    static bool FullPanelShown(const CAMERA_OBJECT* level);

private:
    void setMenu(bool open);
    bool showsSettings() const;
};

} // namespace game
