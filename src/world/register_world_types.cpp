/*
 * Pairs the level world's behaviour classes with the string names they are registered under, then
 * has the road meshes built and stored. It is a flat list with no state of its own, run from top
 * to bottom in one call.
 */
#include "world/register_world_types.h"

#include "world/box.h"
#include "world/coin.h"
#include "world/color_changer.h"
#include "world/finish.h"
#include "world/finish_tile.h"
#include "world/jump_plat_placer.h"
#include "world/jump_plat_tile.h"
#include "world/level_editor.h"
#include "world/mover.h"
#include "world/multiply_arrow.h"
#include "world/placement_helpers.h"
#include "world/road_meshes.h"
#include "world/road_track.h"
#include "world/saw.h"
#include "world/test_levels.h"
#include "world/tile_script.h"
#include "world/water.h"
#include "world/world_generation.h"

namespace game {

// A new behaviour needs both its include above and an add line here. The strings are independent
// of the C++ identifiers, so renaming a class does not change the name that content uses.
void registerWorldTypes() {
    BehaviourTypes::add<WorldGeneration>("WorldGeneration");
    BehaviourTypes::add<ColorChanger>("ColorChanger");
    BehaviourTypes::add<Coin>("Coin");
    BehaviourTypes::add<Box>("Box");
    BehaviourTypes::add<Saw>("Saw");
    BehaviourTypes::add<Water>("Water");
    BehaviourTypes::add<Finish>("Finish");
    BehaviourTypes::add<FinishTile>("FinishTile");
    BehaviourTypes::add<JumpPlatPlacer>("JumpPlatPlacer");
    BehaviourTypes::add<JumpPlatTile>("JumpPlatTile");
    BehaviourTypes::add<Mover>("Mover");
    BehaviourTypes::add<MultiplyArrow>("MultiplyArrow");
    BehaviourTypes::add<Level_editor>("Level_editor");
    BehaviourTypes::add<TileScript>("TileScript");
    // The four types from placement_helpers.h are separate behaviours, so each has its own entry.
    BehaviourTypes::add<PlatRotPainter>("PlatRotPainter");
    BehaviourTypes::add<PlatformSizeFixer>("PlatformSizeFixer");
    BehaviourTypes::add<ToolSpawner>("ToolSpawner");
    BehaviourTypes::add<Coin_Spawner>("Coin_Spawner");
    BehaviourTypes::add<TestLevelButton>("TestLevelButton");
    BehaviourTypes::add<TestLevels>("TestLevels");
    BehaviourTypes::add<RoadTrackWriter>("RoadTrackWriter");
    // Uses none of the types registered above, so it could run before them, but it must be done
    // before a road mesh is looked up by name.
    putRoadMeshes();
}

} // namespace game
