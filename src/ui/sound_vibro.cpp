/*
 * Drives a two-state switch whose current state is read from the sprite it shows. The first frame
 * sets that sprite from the preferences; a tap only gives feedback and schedules Back, which does
 * the flip, saves it and starts or stops the music.
 */
#include "ui/sound_vibro.h"

#include "audio/sound_manager.h"
#include "audio/vibro_manager.h"
#include "boot/music_player.h"
#include "platform/render/image.h"

namespace game {

// The starting look comes from the saved preference, and i_am_sound chooses which one.
void sound_vibro::onFirstFrame() {
    if (Image* img = object().getBehaviour<Image>()) {
        const bool lit = i_am_sound ? prefs().getInt("sound") != 0 : prefs().getInt("vibro") != 0;
        img->sprite = lit ? on : off;
    }
    GetCanvasPosition();
    if (InputManager::me) InputManager::me->AddSoundVibroItem(this);
}

void sound_vibro::OnMouseDownCustom() {
    const Image* img = object().getBehaviour<Image>();
    // A switch of the closed menu is not there to tap.
    if (!img || !img->enabled()) return;
    VibroManager::Slight();
    SoundManager::Click();
    transform().setLocalScale(Vec3(0.9f, 0.9f, 1));
    invoke("Back", 0.1, &sound_vibro::Back);
}

// Chooses the preference by the object's tag, not by i_am_sound, so the two must agree on each
// switch. With another tag only the scale is restored.
void sound_vibro::Back() {
    transform().setLocalScale(Vec3(1));
    Image* img = object().getBehaviour<Image>();
    if (!img) return;
    const bool wasOff = img->sprite == off;
    const std::string& tag = object().tag();
    if (tag == "free_tag_1") {
        img->sprite = wasOff ? on : off;
        prefs().setInt("sound", wasOff ? 1 : 0);
        if (MusicPlayer::me) {
            if (wasOff) MusicPlayer::me->Play();
            else MusicPlayer::me->Stop();
        }
    } else if (tag == "free_tag_2") {
        img->sprite = wasOff ? on : off;
        prefs().setInt("vibro", wasOff ? 1 : 0);
    }
}

} // namespace game
