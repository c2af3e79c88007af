/*
 * Starts a real command line tool through the launcher and judges from the files it leaves behind
 * whether the arguments arrived unchanged, then checks how a launch that cannot start is reported.
 */
#include "service_test.h"

#include <unistd.h>

namespace sm::services::testing {
namespace {

class DesktopLauncherTest : public ServiceTest {};

TEST_F(DesktopLauncherTest, ArgumentsReachTheProgramUninterpreted) {
    // Run inside the scratch folder, so that what a shell would make of the arguments lands there too.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir());
    SpawnLauncher launcher;
    const LaunchResult result =
        launcher.launch({"touch", "one two", "x;touch injected", "$(touch substituted)"});
    // The tool runs as a separate process, so its files can be relied on only after it has
    // finished.
    launcher.waitForAll();
    // The working directory belongs to the whole process. It is put back before the first ASSERT,
    // which could leave the test early.
    std::filesystem::current_path(previous);

    ASSERT_EQ(result, LaunchResult::started);
    EXPECT_TRUE(std::filesystem::exists(dir() / "one two")) << "a blank does not split an argument";
    EXPECT_TRUE(std::filesystem::exists(dir() / "x;touch injected"));
    EXPECT_TRUE(std::filesystem::exists(dir() / "$(touch substituted)"));
    EXPECT_FALSE(std::filesystem::exists(dir() / "injected")) << "no shell ran the text";
    EXPECT_FALSE(std::filesystem::exists(dir() / "substituted")) << "no shell ran the text";
}

TEST_F(DesktopLauncherTest, AMissingToolIsReportedAsMissing) {
    SpawnLauncher launcher;
    EXPECT_EQ(launcher.launch({"sketchmobile-no-such-tool"}), LaunchResult::toolMissing);
    // An empty list names no program that could be missing, so it counts as a plain failure.
    EXPECT_EQ(launcher.launch({}), LaunchResult::failed);
}

} // namespace
} // namespace sm::services::testing
