/*
 * Writes short clips with writeWav and reads the raw bytes back, checking the header fields, the
 * scaling of samples and the report when the file cannot be made. The fixture gives each test a
 * temporary directory and removes it afterwards.
 */
#include "platform/audio/wav_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <unistd.h>

namespace sm::test {
namespace {

// Builds the little-endian value byte by byte, so the host's byte order does not matter. The top
// byte is widened to unsigned first, because shifting 128 or more by 24 would not fit an int.
uint32_t u32(const std::vector<unsigned char>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t u16(const std::vector<unsigned char>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
// Reads the same 16 bits as signed: 49152 becomes -16384.
int16_t s16(const std::vector<unsigned char>& b, size_t at) {
    return static_cast<int16_t>(u16(b, at));
}

struct WavFileTest : ::testing::Test {
    // The process id keeps test processes running at the same time out of each other's files.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sm_wav_" + std::to_string(::getpid()));
    WavFileTest() { std::filesystem::create_directories(dir); }
    ~WavFileTest() override { std::filesystem::remove_all(dir); }
};

TEST_F(WavFileTest, WritesA16BitMonoPcmFile) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    AudioClip clip({0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1.5f, -3.0f, nan}, 22050);
    const std::string path = (dir / "clip.wav").string();
    std::string error;
    ASSERT_TRUE(writeWav(clip, path, error)) << error;

    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
    // Eight samples of two bytes follow a 44-byte header, 60 bytes in all. The size at offset 4
    // leaves out the first 8 bytes, giving 52, and the one at offset 40 counts only the 16 bytes
    // of samples.
    ASSERT_EQ(b.size(), 44u + 8 * 2);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(u32(b, 4), b.size() - 8);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32(b, 16), 16u);
    EXPECT_EQ(u16(b, 20), 1) << "PCM";
    EXPECT_EQ(u16(b, 22), 1) << "mono";
    EXPECT_EQ(u32(b, 24), 22050u);
    EXPECT_EQ(u32(b, 28), 22050u * 2) << "bytes per second";
    EXPECT_EQ(u16(b, 32), 2);
    EXPECT_EQ(u16(b, 34), 16);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(u32(b, 40), 16u);

    struct Case {
        int index;
        int16_t value;
        const char* why;
    };
    // Full scale is 32767 on both sides, so -1 gives -32767 and not -32768. Half is 16383.5,
    // rounded away from zero to 16384 or -16384.
    for (const Case& c : {Case{0, 0, "silence"}, Case{1, 16384, "half"}, Case{2, -16384, "minus half"},
                          Case{3, 32767, "full scale"}, Case{4, -32767, "minus full scale"},
                          Case{5, 32767, "over full scale clamps"}, Case{6, -32767, "under clamps"},
                          Case{7, 0, "NaN becomes silence"}}) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(s16(b, 44 + 2 * static_cast<size_t>(c.index)), c.value);
    }
}

TEST_F(WavFileTest, ReportsAFileThatCannotBeWritten) {
    AudioClip clip({0.0f, 0.1f}, 44100);
    // The directory "missing" is never created, so the file cannot be opened. The error has to
    // name the path, and no file may be left behind.
    const std::string path = (dir / "missing" / "clip.wav").string();
    std::string error;
    EXPECT_FALSE(writeWav(clip, path, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
} // namespace sm::test
