#include "app/game_main.h"
#include "app/frame_stats.h"
#include "app/content_location.h"
#include "app/output_guard.h"
#include "app/recorder.h"
#include "app/stall_check.h"

#include "boot/level_manager.h"
#include "boot/register_types.h"
#include "duel/register_duel_types.h"
#include "economy/register_economy_types.h"
#include "gadgets/register_gadget_types.h"
#include "level/register_level_types.h"
#include "services/register_services_types.h"
#include "world/register_world_types.h"
#include "world/road_track.h"
#include "ui/register_feedback_types.h"
#include "ui/register_tutorial_types.h"
#include "ui/register_menu_types.h"
#include "vehicle/register_vehicle_types.h"
#include "workshop/register_workshop_types.h"
#include "vehicle/vehicle.h"
#include "platform/audio/audio.h"
#include "platform/content.h"
#include "platform/engine.h"
#include "platform/event_log.h"
#include "platform/log.h"
#include "platform/page.h"
#include "platform/prefs/prefs_store.h"
#include "platform/physics/physics.h"
#include "platform/render/png_io.h"
#include "platform/render/pointer_picker.h"
#include "platform/render/render_types.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/time.h"
#include "services/desktop_launcher.h"
#include "services/local_game_analytics.h"
#include "services/local_notifications.h"
#include "platform/bounded_file.h"
#include "services/services.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <future>
#include <charconv>
#include <chrono>
#include <optional>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

using namespace sm;

void registerTypes() {
    // The flag makes a repeated call return at once, so each group is registered one time per
    // process.
    static bool done = false;
    if (done) return;
    done = true;
    registerPhysicsTypes();
    registerRenderTypes();
    registerAudioTypes();
    game::registerBootTypes();
    game::registerFeedbackTypes();
    game::registerVehicleTypes();
    game::registerLevelTypes();
    game::registerWorldTypes();
    game::registerGadgetTypes();
    game::registerDuelTypes();
    game::registerWorkshopTypes();
    game::registerTutorialTypes();
    game::registerEconomyTypes();
    game::registerMenuTypes();
    game::registerServicesTypes();
}

namespace {

// The profile's path with its links followed, so the files kept beside it (the event log, the
// reminders) are the ones beside the file itself whatever name the profile was reached by.
std::string profilePath(const Options& o, std::string& error) {
    std::string p = o.profile.empty() ? PrefsStore::defaultPath() : o.profile;
    if (p.empty()) {
        error = "no place for the profile: set XDG_DATA_HOME or HOME, or pass --profile PATH";
        return p;
    }
    std::error_code ec;
    const std::string resolved = PrefsStore::resolvePath(p, ec);
    return ec ? p : resolved;
}

bool openProfile(const Options& o, PrefsStore& store) {
    std::string error;
    const std::string path = profilePath(o, error);
    if (path.empty()) {
        log::error(error);
        return false;
    }
    const PrefsStore::OpenResult r = store.open(path);
    // The notes are logged before the result is checked, so they appear even when the open failed.
    for (const auto& note : r.notes) log::info(note);
    if (!r.ok) {
        log::error(r.error);
        return false;
    }
    return true;
}

// Where a script's shot named `name` is written.
std::string shotPath(const Options& o, const std::string& name) {
    return (o.shotsDir.empty() ? std::string(".") : o.shotsDir) + "/" + name;
}


} // namespace

namespace {
// The road-editing scene: a camera, a light, the road tool and the writer of its track file.
bool startRoadEditor(const std::string& path) {
    SceneObject* scene = Content::templateNamed("road_editor");
    if (!scene) {
        log::error("the content has no road_editor template");
        return false;
    }
    SceneObject* editor = instantiate(*scene);
    auto* writer = editor->getBehaviourInChildren<game::RoadTrackWriter>(true);
    if (writer) writer->path = path;
    log::info("road editor: Space steps (hold to repeat), Up / Down bend the road, X starts or ends a pit, "
              "Return finishes and writes " + path);
    // Without a writer the edited road could not be saved, so a template that lacks one counts as
    // a failed start, and runGame then skips the frame loop.
    return writer != nullptr;
}

// The windowed loop: real time, frames paced by the display.
void runWindowed(Engine& engine, Window& window, std::optional<uint64_t> frameLimit, const std::string& screenshot,
                 bool fixedStep, FrameStats& stats) SM_YIELDS_TO_PAGE {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    uint64_t frames = 0;
    while (!engine.quitRequested() && (!frameLimit || frames < *frameLimit)) {
        if (window.pollEvents(engine.input())) break;
        const auto now = Clock::now();
        engine.setRealDelta(fixedStep ? 1.0 / 60.0 : std::chrono::duration<double>(now - last).count());
        last = now;
        if (frameLimit && frames + 1 == *frameLimit && !screenshot.empty()) requestScreenshot(screenshot);
        stats.begin();
        engine.runFrame();
        window.present();
        stats.end();
        window.pace();
        ++frames;
    }
}
} // namespace

