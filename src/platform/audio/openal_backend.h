// The OpenAL Soft backend (private to the audio layer).
#pragma once

#include "platform/audio/audio_backend.h"

#include <memory>
#include <string>

namespace sm {

// Opens `device` ("" for the default) and makes its context current; nullptr with `why` set when
// there is no device to play on.
std::unique_ptr<AudioBackend> openOpenAlBackend(const std::string& device, std::string& why);

} // namespace sm
