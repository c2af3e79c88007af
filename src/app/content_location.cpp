/*
 * Lists candidate folders by path arithmetic alone, then returns the first that passes a check on
 * disk, so the list's order decides which copy wins when both exist.
 */
#include "app/content_location.h"

#include <filesystem>
#include <system_error>

namespace app {

namespace fs = std::filesystem;

namespace {
// Relies on Linux's /proc; if the link can't be read, the empty result drops the installed
// candidate.
std::string ownBinary() {
    std::error_code ec;
    const fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

bool holdsContent(const fs::path& dir) {
    std::error_code ec;
    // With `ec` passed, a missing or unreadable folder counts as no instead of throwing.
    return fs::is_regular_file(dir / "build.json", ec);
}
} // namespace

std::vector<std::string> contentCandidates(const std::string& exe) {
    std::vector<std::string> out;
    const std::string bin = exe.empty() ? ownBinary() : exe;
    if (!bin.empty()) {
        // An installed game: PREFIX/games/sketchmobile (or PREFIX/bin) beside PREFIX/share/sketchmobile.
        const fs::path share = fs::path(bin).parent_path().parent_path() / "share" / "sketchmobile";
        // For example, /usr/games/sketchmobile gives /usr/share/sketchmobile.
        out.push_back(share.lexically_normal().string());
    }
    // A build folder: the checkout it was configured from.
    out.emplace_back(SKETCHMOBILE_DEFAULT_CONTENT_DIR);
    return out;
}

std::string findContentDir(std::string& error, const std::string& exe) {
    const std::vector<std::string> tried = contentCandidates(exe);
    for (const std::string& dir : tried)
        if (holdsContent(dir)) return dir;
    // Written only on failure; a hit leaves the caller's `error` as it was.
    error = "no content folder found (looked in";
    for (size_t i = 0; i < tried.size(); ++i) error += (i ? ", " : " ") + tried[i];
    error += "); name one with --content DIR";
    return {};
}

} // namespace app
