#include "app/cli.h"
#include "app/game_main.h"
#include "platform/log.h"

#include <filesystem>
#include <iostream>

namespace {

int run(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    app::Options options;
    std::string error;
    if (!app::parseOptions(args, options, error)) {
        sm::log::error(error);
        return 2;
    }
    switch (options.command) {
    case app::Options::Command::Help: std::cout << app::helpText(); return 0;
    case app::Options::Command::Version: std::cout << "sketchmobile " << SKETCHMOBILE_VERSION << '\n'; return 0;
    case app::Options::Command::ProfileDump:
    case app::Options::Command::ProfileGet:
    case app::Options::Command::ProfileSet: return app::runProfileCommand(options);
    case app::Options::Command::Events: return app::runEvents(options);
    case app::Options::Command::Notifications: return app::runNotifications(options);
    case app::Options::Command::Play: break;
    }
    return app::runGame(options);
}

} // namespace

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
    // In a web page the frame loop gives way to the browser between frames, and it cannot do that
    // from inside a try block.
    return run(argc, argv);
#endif
    // A file-system fault nothing on the way handled (a name too long, a folder where a file should
    // be) still ends as one line naming the file.
    try {
        return run(argc, argv);
    } catch (const std::filesystem::filesystem_error& e) {
        const std::string file = e.path1().empty() ? std::string("a file") : e.path1().string();
        sm::log::error(file + ": " + e.code().message());
        return 2;
    }
}
