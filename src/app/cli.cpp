/*
 * Turns the command line into an Options record or a single error message, and supplies the help
 * text. parseOptions walks the arguments once: an option sets its field at once, numbers going
 * through small parsers that must consume the whole token, and what is not an option is kept as a
 * word. Checks that depend on several arguments wait until the loop is over, and the words are
 * then read as a subcommand. A failed parse can leave the record partly filled, so it is usable
 * only after a true result. Paths are copied without being opened.
 */
#include "app/cli.h"

#include "platform/numbers.h"

#include <charconv>
#include <cstdint>
#include <set>

namespace app {

namespace {
// The limit for either side in pixels, inclusive.
constexpr uint64_t kMaxSide = 8192;
// This is 33,554,432 pixels, half of a full 8192 square, so 8192x4096 and 4096x8192 pass while
// 8192x8192 does not.
constexpr uint64_t kMaxPixels = 8192ull * 4096;

// Reads a whole token as an unsigned decimal number: "12" passes, while "12x", "+5", "-5" and an
// empty string do not. The output may have been written even when the result is false ("12x"
// leaves 12 in it), so it counts only after true.
bool parseU64(const std::string& s, uint64_t& out) {
    if (s.empty() || s[0] == '-' || s[0] == '+') return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars stops without an error at the first character that is not a digit, so the end
    // pointer has to be compared as well. A number too large for 64 bits comes back as an error
    // code.
    return ec == std::errc() && p == s.data() + s.size();
}
// A whole token as seconds from `lo` to `hi`.
bool parseSeconds(const std::string& s, double lo, double hi, double& out) {
    auto [p, ec] = sm::parseFloatingPoint(s.data(), s.data() + s.size(), out);
    // Both limits are inclusive. Stated as comparisons that must hold, they also turn away NaN,
    // which fails each of them.
    return ec == std::errc() && p == s.data() + s.size() && out >= lo && out <= hi;
}
// "WxH" with both sides whole numbers from 1 to kMaxSide and at most kMaxPixels in all: a frame
// that size, its depth buffer, the copy read back and the PNG rows stay under a gigabyte (about
// 730 MB resident at 4096x8192 on a software rasteriser).
bool parseSize(const std::string& s, int& w, int& h) {
    // The first x splits the token: "720x1280" gives "720" and "1280". A second x stays in the
    // height part and a missing side is an empty string; parseU64 refuses both.
    const size_t x = s.find('x');
    if (x == std::string::npos) return false;
    uint64_t a = 0, b = 0;
    if (!parseU64(s.substr(0, x), a) || !parseU64(s.substr(x + 1), b)) return false;
    // The sides are tested before the area, so the product is at most 8192 * 8192 = 67,108,864
    // when it is computed and cannot wrap around in 64 bits.
    if (a < 1 || b < 1 || a > kMaxSide || b > kMaxSide || a * b > kMaxPixels) return false;
    // Reached only after every check, so a refused size leaves the caller's width and height as
    // they were.
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}
} // namespace

// The raw string keeps its line breaks and columns exactly as typed, and starts right after the
// parenthesis so that no blank line comes first. The ranges it quotes, such as 0.5 to 3600
// seconds, are plain text: they do not follow the checks in parseOptions and have to be changed
// together with them.
std::string helpText() {
    return R"(Usage: sketchmobile [options]
       sketchmobile profile dump [--profile PATH]
       sketchmobile profile get KEY [--profile PATH]
       sketchmobile profile set KEY int|float|string VALUE [--profile PATH]
       sketchmobile events [--profile PATH]
       sketchmobile notifications [--profile PATH]

Draw a vehicle with one finger (the mouse), drag wheels and a driver onto it, press start and drive
it to the finish.

Options:
  --headless            run without a window or sound, on a simulated clock of 1/60 s per frame
  --frames N            stop after N frames (headless default: the input script's end plus 2 s,
                        or 600 frames without a script)
  --quit-after-win SECONDS
                        headless: end the run SECONDS after the car reaches the
                        finish (0 to 3600; the win panel, which saves the level, opens about
                        0.6 s after the finish), or at --frames if that comes first
  --stall-check SECONDS
                        headless: end the run with exit status 3 and one line naming the scene,
                        the open panels and the last input once, for SECONDS (0.5 to 3600),
                        no press anywhere would reach an enabled button, the drawing area or
                        an in-play control, no scene is loading, no full-window ad is up and
                        nothing moves
  --profile PATH        the profile to play with (default: $XDG_DATA_HOME/sketchmobile/profile.db,
                        else ~/.local/share/sketchmobile/profile.db); its event log is PATH.events,
                        beside the file that symbolic links in PATH lead to
  --seed N              seed of the game's random choices (default: from the clock)
  --clock UNIX-SECONDS  the wall clock starts at this Unix time and runs on with the game's clock
                        (default: the system clock)
  --offline             the network reads as not reachable
  --duel                start in the duel that the profile's "levelPVP" picks, not the level
  --remote-config FILE  JSON object of the values the remote configuration delivers
  --script FILE         drive the input from a text file, one event a line:
                          <seconds> down <x> <y> | <seconds> move <x> <y> | <seconds> up <x> <y>
                          <seconds> key <name> | <seconds> keydown <name> | <seconds> keyup <name>
                          <seconds> shot <file.png>
                        times in seconds since launch, 0 to 3600, on the clock that runs on
                        while a full-window ad holds the game still; x, y in the 720 x 1280
                        canvas (origin at the centre, y up); key names are one word (space,
                        return, left_ctrl); a shot is a plain file name, written into the
                        --shots folder; a regular file of at most 16 MB
  --shots DIR           the folder the script's shots are written into (default: the current
                        folder); an existing file there is replaced only when it is a picture
                        the game wrote
  --ads MODE            what the local ad network does: fill (serve every ad, the default),
                        no-fill (every load fails and is retried later) or close-early
                        (rewarded ads close before the reward); the house ads need no SDK key
                        (SKETCHMOBILE_AD_SDK_KEY only names an account on a real network; it is
                        read once at launch and removed from the environment, and programs the
                        game starts never get it)
  --record FILE         write every pointer and key event of the session to FILE as it happens, in
                        the --script format (with the seed, level, content and each windowed
                        frame's length), so --headless --script FILE plays the session again
  --screenshot FILE     with --frames N: write the last frame as a PNG
  --edit-road FILE      lay a road by keyboard instead of playing: Space steps (hold to repeat),
                        Up / Down bend the road, X starts or ends a pit, Return finishes and
                        writes the road as a track file for tools/make_levels.py
  --size WxH            the window's first size (default 450x800; it stays resizable) and the
                        headless picture size (default 720x1280); each side 1 to 8192, at most
                        8192x4096 pixels in all (and no more than the GL driver draws); the
                        interface fits any shape
  --msaa N              antialiasing samples: 0 (none), 2, 4 or 8 (default: 4 on a graphics card,
                        none on a software rasteriser, where it would cost the frame rate)
  --content DIR         the content folder (default: PREFIX/share/sketchmobile beside an installed
                        binary, else the content of the checkout the build came from)
  --stats               at exit, print the frame count, the median, 99th percentile and worst
                        frame time and the time to the first frame
  --fixed-step          windowed: every frame moves the game's clock on by exactly 1/60 s, as in
                        headless runs, however long it took (a scripted or tested window plays
                        the same every time; the game runs slow when frames take longer)
  --verbose             debug lines on stderr
  --help                this text
  --version             the version

Subcommands:
  profile dump          every key of the profile, one a line: key, kind, value (tab-separated)
  profile get KEY       one key's value
  profile set KEY KIND VALUE
                        write one key (KIND is int, float or string)
  events                the service event log kept beside the profile, oldest first
  notifications         the reminders scheduled beside the profile, earliest first: due time,
                        channel, title, body (tab-separated)

Each option may be given once. No output (recording, screenshot, shot) may be the profile or a file
kept beside it; such a run is refused before anything is written.

Exit status: 0 done; 1 the profile could not be opened, read or written (or no window could open);
2 a bad command line, an input file (content, script, remote configuration, track) that cannot be
read or is malformed, an output on the profile or on a file the game did not write, or a size the
GL driver cannot draw; nothing is written to the profile then; 3 --stall-check found the game
stuck.

Files:
  PATH                  the profile (--profile), one SQLite database of typed keys; by default
                        $XDG_DATA_HOME/sketchmobile/profile.db, else
                        ~/.local/share/sketchmobile/profile.db
  PATH.events           the service event log: every ad, analytics, notification and haptic call
  PATH.notifications.json
                        the scheduled reminders
  PATH.backup           the copy of the profile taken at launch, put back if the profile is damaged
  PATH.lock             held while a game or a subcommand has the profile open
  $XDG_CACHE_HOME/sketchmobile/checked-content.json
                        the content already checked by this binary (else under ~/.cache), so an
                        unchanged content folder is not checked again at launch; safe to delete

Environment:
  SKETCHMOBILE_AD_SDK_KEY
                        the ad network account's key
  SKETCHMOBILE_AD_UNIT_INTERSTITIAL
                        the interstitial ad unit, in place of the one the content names
  SKETCHMOBILE_AD_UNIT_REWARDED
                        the rewarded ad unit, in place of the one the content names
  SKETCHMOBILE_AD_UNIT_BANNER
                        the banner ad unit, in place of the one the content names
  SKETCHMOBILE_AD_UNIT_APP_OPEN
                        the app-open ad unit, in place of the one the content names
  LP_NUM_THREADS        Mesa's software rasteriser threads; unset, the game leaves its own thread
                        a core
)";
}

