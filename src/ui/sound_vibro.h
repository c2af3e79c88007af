// sound_vibro: one switch of the settings menu, sound (tag "free_tag_1") or vibration
// ("free_tag_2"). It answers only while the menu shows it.
#pragma once

#include "boot/game.h"
#include "level/play_controls.h"
#include "platform/render/sprite.h"

#include <memory>

namespace game {

class sound_vibro final : public TapTarget {
public:
    bool i_am_sound = true; // the sound switch; false on the vibration switch
    std::shared_ptr<Sprite> on, off;

    static constexpr auto fields = std::tuple{field("i_am_sound", &sound_vibro::i_am_sound),
                                              field("on", &sound_vibro::on), field("off", &sound_vibro::off)};

    void onFirstFrame() override;
    void OnMouseDownCustom() override;
    void Back();
};

} // namespace game
