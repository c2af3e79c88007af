// The command line: options, subcommands and their checks. Parsing never exits; the caller prints
// the one error line and exits with status 2.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    enum class Command { Play, Help, Version, ProfileDump, ProfileGet, ProfileSet, Events, Notifications };
    Command command = Command::Play;
    bool headless = false;
    std::optional<uint64_t> frames;
    std::optional<double> quitAfterWin; // --quit-after-win SECONDS: headless runs end this long after a win
    std::optional<double> stallCheck;   // --stall-check SECONDS: headless runs end with status 3 when stuck that long
    std::string profile;       // empty: the default location
    uint64_t seed = 0;
    bool seedGiven = false;
    std::optional<int64_t> clock; // Unix seconds the wall clock starts from

    bool offline = false;
    bool duel = false; // start in the duel that the profile's "levelPVP" picks
    std::string remoteConfig;
    std::string script;
    std::string record;        // --record FILE: write the session's input there
    std::string screenshot;
    std::string shotsDir;      // --shots DIR: where the script's shots go; empty: the current folder
    std::string contentDir;
    bool verbose = false;
    std::string ads = "fill"; // the local ad network: fill, no-fill or close-early
    // --size WxH: the window's first size (points) and the headless surface (pixels); 0 = default
    int width = 0, height = 0;
    // --msaa N: multisampling; -1 = automatic (4x on a GPU driver, none on a software rasteriser)
    int msaa = -1;
    bool stats = false; // --stats: frame-time figures at exit
    bool fixedStep = false; // --fixed-step: windowed frames move the clock on 1/60 s each
    std::string editRoad; // --edit-road: the road track file to write
    // profile get / set
    std::string key, kind, value;
};

// Parses argv (without the program name). False with `error` set on a bad command line.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
// The --help text.
std::string helpText();

} // namespace app
