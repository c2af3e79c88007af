// Opening a profile whose file (and launch copy) hold arbitrary bytes: the store must open it,
// recover it or refuse it with an error, and never crash.
#include "platform/prefs/prefs_store.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path dir =
        fs::temp_directory_path() / ("sketchmobile_fuzz_profile_" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    const std::string path = (dir / "profile.db").string();
    // The first byte says whether the rest is split into the profile and a launch copy.
    if (size > 0 && (data[0] & 1) != 0) {
        const std::size_t half = (size - 1) / 2;
        writeFile(path, data + 1, half);
        writeFile(path + ".backup", data + 1 + half, size - 1 - half);
    } else {
        writeFile(path, size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0);
    }
    sm::PrefsStore store;
    const sm::PrefsStore::OpenResult opened = store.open(path);
    if (opened.ok) {
        for (const auto& entry : store.all())
            store.getString(entry.key);
        store.setInt("level", 2);
        store.getInt("level");
    }
    return 0;
}
