#include "boot/music_player.h"

namespace game {

void MusicPlayer::onCreate() { me = this; }

void MusicPlayer::onFirstFrame() { engine().dontDestroyOnLoad(object()); }

void MusicPlayer::Play() {
    m_playing = true;
    log::debug("music started");
}

void MusicPlayer::Stop() {
    m_playing = false;
    log::debug("music stopped");
}

} // namespace game
