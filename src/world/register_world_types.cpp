#include "world/register_world_types.h"

#include "world/box.h"
#include "world/coin.h"
#include "world/color_changer.h"
#include "world/finish.h"
#include "world/finish_tile.h"
#include "world/jump_plat_placer.h"
#include "world/jump_plat_tile.h"
#include "world/mover.h"
#include "world/multiply_arrow.h"
#include "world/road_meshes.h"
#include "world/saw.h"
#include "world/water.h"
#include "world/world_generation.h"

namespace game {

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
    putRoadMeshes();
}

} // namespace game
