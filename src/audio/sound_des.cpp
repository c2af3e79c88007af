#include "audio/sound_des.h"

#include "platform/audio/audio_source.h"

namespace game {

void SoundDes::onFirstFrame() {
    // The clip's length at its authored speed; the quarter second covers the cues' pitch changes.
    const AudioSource* source = object().getBehaviour<AudioSource>();
    const double length = source ? source->clipLength() : 0.0;
    invoke("Destroy", length + 0.25, [this] { destroy(&object()); });
}

} // namespace game
