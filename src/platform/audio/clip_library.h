// The game's own clips, synthesised in code the first time each is asked for (deterministic: the
// same samples on every run). Assets::get<AudioClip>(name) reaches them once registerAudioTypes()
// has run; content names them in AudioSource.clip.
#pragma once

#include "platform/audio/audio_clip.h"

#include <memory>
#include <string>
#include <vector>

namespace sm {

enum class ClipKind {
    OneShot, // starts and ends in silence
    Loop,    // loops without a seam (drawing, engine, propeller)
    Music,   // the background tune, also a seamless loop
};

struct ClipInfo {
    const char* name;
    ClipKind kind;
    const char* description;
};

// Every clip the library makes, in a fixed order.
const std::vector<ClipInfo>& clipCatalogue();
// Makes the named clip anew (not cached; Assets caches), or nullptr for an unknown name.
std::shared_ptr<AudioClip> synthesizeClip(const std::string& name);

// Sample rate of every synthesised clip, Hz.
inline constexpr int kClipSampleRate = 44100;

} // namespace sm
