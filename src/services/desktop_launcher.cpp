/*
 * Hands out the SDK key once, then starts programs as child processes whose pids are kept until
 * they are collected. Each launch first drops the children that have exited, then builds the
 * argument and environment arrays, spawns, and records the pid only on success. Waiting and
 * reaping both work on that one pid list.
 */
#include "services/desktop_launcher.h"

#include "platform/process.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace sm::services {

std::string takeAdSdkKey() {
    const char* value = std::getenv(kAdSdkKeyVariable);
    // Copied before unsetenv, which may invalidate the pointer getenv returned.
    std::string key = value != nullptr ? value : "";
    ::unsetenv(kAdSdkKeyVariable);
    return key;
}

namespace {

// The environment a child starts with: the game's own, less the secrets.
std::vector<char*> childEnvironment() {
    const std::size_t nameLength = std::strlen(kAdSdkKeyVariable);
    std::vector<char*> env;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        // The '=' test matches the whole name, so a variable whose name merely starts with this
        // one is kept.
        if (std::strncmp(*e, kAdSdkKeyVariable, nameLength) == 0 && (*e)[nameLength] == '=') continue;
        // Borrowed pointers: the environment must not change until the spawn has returned.
        env.push_back(*e);
    }
    env.push_back(nullptr);
    return env;
}

} // namespace

SpawnLauncher::~SpawnLauncher() {
    // Does not block; children still running are left to run on.
    reapFinished();
}

LaunchResult SpawnLauncher::launch(const std::vector<std::string>& argv) {
    reapFinished();
    if (argv.empty() || argv.front().empty()) return LaunchResult::failed;

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    // The tool must not read the game's terminal; its output and errors still show beside ours.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

    pid_t pid = 0;
    std::vector<char*> env = childEnvironment();
    const int rc = spawnProgram(&pid, args.front(), &actions, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc == ENOENT) return LaunchResult::toolMissing;
    if (rc != 0) return LaunchResult::failed;
    m_children.push_back(pid);
    return LaunchResult::started;
}

void SpawnLauncher::waitForAll() {
    for (pid_t pid : m_children) {
        int status = 0;
        // A signal can interrupt the wait, so only EINTR repeats it; another error moves on to the
        // next pid.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    m_children.clear();
}

void SpawnLauncher::reapFinished() {
    std::erase_if(m_children, [](pid_t pid) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        // waitpid gives 0 for a child still running, which stays listed; ECHILD means there is
        // nothing left to collect.
        return done == pid || (done < 0 && errno == ECHILD);
    });
}

} // namespace sm::services
