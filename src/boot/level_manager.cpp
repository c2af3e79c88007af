#include "boot/level_manager.h"

#include "boot/music_player.h"
#include "level/camera_object.h"
#include "services/ga_event_spammer.h"

namespace game {

void LevelManager::onCreate() {
    me = this;
    engine().dontDestroyOnLoad(object());
    // The random choice needs a candidate outside the last ten, and the duel formula two scenes.
    if (level_number < 11) {
        log::warn("LevelManager.level_number " + std::to_string(level_number) + " is below 11; using 11");
        level_number = 11;
    }
    if (pvp_level_number < 2) {
        log::warn("LevelManager.pvp_level_number " + std::to_string(pvp_level_number) + " is below 2; using 2");
        pvp_level_number = 2;
    }
    const int scenes = engine().scenes().sceneCount();
    if (scenes > 0 && 1 + level_number + pvp_level_number > scenes)
        log::warn("LevelManager counts " + std::to_string(level_number) + " levels and " +
                  std::to_string(pvp_level_number) + " duels but the build has " + std::to_string(scenes) + " scenes");
}

void LevelManager::LoadLevel(bool async) {
    attempts = 0;
    PVP = false;
    int scene = prefs().getInt("level");
    // Past the authored levels: draw one that is not among the last ten played.
    if (scene > level_number) {
        bool inHistory;
        do {
            scene = random().range(1, level_number + 1);
            inHistory = false;
            for (int i = 1; i <= 10 && !inHistory; ++i)
                inHistory = scene == prefs().getInt("previous_level_" + std::to_string(i));
        } while (inHistory);
    }
    // Unlocks follow the progress counter, not the scene drawn.
    const int level = prefs().getInt("level");
    const struct { int from; const char* key; } unlocks[] = {{3, "tool_2"}, {6, "tool_3"}, {9, "tool_4"}, {12, "tool_5"}};
    for (const auto& u : unlocks)
        if (level >= u.from && prefs().getInt(u.key) == 0) prefs().setInt(u.key, 1);
    SaveLevel(scene);
    if (async) startRoutine(LoadGameSceneAsync(scene));
    else engine().scenes().load(scene);
}

void LevelManager::SaveLevel(int level) {
    for (int i = 10; i >= 2; --i)
        prefs().setInt("previous_level_" + std::to_string(i), prefs().getInt("previous_level_" + std::to_string(i - 1)));
    prefs().setInt("previous_level_1", level);
}

Routine LevelManager::LoadGameSceneAsync(int level) {
    std::shared_ptr<SceneLoad> load = engine().scenes().loadAsync(level);
    // Both halves of the gate: the scene is loaded and the splash has ended.
    while (load->progress < 0.9f || !GAME_LOADED) {
        if (load->failed) co_return;
        co_await nextFrame();
    }
    services().attribution().startAdRevenue();
    if (prefs().getInt("sound") == 1 && MusicPlayer::me) MusicPlayer::me->Play();
    load->allowActivation = true;
}

int LevelManager::pvpSceneOffset(int n, int pvpLevelNumber) {
    if (n < 2) return 1;
    // The first duel scene is played once; the others repeat in order.
    const int r = (n - 1) % (pvpLevelNumber - 1);
    return (r > 0 ? r : pvpLevelNumber - 1) + 1;
}

void LevelManager::LoadPVP() {
    PVP = true;
    const int k = pvpSceneOffset(prefs().getInt("levelPVP"), pvp_level_number);
    ChangeEnemy();
    engine().scenes().load(level_number + k);
}

void LevelManager::LoadPVPAsync() {
    PVP = true;
    const int k = pvpSceneOffset(prefs().getInt("levelPVP"), pvp_level_number);
    ChangeEnemy();
    startRoutine(LoadGameSceneAsync(level_number + k));
}

void LevelManager::ChangeEnemy() {
    prefs().setInt("levelPVPattempt", prefs().getInt("levelPVPattempt") + 1);
    prefs().setInt("flag_id", random().range(0, static_cast<int>(flags.size())));
    prefs().setInt("name_id", random().range(0, static_cast<int>(names.size())));
    prefs().setInt("enemy_skin", random().range(0, 9));
}

void LevelManager::Restart() {
    // The next level scene rebuilds the vehicle from the snapshot, and the attempt counts as failed.
    CAMERA_OBJECT::restarted = true;
    if (GA_EventSpammer::me) GA_EventSpammer::me->Send(GA_EventSpammer::Type::fail);
    engine().scenes().load(engine().scenes().activeIndex());
}

} // namespace game
