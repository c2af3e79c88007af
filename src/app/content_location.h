// Where the game finds its content when --content does not say: beside an installed binary first
// (PREFIX/games/sketchmobile, or PREFIX/bin/sketchmobile, reads PREFIX/share/sketchmobile), then
// the source tree a build folder was configured from.
#pragma once

#include <string>
#include <vector>

namespace app {

// The folders tried, in order, for a binary at `exe` (empty: this process's own binary).
std::vector<std::string> contentCandidates(const std::string& exe = {});

// The first candidate that holds content (a build.json); empty with `error` naming every folder
// tried when none does.
std::string findContentDir(std::string& error, const std::string& exe = {});

} // namespace app
