/*
 * Starts real programs through the launcher and judges it by what they leave in the scratch
 * folder. Arguments have to arrive unchanged, a missing tool has to be told apart from other
 * failures, and the ad key must stay out of a child's environment. Launches run in the background,
 * so the tests call waitForAll before they look at the results.
 */
#include "service_test.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace sm::services::testing {
namespace {

class DesktopLauncherTest : public ServiceTest {};

TEST_F(DesktopLauncherTest, ArgumentsReachTheProgramUninterpreted) {
    // Run inside the scratch folder, so that what a shell would make of the arguments lands there too.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir());
    SpawnLauncher launcher;
    // touch makes one file per argument, so the file names show how the arguments arrived. A shell
    // would split the second one and create "injected".
    const LaunchResult result =
        launcher.launch({"touch", "one two", "x;touch injected", "$(touch substituted)"});
    launcher.waitForAll();
    // Restored before the first ASSERT, which would leave the test early and keep the process in a
    // folder that TearDown removes.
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
    // An empty list names no program, so it is a failure and not a missing tool.
    EXPECT_EQ(launcher.launch({}), LaunchResult::failed);
}

// The key is read once and leaves the environment; a key put back later still reaches no child, while
// the rest of the environment does.
TEST_F(DesktopLauncherTest, TheSdkKeyIsTakenOnceAndNoChildGetsIt) {
    ::setenv(kAdSdkKeyVariable, "sdk-key-0123", 1);
    EXPECT_EQ(takeAdSdkKey(), "sdk-key-0123");
    EXPECT_EQ(std::getenv(kAdSdkKeyVariable), nullptr);
    EXPECT_EQ(takeAdSdkKey(), "") << "a second read finds nothing";

    ::setenv(kAdSdkKeyVariable, "sdk-key-0123", 1);
    ::setenv("SKETCHMOBILE_AD_SDK_KEY_NOTE", "kept", 1);
    const std::string seen = (dir() / "env.txt").string();
    SpawnLauncher launcher;
    // The path follows the script as an argument and becomes $0, so it needs no quoting inside the
    // script text.
    ASSERT_EQ(launcher.launch({"sh", "-c", "env > \"$0\"", seen}), LaunchResult::started);
    launcher.waitForAll();
    ::unsetenv(kAdSdkKeyVariable);
    ::unsetenv("SKETCHMOBILE_AD_SDK_KEY_NOTE");

    std::ifstream in(seen);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string env((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(env.find("sdk-key-0123"), std::string::npos) << env;
    EXPECT_NE(env.find("SKETCHMOBILE_AD_SDK_KEY_NOTE=kept"), std::string::npos) << "other variables pass";
    EXPECT_NE(env.find("PATH="), std::string::npos);
}

} // namespace
} // namespace sm::services::testing
