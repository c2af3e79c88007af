#include "app/output_guard.h"

#include <filesystem>
#include <optional>

#include <sys/stat.h>

namespace app {

namespace fs = std::filesystem;

namespace {

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    std::string name; // empty: the file itself; else the name in the folder identified
    bool operator==(const Identity&) const = default;
};

// The file a path stands for: its own device and inode when it exists (links followed), else its
// folder's with its name. Nothing when neither can be told.
std::optional<Identity> identify(fs::path path) {
    for (int links = 0; links < 40; ++links) {
        struct stat st{};
        if (::stat(path.c_str(), &st) == 0) return Identity{st.st_dev, st.st_ino, {}};
        if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            // A dangling link: writing through it creates the file it names.
            std::error_code ec;
            const fs::path target = fs::read_symlink(path, ec);
            if (ec) return std::nullopt;
            path = target.is_absolute() ? target : path.parent_path() / target;
            continue;
        }
        const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
        if (::stat(folder.c_str(), &st) != 0 || path.filename().empty()) return std::nullopt;
        return Identity{st.st_dev, st.st_ino, path.filename().string()};
    }
    return std::nullopt;
}

} // namespace

std::vector<std::string> profileFiles(const std::string& profile) {
    std::vector<std::string> files{profile};
    for (const char* suffix : {"-wal", "-shm", "-journal", ".backup", ".backup-tmp", ".restore-tmp", ".lock", ".events",
                               ".notifications.json"})
        files.push_back(profile + suffix);
    return files;
}

std::string protectedFileAt(const std::string& path, const std::vector<std::string>& protectedFiles) {
    const std::optional<Identity> output = identify(path);
    if (!output) return {};
    for (const std::string& file : protectedFiles)
        if (identify(file) == output) return file;
    return {};
}

} // namespace app
