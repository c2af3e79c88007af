// The content loader on an arbitrary scene file and template file, with the game's own templates
// beside them: the input is the scene, then a line "#template", then the template "fuzz".
#include "app/game_main.h"
#include "platform/content.h"
#include "platform/engine.h"
#include "platform/log.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path makeFolder() {
    const fs::path dir =
        fs::temp_directory_path() / ("sketchmobile_fuzz_content_" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "templates");
    const fs::path real = fs::path(SKETCHMOBILE_DEFAULT_CONTENT_DIR) / "templates";
    for (const auto& entry : fs::directory_iterator(real))
        fs::create_symlink(entry.path(), dir / "templates" / entry.path().filename());
    std::ofstream(dir / "build.json") << R"({"scenes": ["fuzz"]})";
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path dir = makeFolder();
    static const bool once = [] {
        sm::log::setQuiet(true);
        app::registerTypes();
        return true;
    }();
    (void)once;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string separator = "\n#template\n";
    const std::size_t split = input.find(separator);
    std::ofstream(dir / "scenes" / "fuzz.json", std::ios::binary | std::ios::trunc) << input.substr(0, split);
    if (split != std::string::npos) {
        std::ofstream(dir / "templates" / "fuzz.json", std::ios::binary | std::ios::trunc)
            << input.substr(split + separator.size());
    } else {
        std::error_code ec;
        fs::remove(dir / "templates" / "fuzz.json", ec);
    }
    sm::Engine engine;
    std::string error;
    if (sm::Content::open(dir.string(), error)) {
        // A scene that loads is also built the way a scene load builds it.
        std::vector<sm::SceneObject*> roots;
        sm::Content::buildScene(0, roots, error);
    }
    sm::Content::reset();
    return 0;
}