// Fills the record from the arguments and returns true, or sets the error and returns false at the
// first problem found. Fields whose option is absent are not touched, so the defaults are whatever
// the caller's record already holds, including the command when no word is given.
bool parseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    // Words are collected apart from the options, so "--profile p events" and "events --profile p"
    // mean the same.
    std::vector<std::string> words;
    // Holds option names only. A value is skipped along with its option and never lands here, so a
    // file name that looks like an option is not counted as a repeat.
    std::set<std::string> given;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Of two values for one option, one would be dropped without a word.
        if (a.size() > 2 && a.rfind("--", 0) == 0 && !given.insert(a).second) {
            error = a + " is given twice";
            return false;
        }
        // Takes the next argument as the value of the current option. A missing or empty one is an
        // error, but a leading dash is not examined: "--seed -5" hands "-5" to the number parser,
        // which gives the more exact message.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = a + " needs a value";
                return false;
            }
            // Moving the index here makes the loop skip the value. The name stays bound to the
            // option's own element, so messages built afterwards still quote the option.
            out = args[++i];
            return true;
        };
        std::string v;
        // Help and version end the parse at once: later arguments are not looked at, but a mistake
        // before them is still reported. The checks after the loop are skipped too.
        if (a == "--help" || a == "-h") {
            o.command = Options::Command::Help;
            return true;
        } else if (a == "--version") {
            o.command = Options::Command::Version;
            return true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--fixed-step") {
            o.fixedStep = true;
        } else if (a == "--duel") {
            o.duel = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--frames") {
            uint64_t n;
            if (!value(v)) return false;
            // The comma operator assigns the message and then yields false as the return value;
            // the other one-line refusals below use the same form.
            if (!parseU64(v, n)) return error = "--frames takes a whole number of frames, not '" + v + "'", false;
            o.frames = n;
        } else if (a == "--quit-after-win") {
            double seconds = 0;
            if (!value(v)) return false;
            // Zero is a valid delay here, unlike for the stall check, whose range starts at 0.5.
            if (!parseSeconds(v, 0, 3600, seconds))
                return error = "--quit-after-win takes game seconds from 0 to 3600, not '" + v + "'", false;
            o.quitAfterWin = seconds;
        } else if (a == "--stall-check") {
            double seconds = 0;
            if (!value(v)) return false;
            if (!parseSeconds(v, 0.5, 3600, seconds))
                return error = "--stall-check takes game seconds from 0.5 to 3600, not '" + v + "'", false;
            o.stallCheck = seconds;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            // The number goes straight into the record, and any 64-bit value is accepted, zero
            // included. The separate flag is therefore what tells a given seed from an absent one.
            if (!parseU64(v, o.seed)) return error = "--seed takes a whole number, not '" + v + "'", false;
            o.seedGiven = true;
        } else if (a == "--clock") {
            uint64_t t;
            if (!value(v)) return false;
            // The profile keeps times as 32-bit ints, so the clock stays within them.
            if (!parseU64(v, t) || t > static_cast<uint64_t>(INT32_MAX))
                return error = "--clock takes a Unix time in whole seconds up to 2147483647, not '" + v + "'", false;
            // The limit has been checked by now, so the conversion to a signed type cannot change
            // the value: 2147483647 is the largest that gets here.
            o.clock = static_cast<int64_t>(t);
        } else if (a == "--profile") {
            if (!value(o.profile)) return false;
        } else if (a == "--remote-config") {
            if (!value(o.remoteConfig)) return false;
        } else if (a == "--ads") {
            if (!value(o.ads)) return false;
            // The mode is matched exactly, with case, and is already in the record when it is
            // refused.
            if (o.ads != "fill" && o.ads != "no-fill" && o.ads != "close-early")
                return error = "--ads takes fill, no-fill or close-early, not '" + o.ads + "'", false;
        } else if (a == "--script") {
            if (!value(o.script)) return false;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return false;
        } else if (a == "--shots") {
            if (!value(o.shotsDir)) return false;
        } else if (a == "--record") {
            if (!value(o.record)) return false;
        } else if (a == "--size") {
            if (!value(v)) return false;
            // The two sides go directly into the record, which is fine because parseSize writes
            // them only when it accepts the token.
            if (!parseSize(v, o.width, o.height))
                return error = "--size takes WIDTHxHEIGHT in pixels, each side 1 to 8192 and at most 8192x4096 "
                               "pixels in all, not '" + v + "'",
                       false;
        } else if (a == "--msaa") {
            uint64_t n;
            if (!value(v)) return false;
            // The list is explicit because a range would let through counts such as 3 or 6. Zero
            // is a real choice here, meaning no antialiasing.
            if (!parseU64(v, n) || (n != 0 && n != 2 && n != 4 && n != 8))
                return error = "--msaa takes 0, 2, 4 or 8 samples, not '" + v + "'", false;
            o.msaa = static_cast<int>(n);
        } else if (a == "--content") {
            if (!value(o.contentDir)) return false;
        } else if (a == "--edit-road") {
            if (!value(o.editRoad)) return false;
        } else if (a.size() > 1 && a[0] == '-') {
            // Comes after all the known names, so a mistyped option is reported instead of being
            // taken for a subcommand. A lone dash is too short for this test and becomes a word.
            error = "unknown option '" + a + "' (see --help)";
            return false;
        } else {
            words.push_back(a);
        }
    }
    // Has to wait for the end of the loop, since --headless may follow --stall-check. An accepted
    // value is at least 0.5, so the field reads as true whenever the option was given. Words have
    // not been turned into a command yet, which is why their absence is tested as well: with a
    // subcommand the rule does not apply.
    if (o.stallCheck && !o.headless && o.command == Options::Command::Play && words.empty())
        return error = "--stall-check works in headless runs only (add --headless)", false;
    // No subcommand: the command stays as the caller set it.
    if (words.empty()) return true;
    if (words[0] == "events") {
        // Options and their values never enter the list, so a size of one means the subcommand
        // stands alone, and "events --profile p" passes while "events today" is refused.
        if (words.size() != 1) return error = "events takes no words, only --profile PATH", false;
        o.command = Options::Command::Events;
        return true;
    }
    if (words[0] == "notifications") {
        if (words.size() != 1) return error = "notifications takes no words, only --profile PATH", false;
        o.command = Options::Command::Notifications;
        return true;
    }
    // From here on the first word is known to be "profile", and the second picks the action.
    if (words[0] != "profile") return error = "unknown command '" + words[0] + "' (see --help)", false;
    if (words.size() < 2) return error = "profile needs dump, get or set", false;
    // The counts include "profile" and the action itself: two words for dump, three for get, five
    // for set. An action with too few or too many words matches no branch and ends at the usage
    // message, as an unknown action does.
    if (words[1] == "dump" && words.size() == 2) {
        o.command = Options::Command::ProfileDump;
    } else if (words[1] == "get" && words.size() == 3) {
        o.command = Options::Command::ProfileGet;
        o.key = words[2];
    } else if (words[1] == "set" && words.size() == 5) {
        o.command = Options::Command::ProfileSet;
        // For "profile set level int 2" the words are numbered from 0, so the key is "level", the
        // kind "int" and the value "2".
        o.key = words[2];
        o.kind = words[3];
        // The value stays text at this stage. Only the kind is checked here, so "profile set level
        // int abc" still parses.
        o.value = words[4];
        if (o.kind != "int" && o.kind != "float" && o.kind != "string")
            return error = "profile set: the kind is int, float or string, not '" + o.kind + "'", false;
    } else {
        return error = "usage: profile dump | profile get KEY | profile set KEY int|float|string VALUE", false;
    }
    return true;
}

} // namespace app
