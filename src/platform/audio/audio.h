// The sound device and the audio layer's start-up. The app calls installAudio() once at launch;
// without a device (a server, CI) or with `headless` the game runs silently after one log line,
// and every AudioSource keeps its state on the game clock exactly as it would with sound.
#pragma once

#include "platform/audio/audio_backend.h"

#include <memory>
#include <string>

namespace sm {

struct AudioOptions {
    bool headless = false; // never open a device
    std::string device;    // device name to open; "" for the system default
};

class Audio {
public:
    // Opens the sound device (closing any open one). True when a device plays; false when the
    // game runs silently (one log line says why). Never fails the game. Main thread.
    static bool open(const AudioOptions& options = {});
    // Closes the device; sources go on silently.
    static void close();
    // Whether a device is open and heard.
    static bool hasDevice();
    // The open device's name, or "".
    static std::string deviceName();

    // The master mute: silences every sound and the music while set, without touching the state
    // of any source. Off at launch.
    static void setMuted(bool muted);
    static bool isMuted();
    // Master volume in [0, 1] (clamped; NaN ignored); 1 at launch.
    static void setMasterVolume(float volume);
    static float masterVolume();

    // The backend in use: the device's, or the silent one.
    static AudioBackend& backend();
    // Replaces the backend (tests; nullptr puts the silent one back). Sources that are playing
    // carry on in the new backend from where they are.
    static void setBackend(std::unique_ptr<AudioBackend> backend);
    // A new voice number, never used before in this process.
    static VoiceId nextVoiceId();
};

// Registers the "AudioSource" behaviour type and the loader that makes clips by name.
// Safe to call more than once.
void registerAudioTypes();
// registerAudioTypes() and Audio::open(options); the app's one call. True when a device plays.
bool installAudio(const AudioOptions& options = {});

} // namespace sm
