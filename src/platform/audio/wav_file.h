// Writing clips as WAV files so a person can listen to them.
#pragma once

#include "platform/audio/audio_clip.h"

#include <string>

namespace sm {

// Writes `clip` to `path` as a 16-bit mono PCM WAV file (samples clamped to [-1, 1]). False with
// `error` set when the file cannot be written.
bool writeWav(const AudioClip& clip, const std::string& path, std::string& error);

} // namespace sm
