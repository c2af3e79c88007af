/*
 * Binds each start-up behaviour class to a fixed string name, so the class can be renamed in code
 * while the name it is registered under stays.
 */
#include "boot/register_types.h"

#include "boot/internet_checker.h"
#include "boot/level_manager.h"
#include "boot/loading_script.h"
#include "boot/music_player.h"

namespace game {

void registerBootTypes() {
    BehaviourTypes::add<LoadingScript>("LoadingScript");
    BehaviourTypes::add<MusicPlayer>("MusicPlayer");
    BehaviourTypes::add<LevelManager>("LevelManager");
    BehaviourTypes::add<InternetChecker>("InternetChecker");
}

} // namespace game
