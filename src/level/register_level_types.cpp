/*
 * Ties the level's behaviour classes to the strings that content uses for them, so a class may be
 * renamed in code but its string has to stay.
 */
#include "level/register_level_types.h"

#include "level/camera_object.h"
#include "level/follow_script.h"
#include "level/play_controls.h"

namespace game {

void registerLevelTypes() {
    BehaviourTypes::add<CAMERA_OBJECT>("CAMERA_OBJECT");
    BehaviourTypes::add<FollowScript>("FollowScript");
    BehaviourTypes::add<ZoomObject>("ZoomObject");
    BehaviourTypes::add<StartButton>("StartButton");
    BehaviourTypes::add<SwitchButton>("SwitchButton");
    BehaviourTypes::add<InputManager>("InputManager");
    BehaviourTypes::add<LevelProgressBar>("LevelProgressBar");
}

} // namespace game