int runGame(const Options& o) SM_YIELDS_TO_PAGE {
    // Taken before any thread starts, and gone from the environment from then on.
    std::string adSdkKey = services::takeAdSdkKey();
    FrameStats stats;
    log::setVerbose(o.verbose);
    registerTypes();

    // Everything that can be wrong with the command line's files is checked before the profile is
    // touched, so bad input never writes to it.
    if (!o.remoteConfig.empty()) {
        std::map<std::string, std::string> values;
        bool found = false;
        std::string error;
        if (!services::readRemoteValues(o.remoteConfig, values, found, error)) {
            log::error("malformed remote configuration " + error);
            return 2;
        }
        if (!found) {
            log::error("cannot read the remote configuration " + o.remoteConfig);
            return 2;
        }
    }
    // An existing file is replaced only when it is a road track itself.
    struct stat existing{};
    if (!o.editRoad.empty() && ::lstat(o.editRoad.c_str(), &existing) == 0) {
        game::RoadTrack track;
        std::string error;
        if (!game::RoadTrack::read(o.editRoad, track, error)) {
            log::error(error + "; left as it is");
            return 2;
        }
    }
    // A recorded script names the seed it was played with; the replay takes it unless told otherwise.
    ScriptHeader recorded;
    std::vector<std::pair<std::string, int>> probeShots;
    if (!o.script.empty()) {
        Input probe;
        std::string error;
        if (!probe.loadScript(o.script, error)) {
            log::error(error);
            return 2;
        }
        recorded = probe.scriptHeader();
        probeShots = probe.shotNames();
    }
    // No output may land on the profile or a file kept beside it; checked before any is written.
    {
        std::string ignored;
        const std::string profile = profilePath(o, ignored);
        std::vector<std::pair<std::string, std::string>> outputs = {
            {"--record", o.record}, {"--screenshot", o.screenshot}, {"--edit-road", o.editRoad}};
        for (const auto& [name, line] : probeShots)
            outputs.push_back({"the shot on line " + std::to_string(line) + " of " + o.script, shotPath(o, name)});
        const std::vector<std::string> kept = profile.empty() ? std::vector<std::string>() : profileFiles(profile);
        for (const auto& [what, path] : outputs) {
            if (path.empty()) continue;
            const std::string hit = protectedFileAt(path, kept);
            if (hit.empty()) continue;
            log::error(what + " " + path + (hit == profile ? " is the profile" : " is " + hit + ", kept beside the profile") +
                       "; nothing written");
            return 2;
        }
    }
    // A script's shots go into one folder, and never over a file the game did not write.
    if (!probeShots.empty() || !o.shotsDir.empty()) {
        std::error_code ec;
        if (!o.shotsDir.empty() && !std::filesystem::is_directory(o.shotsDir, ec)) {
            log::error("--shots " + o.shotsDir + " is not a folder");
            return 2;
        }
        for (const auto& [name, line] : probeShots) {
            const std::string path = shotPath(o, name);
            struct stat st{};
            if (::lstat(path.c_str(), &st) == 0 && !isGamePicture(path)) {
                log::error(o.script + ":" + std::to_string(line) + ": the shot " + path +
                           " is there and is not a picture the game wrote; left as it is");
                return 2;
            }
        }
    }
    ScriptRecorder recorder;
    if (!o.record.empty()) {
        std::error_code ec;
        if (!o.script.empty() && std::filesystem::equivalent(o.record, o.script, ec)) {
            log::error("--record " + o.record + " would overwrite the script being played");
            return 2;
        }
        std::string error;
        if (!recorder.open(o.record, error)) {
            log::error(error);
            return 2;
        }
    }
    EngineConfig config;
    config.simulatedClock = o.headless;
    config.seed = o.seedGiven   ? o.seed
                  : recorded.seed ? *recorded.seed
                                  : static_cast<uint64_t>(std::time(nullptr)) ^ (static_cast<uint64_t>(getpid()) << 32);
    auto engine = std::make_unique<Engine>(config);
    if (o.clock) engine->wallClock().runFrom(*o.clock, [] { return Time::launchTimeAsDouble(); });
    if (!o.script.empty()) {
        std::string error;
        if (!engine->input().loadScript(o.script, error)) {
            log::error(error);
            return 2;
        }
    }
    {
        std::string error;
        const std::string dir = o.contentDir.empty() ? findContentDir(error) : o.contentDir;
        if (!dir.empty()) log::debug("content from " + dir);
        if (dir.empty() || !Content::open(dir, error, Content::checkedRecordPath())) {
            log::error(error);
            return 2;
        }
    }
    std::string fingerprint;
    if (!o.record.empty() || !recorded.content.empty()) fingerprint = contentFingerprint(Content::dir());
    if (!recorded.content.empty() && recorded.content != fingerprint)
        log::warn("the script was recorded with other content (" + recorded.content + ", this is " + fingerprint +
                  "): the replay may not match the session");
    if (!recorded.version.empty() && recorded.version != SKETCHMOBILE_VERSION)
        log::warn("the script was recorded by version " + recorded.version + ", this is " SKETCHMOBILE_VERSION
                  ": the replay may not match the session");

    // Headless runs without pictures still have a screen shape: the pointer mapping and the
    // camera follow it.
    if (o.headless) engine->input().setScreenSize(o.width > 0 ? o.width : 720, o.width > 0 ? o.height : 1280);
    // Headless runs draw only when a picture is asked for; the windowed game draws every frame.
    // The surface opens before the profile, so a size the driver refuses writes nothing.
    Window window;
    const bool wantsPictures = !o.screenshot.empty() || engine->input().hasShots();
    // Laying a road never touches the player's profile.
    PrefsStore store;
    auto openTheProfile = [&] { return o.editRoad.empty() ? openProfile(o, store) : store.open(":memory:").ok; };
    // Once the window is open, the profile (its file, the copy taken at launch and their checks)
    // opens on another thread while the renderer builds its shaders: the two stood one after the
    // other between the launch and the first frame, and neither touches the other's.
    std::future<bool> profileOpened;
    if (!o.headless || wantsPictures) {
        WindowConfig wc;
        wc.headless = o.headless;
        if (o.headless) {
            wc.width = 720;
            wc.height = 1280;
        }
        wc.samples = o.msaa;
        if (o.width > 0) {
            wc.width = o.width;
            wc.height = o.height;
        }
        std::string error;
        if (window.open(wc, error)) {
            if constexpr (kOtherThreads) {
                try {
                    profileOpened = std::async(std::launch::async, openTheProfile);
                } catch (const std::system_error&) {
                    // no thread to be had: the profile opens below, after the renderer
                }
            }
            RendererOptions ro;
            ro.onlyWhenCapturing = o.headless;
            ro.shotsDir = o.shotsDir;
            installRenderer(*engine, window, ro);
        } else if (window.sizeRefused()) {
            log::error("--size " + std::to_string(wc.width) + "x" + std::to_string(wc.height) + ": " + error);
            return 2;
        } else if (!o.headless) {
            log::error(error);
            return 1;
        } else {
            log::warn(error + "; no pictures in this run");
        }
    }

    if (!(profileOpened.valid() ? profileOpened.get() : openTheProfile())) return 1;
    // Another program holding the profile locked must not stop the frames: writes it refuses are
    // kept and saved as soon as it lets go.
    store.keepWritesWhileLocked();
    PrefsStore::setCurrent(&store);
    if (o.editRoad.empty()) {
        std::string error;
        if (!EventLog::instance().open(EventLog::pathBeside(store.path()), error)) log::warn(error);
    }

    services::ServiceConfig sc;
    sc.offline = o.offline;
    game::LevelManager::startInDuel = o.duel;
    sc.headless = o.headless;
    sc.remoteConfigPath = o.remoteConfig;
    sc.ads.sdkKey = std::move(adSdkKey);
    // Ad units are settings too: one set here replaces the unit authored on its placement.
    const std::pair<const char*, std::string*> units[] = {
        {"SKETCHMOBILE_AD_UNIT_INTERSTITIAL", &sc.ads.adUnits.interstitial},
        {"SKETCHMOBILE_AD_UNIT_REWARDED", &sc.ads.adUnits.rewarded},
        {"SKETCHMOBILE_AD_UNIT_BANNER", &sc.ads.adUnits.banner},
        {"SKETCHMOBILE_AD_UNIT_APP_OPEN", &sc.ads.adUnits.appOpen}};
    for (const auto& [name, unit] : units)
        if (const char* value = std::getenv(name)) *unit = value;
    sc.ads.fill = o.ads != "no-fill";
    sc.ads.closeWithoutReward = o.ads == "close-early";
    sc.notificationsPath = store.path() + ".notifications.json";
    // The rating opens the software centre's entry; a web store page may replace it.
    if (const char* page = std::getenv("SKETCHMOBILE_STORE_PAGE"); page && *page) {
        if (services::isWebAddress(page))
            sc.storePageAddress = page;
        else
            log::warn("SKETCHMOBILE_STORE_PAGE is not an http or https address; the rating opens " +
                      sc.storePageAddress);
    }
    services::Services::install(std::make_unique<services::Services>(sc));

    installPhysics(*engine);
    engine->setPointerPicker(makeCameraPicker());

    AudioOptions audio;
    audio.headless = o.headless;
    installAudio(audio);

    {
        const int level = store.getInt("level", 1);
        if (recorded.level && *recorded.level != level)
            log::warn("the script was recorded on level " + std::to_string(*recorded.level) + ", this profile is on level " +
                      std::to_string(level) + ": the replay may not match the session");
        if (!o.record.empty()) {
            recorder.writeHeader(config.seed, level, fingerprint, engine->input().screenWidth(), engine->input().screenHeight());
            engine->input().setRecorder(&recorder);
        }
    }

    int status = 0;
    if (!o.editRoad.empty()) {
        if (!startRoadEditor(o.editRoad)) status = 2;
    } else {
        std::string error;
        if (!engine->scenes().loadFirst(0, error)) {
            log::error(error);
            status = 1;
        }
    }
    if (status == 0) {
        if (o.headless) {
            uint64_t frames = 600;
            if (o.frames) frames = *o.frames;
            else if (engine->input().hasScript())
                frames = static_cast<uint64_t>(std::ceil((engine->input().scriptEnd() + 2.0) * 60));
            std::optional<double> wonAt;
            std::optional<StallCheck> stall;
            if (o.stallCheck) stall.emplace(*o.stallCheck);
            PanelLog panels;
            for (uint64_t i = 0; i < frames; ++i) {
                if (i + 1 == frames && !o.screenshot.empty()) requestScreenshot(o.screenshot);
                stats.begin();
                engine->runFrame();
                stats.end();
                if (o.verbose) panels.afterFrame(*engine);
                if (stall)
                    if (const auto line = stall->afterFrame(*engine)) {
                        log::error(*line);
                        status = 3;
                        break;
                    }
                if (!o.quitAfterWin) continue;
                if (!wonAt && game::Vehicle::STATUS == "win") wonAt = Time::launchTimeAsDouble();
                // The next frame would begin past the wait after the win.
                if (wonAt && Time::launchTimeAsDouble() + 1.0 / 60.0 > *wonAt + *o.quitAfterWin + 1e-9) break;
            }
        } else {
            runWindowed(*engine, window, o.frames, o.screenshot, o.fixedStep, stats);
        }
    }
    // Where the run left the car of the scene it ended in, exactly (hex floats), so two runs of one
    // session can be compared. The scene is named: a run that goes on to the next level ends with
    // that level's new car standing in its drawing panel.
    if (game::Vehicle::me) {
        const Vec3 p = game::Vehicle::me->transform().position();
        char buf[128];
        std::snprintf(buf, sizeof buf, "vehicle at %a %a %a", static_cast<double>(p.x),
                      static_cast<double>(p.y), static_cast<double>(p.z));
        log::debug(std::string(buf) + " in " + engine->scenes().activeName() + " after " +
                   std::to_string(Time::frameCount()) + " frames");
    }
    if (o.stats) std::cout << stats.summary() << std::endl;
    // The engine goes first: its objects' last hooks may still read the profile and the services.
    engine.reset();
    Audio::close();
    services::Services::install(nullptr);
    EventLog::instance().close();
    PrefsStore::setCurrent(nullptr);
    return status;
}

