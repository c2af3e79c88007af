/*
 * Builds a complete WAV file in memory, a 44-byte header and then the samples, and writes it out
 * in one go. The put helpers append the low byte first, so the result does not depend on the
 * machine's byte order. A missing rate or excessive length is caught before the file is opened,
 * which leaves any existing file at that path untouched.
 */
#include "platform/audio/wav_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace sm {

namespace {

void put16(std::vector<char>& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}
void put32(std::vector<char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void putTag(std::vector<char>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

} // namespace

bool writeWav(const AudioClip& clip, const std::string& path, std::string& error) {
    if (clip.sampleRate() <= 0) {
        error = "the clip has no sample rate";
        return false;
    }
    // RIFF sizes are 32-bit; a mono 16-bit clip that large would be hours long.
    const uint64_t dataBytes = static_cast<uint64_t>(clip.sampleCount()) * 2;
    // The RIFF size field counts the 36 header bytes after it plus the data, and that sum has to
    // fit in 32 bits.
    if (dataBytes > 0xFFFFFFFFull - 36) {
        error = "the clip is too long for a WAV file";
        return false;
    }
    std::vector<char> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    put32(out, static_cast<uint32_t>(36 + dataBytes));
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, static_cast<uint32_t>(clip.sampleRate()));
    // Bytes per second, two for each mono sample: a rate of 44100 gives 88200.
    put32(out, static_cast<uint32_t>(clip.sampleRate()) * 2);
    put16(out, 2);
    put16(out, 16);
    putTag(out, "data");
    put32(out, static_cast<uint32_t>(dataBytes));
    for (float x : clip.samples()) {
        const float c = std::isfinite(x) ? std::clamp(x, -1.0f, 1.0f) : 0.0f;
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
    }

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        error = "cannot open '" + path + "' for writing: " + std::strerror(errno);
        return false;
    }
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    // Closing flushes what is still buffered, so a full disk shows up in the check below.
    file.close();
    if (!file) {
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

} // namespace sm
