// The files a run writes (a recording, a screenshot, the script's shots) must never be the profile
// or one of the files the profile store keeps beside it: writing one would destroy what was played.
// They are compared by identity (device and inode), so another name for the same file, a link
// or a folder reached two ways, is caught as well.
#pragma once

#include <string>
#include <vector>

namespace app {

// The profile's own file and the files kept beside it ("-wal", "-shm", ".backup", ".lock",
// ".events", ".notifications.json" and the store's temporary names).
std::vector<std::string> profileFiles(const std::string& profile);

// Which of `protectedFiles` the output at `path` would write, or empty when none. An output that
// does not exist yet is compared by its folder's identity and its name; a dangling link by where it
// points.
std::string protectedFileAt(const std::string& path, const std::vector<std::string>& protectedFiles);

} // namespace app
