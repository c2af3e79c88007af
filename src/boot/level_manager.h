// LevelManager: chooses the next scene to play and loads it. Lives in the loading scene and survives
// every scene change.
#pragma once

#include "boot/game.h"
#include "platform/render/sprite.h"

#include <memory>
#include <string>
#include <vector>

namespace game {

class LevelManager final : public Behaviour {
public:
    static inline int attempts = 0;           // failures at the current level since LoadLevel
    bool GAME_LOADED = false;                 // the splash has ended
    int level_number = 11;                    // authored level scenes
    int pvp_level_number = 2;                 // duel scenes
    std::vector<std::shared_ptr<Sprite>> flags;
    std::vector<std::string> names;
    static inline Ref<LevelManager> me;
    static inline bool PVP = false;           // a duel scene is being played
    static inline bool startInDuel = false;   // the launch opens a duel instead of the level (test runs)
    Vec3 shift{0, 0, 10};                     // the enemy's copy of the track, in duel scenes

    static constexpr auto fields = std::tuple{
        field("GAME_LOADED", &LevelManager::GAME_LOADED), field("level_number", &LevelManager::level_number),
        field("pvp_level_number", &LevelManager::pvp_level_number), field("flags", &LevelManager::flags),
        field("names", &LevelManager::names), field("shift", &LevelManager::shift)};

    void onCreate() override;

    void LoadLevel(bool async);
    Routine LoadGameSceneAsync(int level);
    void LoadPVP();
    // The launch's first scene: the duel LoadPVP would choose, loaded behind the splash.
    void LoadPVPAsync();
    void Restart();
    void ChangeEnemy();

    // The duel scene offset k (1-based) for the profile's "levelPVP" n.
    static int pvpSceneOffset(int n, int pvpLevelNumber);

private:
    void SaveLevel(int level);
};

} // namespace game
