// A lesson lost at the first try teaches the same way on the retry: the real binary loses level 4
// after the firework hint, restarts from the lose panel, and the hint stops the car again.
#include "support/run_binary.h"

#include <string>
#include <gtest/gtest.h>

namespace {

int count(const std::string& text, const std::string& needle) {
    int n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

TEST(LessonRetry, TheHintStopsTheCarAgainAfterALoss) {
    const Scratch scratch("lesson_retry");
    const std::string bin = SKETCHMOBILE_BINARY;
    int status = 0;
    capture(bin + " profile set level int 4 --profile " + scratch.profile(), status);
    ASSERT_EQ(status, 0);
    const std::string run = capture(bin + " --headless --seed 2 --frames 1500 --verbose --script " +
                                        std::string(TEST_HINTS_DIR) + "/level_4_retry.script --profile " +
                                        scratch.profile(),
                                    status);
    ASSERT_EQ(status, 0) << run;
    ASSERT_EQ(count(run, "lose panel after failure 1"), 1) << "the first try is lost:\n" << run;
    ASSERT_EQ(count(run, "restart rebuilt the vehicle"), 1) << run;
    EXPECT_EQ(count(run, "hint shown at"), 2) << "the retry is taught too:\n" << run;
    const std::string key = capture(bin + " profile get hard_hint_on_4 --profile " + scratch.profile(), status);
    EXPECT_NE(status, 0) << "the hint is not marked seen before the level is won: " << key;
}

} // namespace
