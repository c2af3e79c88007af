// The event log beside the profile: appended to by every launch, kept to a bounded size.
#include "platform/event_log.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace sm {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct EventLogTest : ::testing::Test {
    fs::path path = fs::path(::testing::TempDir()) / ("events_" + std::to_string(::getpid()));
    ~EventLogTest() override {
        EventLog::instance().close();
        fs::remove(path);
    }
    // A log of `lines` numbered lines of about 100 bytes.
    void fill(int lines) {
        std::ofstream out(path);
        for (int i = 0; i < lines; ++i) out << "1.000\tads\tline " << i << ' ' << std::string(80, '.') << '\n';
    }
};

// Past its bound the oldest lines go: the file keeps its newest whole lines, the launch line and
// what this launch logs after them, and goes on growing from there.
TEST_F(EventLogTest, TheOldestLinesGoOnceTheLogPassesItsBound) {
    const int lines = static_cast<int>(EventLog::kMaxBytes / 100) + 5000;
    fill(lines);
    std::string error;
    ASSERT_TRUE(EventLog::instance().open(path.string(), error)) << error;
    EventLog::instance().record("ads", "after the trim");
    const std::string text = slurp(path);
    EXPECT_LE(text.size(), EventLog::kMaxBytes);
    EXPECT_GE(text.size(), EventLog::kKeptBytes / 2);
    EXPECT_EQ(text.rfind("1.000\tads\tline ", 0), 0u) << "starts on a whole line: " << text.substr(0, 40);
    EXPECT_EQ(text.find("\tline 0 "), std::string::npos) << "the oldest line went";
    EXPECT_NE(text.find("\tline " + std::to_string(lines - 1) + " "), std::string::npos) << "the newest stayed";
    EXPECT_NE(text.find("\tlaunch\tgame started\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 16), "\tafter the trim\n");

    // A long run trims as it goes.
    for (int i = 0; i < 60000; ++i) EventLog::instance().record("analytics", std::string(90, 'x'));
    EXPECT_LE(fs::file_size(path), EventLog::kMaxBytes + EventLog::kCheckEveryBytes + 200);
}

// Two games on one profile: the one that did not trim goes on writing into the trimmed log, so its
// later lines are not lost in the file that lost its name.
TEST_F(EventLogTest, AGameGoesOnInTheLogAnotherGameTrimmed) {
    fill(100);
    EventLog other;
    std::string error;
    ASSERT_TRUE(other.open(path.string(), error)) << error;
    fill(static_cast<int>(EventLog::kMaxBytes / 100) + 5000);
    ASSERT_TRUE(EventLog::instance().open(path.string(), error)) << error; // trims
    for (int i = 0; i * 100 < static_cast<int>(EventLog::kCheckEveryBytes) + 200; ++i)
        other.record("other", "line " + std::to_string(i) + std::string(80, '-'));
    other.record("other", "the last word");
    other.close();
    EXPECT_NE(slurp(path).find("\tother\tthe last word\n"), std::string::npos);
}

// A log under its bound is left as it is.
TEST_F(EventLogTest, ALogUnderItsBoundKeepsEveryLine) {
    fill(100);
    const std::string before = slurp(path);
    std::string error;
    ASSERT_TRUE(EventLog::instance().open(path.string(), error)) << error;
    EXPECT_EQ(slurp(path).rfind(before, 0), 0u);
}

} // namespace
} // namespace sm
