// MusicPlayer: the music object, one audio source playing the background music. Survives every
// scene change; the level loader starts the music and the sound setting switches it.
#pragma once

#include "boot/game.h"

namespace game {

class MusicPlayer final : public Behaviour {
public:
    static inline Ref<MusicPlayer> me;

    void onCreate() override;
    void onFirstFrame() override;

    // Starts or stops the music source on this object.
    void Play();
    void Stop();
    bool isPlaying() const { return m_playing; }

private:
    bool m_playing = false;
};

} // namespace game