int runProfileCommand(const Options& o) {
    // A bad value is refused before the profile is opened, so it never touches the file.
    int intValue = 0;
    float floatValue = 0;
    if (o.command == Options::Command::ProfileSet && o.kind == "int") {
        auto [p, ec] = std::from_chars(o.value.data(), o.value.data() + o.value.size(), intValue);
        if (ec != std::errc() || p != o.value.data() + o.value.size()) {
            log::error("profile set: '" + o.value + "' is not a 32-bit integer");
            return 2;
        }
    } else if (o.command == Options::Command::ProfileSet && o.kind == "float") {
        char* end = nullptr;
        floatValue = std::strtof(o.value.c_str(), &end);
        if (o.value.empty() || *end != '\0' || !std::isfinite(floatValue)) {
            log::error("profile set: '" + o.value + "' is not a finite number");
            return 2;
        }
    }
    // Reading a profile that is not there is a mistake (a mistyped path, most likely), not a reason
    // to create one.
    if (o.command != Options::Command::ProfileSet) {
        std::string error;
        const std::string path = profilePath(o, error);
        std::error_code ec;
        // A launch stopped during a repair leaves the replacement ready; opening finishes the repair.
        if (!path.empty() && !std::filesystem::exists(path, ec) && !PrefsStore::repairPending(path)) {
            log::error("no profile at " + path);
            return 1;
        }
    }
    PrefsStore store;
    if (!openProfile(o, store)) return 1;
    switch (o.command) {
    case Options::Command::ProfileDump:
        for (const auto& e : store.all())
            // A key or value cannot forge a line or a column.
            std::cout << log::printable(e.key) << '\t' << PrefsStore::kindName(e.kind) << '\t' << log::printable(e.value)
                      << '\n';
        return 0;
    case Options::Command::ProfileGet: {
        if (!store.hasKey(o.key)) {
            log::error("the profile has no key '" + o.key + "'");
            return 1;
        }
        for (const auto& e : store.all())
            if (e.key == o.key) std::cout << e.value << '\n';
        return 0;
    }
    case Options::Command::ProfileSet: {
        // The store has already said why a refused write failed, in one line.
        bool saved;
        if (o.kind == "int") {
            saved = store.setInt(o.key, intValue);
        } else if (o.kind == "float") {
            saved = store.setFloat(o.key, floatValue);
        } else {
            saved = store.setString(o.key, o.value);
        }
        return saved ? 0 : 1;
    }
    default: return 2;
    }
}

