/*
 * Plays clips through OpenAL by joining a pool of sources, which grows on demand, to a cache
 * holding one buffer per clip. openOpenAlBackend opens the device and its context and hands both
 * to the backend, whose destructor closes them. Starting a voice uploads the clip if it has no
 * buffer yet, takes a source from the pool and tags it with the caller's id; updating, stopping
 * and querying find the source again by that id. Buffers and voices refer to a clip by its
 * address, so releaseClip has to run before that address goes out of use.
 */
#include "platform/audio/openal_backend.h"

#include "platform/audio/audio_clip.h"
#include "platform/log.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace sm {

namespace {

// Plenty for a handful of loops and the one-shots of a busy frame; OpenAL Soft allows 255.
constexpr size_t kMaxVoices = 64;

// Probing for a device on a machine without one makes the sound libraries underneath print a
// screenful to stderr; the game says what happened in its own one line instead. Verbose runs see
// it all.
class QuietStderr {
public:
    // The redirect replaces descriptor 2 for the whole process, so anything other threads print to
    // stderr meanwhile is lost too. Keep the object's scope short.
    QuietStderr() {
        if (log::isVerbose()) return;
        m_saved = ::dup(STDERR_FILENO);
        const int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Without both descriptors stderr is left as it is: whichever one did open is closed, and
        // -1 tells the destructor there is nothing to restore.
        if (m_saved < 0 || devnull < 0) {
            if (devnull >= 0) ::close(devnull);
            if (m_saved >= 0) ::close(m_saved);
            m_saved = -1;
            return;
        }
        ::dup2(devnull, STDERR_FILENO);
        ::close(devnull);
    }
    ~QuietStderr() {
        if (m_saved < 0) return;
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    // A copy would restore and close the same saved descriptor a second time.
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int m_saved = -1;
};

class OpenAlBackend final : public AudioBackend {
public:
    OpenAlBackend(ALCdevice* device, ALCcontext* context, std::string name)
        : m_device(device), m_context(context), m_name(std::move(name)) {}

    ~OpenAlBackend() override {
        // Deleting sources and buffers acts on the current context, so this one has to be current
        // first. Sources go before the buffers they may still hold, then the context, then the
        // device.
        alcMakeContextCurrent(m_context);
        for (Voice& v : m_voices) {
            alSourceStop(v.source);
            alSourcei(v.source, AL_BUFFER, 0);
            alDeleteSources(1, &v.source);
        }
        for (auto& [clip, buffer] : m_buffers)
            alDeleteBuffers(1, &buffer);
        // A context must not be current when it is destroyed.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
        alcCloseDevice(m_device);
    }

    std::string deviceName() const override { return m_name; }

    bool startVoice(VoiceId id, const AudioClip& clip, const VoiceParams& params, double offset) override {
        const ALuint buffer = bufferFor(clip);
        // Checked before a voice is taken, so an empty or refused clip never costs another sound
        // its source.
        if (!buffer) return false;
        Voice* v = acquire();
        if (!v) {
            if (!m_warnedFull)
                log::warn("audio: all " + std::to_string(kMaxVoices) + " voices busy; a sound was dropped");
            // Nothing sets this back, so the warning appears once in the backend's life, however
            // many sounds are dropped later.
            m_warnedFull = true;
            return false;
        }
        // OpenAL keeps an error until it is read. Reading it here makes the check after the play
        // call speak for this start alone.
        alGetError();
        alSourcei(v->source, AL_BUFFER, static_cast<ALint>(buffer));
        apply(*v, params);
        // The offset wraps round the clip's length: 7.5 into a clip of 2 starts at 1.5. It is set
        // once the buffer is attached, as a position means nothing without one.
        if (offset > 0)
            alSourcef(v->source, AL_SEC_OFFSET, static_cast<ALfloat>(std::fmod(offset, clip.length())));
        alSourcePlay(v->source);
        if (alGetError() != AL_NO_ERROR) {
            detach(*v);
            return false;
        }
        // The id is written only after playing has succeeded. A failed start leaves the voice at
        // id 0, free for the next sound.
        v->id = id;
        v->clip = &clip;
        return true;
    }

    void updateVoice(VoiceId id, const VoiceParams& params) override {
        if (Voice* v = find(id)) apply(*v, params);
    }

    void stopVoice(VoiceId id) override {
        if (Voice* v = find(id)) detach(*v);
    }

    bool isVoicePlaying(VoiceId id) const override {
        // Free voices all carry id 0, so a query for 0 must be turned away or it would match one
        // of them.
        for (const Voice& v : m_voices)
            if (id != 0 && v.id == id) return stateOf(v) == AL_PLAYING;
        return false;
    }

    void setListenerGain(float gain) override { alListenerf(AL_GAIN, std::clamp(gain, 0.0f, 1.0f)); }

