/*
 * Turns presses into a finished tap and a short fade. The press handlers set the flags and the
 * target `color_`; frameTick moves `real_color_` towards it and writes the tint. `touched` links
 * press and release, so leaving the button in between cancels the tap.
 */
#include "ui/button_impact.h"

#include "audio/sound_manager.h"
#include "audio/vibro_manager.h"
#include "boot/internet_checker.h"
#include "platform/render/image.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text.h"

namespace game {

void ButtonImpact::onPress() {
    touched = true;
    color_ = 0.75f;
    VibroManager::Slight();
    SoundManager::Click();
}

void ButtonImpact::onPointerLeave() {
    touched = false;
    color_ = 1;
}

void ButtonImpact::onRelease() {
    if (!touched) return;
    touched = false;
    color_ = 1;
    // Offline, a tap gives its feedback but no action.
    if (InternetChecker::INTERNET_CONNECTED) tap_completed = true;
}

void ButtonImpact::frameTick() {
    // Steps of 0.05 with a 0.01 tolerance absorb rounding: a press goes from 1 to 0.75 in five
    // frames, after which the colour is no longer written.
    if (real_color_ > color_ + 0.01f)
        real_color_ -= 0.05f;
    else if (real_color_ < color_ - 0.01f)
        real_color_ += 0.05f;
    else
        return;
    Color* shown = nullptr;
    if (SpriteRenderer* sprite = object().getBehaviour<SpriteRenderer>())
        shown = &sprite->color;
    else if (Image* img = object().getBehaviour<Image>())
        shown = &img->color;
    else if (Text* text = object().getBehaviour<Text>())
        shown = &text->color;
    if (!shown) return;
    // The colour at the first press is the button's own; the grey level scales it.
    if (!m_hasBase) {
        // Read before the first tint is written, so repeated fades do not darken an already
        // darkened colour.
        m_base = *shown;
        m_hasBase = true;
    }
    *shown = Color{m_base.r * real_color_, m_base.g * real_color_, m_base.b * real_color_, m_base.a};
}

} // namespace game