int runEvents(const Options& o) {
    std::string error;
    const std::string path = profilePath(o, error);
    if (path.empty()) {
        log::error(error);
        return 1;
    }
    // As at every launch, a repair an earlier launch was stopped in is finished first.
    if (PrefsStore::repairPending(path)) {
        PrefsStore store;
        if (!openProfile(o, store)) return 1;
    }
    std::vector<std::string> lines;
    const std::string logPath = EventLog::pathBeside(path);
    switch (EventLog::readFile(logPath, lines, error)) {
    case FileRead::ok: break;
    case FileRead::missing:
        log::error("no event log at " + logPath + " (the game has not run with this profile)");
        return 1;
    case FileRead::failed: log::error(error); return 1;
    }
    for (const auto& l : lines) std::cout << l << '\n';
    return 0;
}

int runNotifications(const Options& o) {
    std::string error;
    const std::string path = profilePath(o, error);
    if (path.empty()) {
        log::error(error);
        return 1;
    }
    const std::string schedulePath = path + ".notifications.json";
    std::string text, problem;
    const FileRead status = readBoundedFile(schedulePath, services::LocalNotifications::kMaxScheduleBytes, text, problem);
    if (status == FileRead::missing) {
        std::cout << "no reminders scheduled\n";
        return 0;
    }
    std::map<int, services::Notification> byId;
    int nextId = 1;
    if (status == FileRead::failed) {
        log::error("the reminder schedule " + schedulePath + " cannot be read: " + problem);
        return 1;
    }
    if (!services::LocalNotifications::parseSchedule(text, byId, nextId, problem)) {
        log::error("the reminder schedule " + schedulePath + " is damaged: " + problem);
        return 1;
    }
    std::vector<services::Notification> list;
    for (auto& [id, n] : byId) list.push_back(std::move(n));
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.fireTime < b.fireTime; });
    if (list.empty()) std::cout << "no reminders scheduled\n";
    for (const services::Notification& n : list) {
        const LocalTime t = WallClock::local(n.fireTime);
        char when[32];
        std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
        // A title cannot forge a line or a column.
        std::cout << when << '\t' << log::printable(n.channelId) << '\t' << log::printable(n.title) << '\t'
                  << log::printable(n.text) << '\n';
    }
    return 0;
}

} // namespace app
