// Starts the desktop's own tools (the URL handler, the notifier). Programs are started directly with
// an argument vector, never through a shell, so no text passed to them can change what runs.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace sm::services {

// The environment variable that hands the game the ad-mediation SDK key.
inline constexpr const char* kAdSdkKeyVariable = "SKETCHMOBILE_AD_SDK_KEY";

// The SDK key from the environment (empty when unset), removed from it as it is read, so nothing the
// game starts or loads later finds it there. Call once, before any other thread runs.
std::string takeAdSdkKey();

enum class LaunchResult {
    started,     // the program is running
    toolMissing, // no such program on PATH
    failed,      // it exists but could not be started
};

class DesktopLauncher {
public:
    virtual ~DesktopLauncher() = default;
    // Starts argv[0] (looked up on PATH) with the rest as its arguments and does not wait for it.
    virtual LaunchResult launch(const std::vector<std::string>& argv) = 0;
};

// The real launcher, on posix_spawn. Children get the game's environment without the SDK key, should
// anything have put it back. Finished children are reaped on later launches and on destruction, so
// none stays a zombie for long.
class SpawnLauncher final : public DesktopLauncher {
public:
    SpawnLauncher() = default;
    SpawnLauncher(const SpawnLauncher&) = delete;
    SpawnLauncher& operator=(const SpawnLauncher&) = delete;
    ~SpawnLauncher() override;

    LaunchResult launch(const std::vector<std::string>& argv) override;
    // Blocks until every program started so far has exited (tests, shutdown).
    void waitForAll();

private:
    void reapFinished();
    std::vector<pid_t> m_children;
};

} // namespace sm::services
