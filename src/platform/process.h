// Starting another program. A web page starts none: there the call reports the program as
// missing, as for a desktop without it.
#pragma once

#include <spawn.h>

namespace sm {

// posix_spawnp: starts `file` (looked up on PATH) with `argv` and `envp`; 0 or an errno value.
int spawnProgram(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions, char* const argv[],
                 char* const envp[]);

} // namespace sm
