/*
 * Publishes the music object, keeps it across scene loads and drives its audio source; the playing
 * flag follows the last request, even with no source attached.
 */
#include "boot/music_player.h"

#include "platform/audio/audio_source.h"

namespace game {

void MusicPlayer::onCreate() { me = this; }

void MusicPlayer::onFirstFrame() { engine().dontDestroyOnLoad(object()); }

void MusicPlayer::Play() {
    if (AudioSource* source = object().getBehaviour<AudioSource>()) {
        if (!source->isPlaying()) source->play();
    }
    m_playing = true;
}

void MusicPlayer::Stop() {
    if (AudioSource* source = object().getBehaviour<AudioSource>()) source->stop();
    m_playing = false;
}

} // namespace game
