// The background tune (private to the audio layer).
#pragma once

#include "platform/audio/synth.h"

namespace sm {

// Length of the tune in seconds: sixteen bars at 140 beats a minute.
double musicLength();
// The tune's samples at synth::kRate, made to loop without a seam.
synth::Samples synthesizeMusic();

} // namespace sm