    void releaseClip(const AudioClip& clip) override {
        // A clip that was never uploaded has no entry, and no voice can be holding it.
        auto it = m_buffers.find(&clip);
        if (it == m_buffers.end()) return;
        // A buffer still queued on a source cannot be deleted.
        for (Voice& v : m_voices)
            if (v.clip == &clip) detach(v);
        alDeleteBuffers(1, &it->second);
        m_buffers.erase(it);
    }

private:
    struct Voice {
        ALuint source = 0;
        VoiceId id = 0; // 0 while free
        const AudioClip* clip = nullptr;
    };

    static ALint stateOf(const Voice& v) {
        // If the query fails the voice reads as stopped, which lets acquire take it over.
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        return state;
    }

    static void apply(const Voice& v, const VoiceParams& p) {
        alSourcef(v.source, AL_GAIN, std::clamp(p.gain, 0.0f, 1.0f));
        // The floor keeps the pitch above zero, whatever the caller asks for.
        alSourcef(v.source, AL_PITCH, std::max(p.pitch, 0.01f));
        alSourcei(v.source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    }

    // Returns the source to the pool without deleting it. Stopping comes first because OpenAL
    // refuses to change the buffer of a playing source.
    void detach(Voice& v) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        v.id = 0;
        v.clip = nullptr;
    }

    Voice* find(VoiceId id) {
        if (id == 0) return nullptr;
        for (Voice& v : m_voices)
            if (v.id == id) return &v;
        return nullptr;
    }

    // A free voice: an idle one, else one whose sound has ended (its owner's number goes stale),
    // else a new one while under the cap.
    Voice* acquire() {
        for (Voice& v : m_voices)
            if (v.id == 0) return &v;
        for (Voice& v : m_voices)
            if (stateOf(v) != AL_PLAYING) {
                detach(v);
                return &v;
            }
        if (m_voices.size() >= kMaxVoices) return nullptr;
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) return nullptr;
        // Every sound is heard at the listener, the same from anywhere in the level.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0, 0, 0);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0);
        // Growing the vector may move its elements, so a Voice pointer is good only until the next
        // acquire. Callers use theirs at once and don't keep it.
        m_voices.push_back({source, 0, nullptr});
        return &m_voices.back();
    }

    // Returns the clip's buffer, converting and uploading it on first use, or 0 on failure.
    // Failures are not cached, so the next start of that clip tries again.
    ALuint bufferFor(const AudioClip& clip) {
        if (auto it = m_buffers.find(&clip); it != m_buffers.end()) return it->second;
        if (clip.sampleCount() == 0 || clip.sampleRate() <= 0) return 0;
        std::vector<int16_t> pcm(clip.sampleCount());
        for (size_t i = 0; i < pcm.size(); ++i) {
            const float x = clip.samples()[i];
            // NaN and infinities become silence. The rest scales evenly about zero: 1 gives 32767,
            // -1 gives -32767 and 0.5 gives 16384.
            const float c = std::isfinite(x) ? std::clamp(x, -1.0f, 1.0f) : 0.0f;
            pcm[i] = static_cast<int16_t>(std::lround(c * 32767.0f));
        }
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)),
                     clip.sampleRate());
        if (const ALenum err = alGetError(); err != AL_NO_ERROR) {
            log::warn("audio: the device refused a clip (OpenAL error " + std::to_string(err) + ")");
            // If no buffer could be generated this is still 0, and deleting buffer 0 is allowed
            // and does nothing.
            alDeleteBuffers(1, &buffer);
            return 0;
        }
        m_buffers.emplace(&clip, buffer);
        return buffer;
    }

    ALCdevice* m_device;
    ALCcontext* m_context;
    std::string m_name;
    std::vector<Voice> m_voices;
    std::unordered_map<const AudioClip*, ALuint> m_buffers;
    bool m_warnedFull = false;
};

std::string nameOf(ALCdevice* device) {
    const ALCenum which = alcIsExtensionPresent(device, "ALC_ENUMERATE_ALL_EXT") ? ALC_ALL_DEVICES_SPECIFIER
                                                                                 : ALC_DEVICE_SPECIFIER;
    const ALCchar* name = alcGetString(device, which);
    return name ? name : "unnamed device";
}

} // namespace

std::unique_ptr<AudioBackend> openOpenAlBackend(const std::string& deviceName, std::string& why) {
    ALCdevice* device = nullptr;
    {
        // The inner scope ends right after the open call, so stderr is back before anyone reports
        // the outcome.
        QuietStderr quiet;
        device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    }
    if (!device) {
        why = deviceName.empty() ? "no default output device" : "cannot open device '" + deviceName + "'";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        why = "the device refused a context";
        return nullptr;
    }
    return std::make_unique<OpenAlBackend>(device, context, nameOf(device));
}

} // namespace sm
