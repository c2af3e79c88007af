/*
 * Hands a program start to posix_spawnp with default spawn attributes, or, in an Emscripten build,
 * starts nothing and returns ENOENT.
 */
#include "platform/process.h"

#include <cerrno>

namespace sm {

int spawnProgram(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions, char* const argv[],
                 char* const envp[]) {
#ifdef __EMSCRIPTEN__
    (void)pid;
    (void)file;
    (void)actions;
    (void)argv;
    (void)envp;
    return ENOENT;
#else
    return posix_spawnp(pid, file, actions, nullptr, argv, envp);
#endif
}

} // namespace sm
