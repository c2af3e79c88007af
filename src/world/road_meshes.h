// The road pieces' meshes, made in code and published as assets by name: a straight piece is a box
// 1 long (x), 1 high (y) and 5 deep (z) about its pivot; a joint piece is a cylinder of diameter 1
// along z, 5 deep. The "_2" meshes keep the top (box) or the caps (cylinder) in a second sub-mesh so
// that the colour look's two road materials show.
//   "world_road_box", "world_road_box_2", "world_road_joint", "world_road_joint_2"
#pragma once

#include "platform/render/mesh.h"

#include <memory>
#include <string>

namespace game {

// Depth of the road across the lane (z), world units.
inline constexpr float kRoadDepth = 5;

// A new mesh of one of the names above, or nullptr.
std::shared_ptr<sm::Mesh> makeRoadMesh(const std::string& name);
// Publishes the four meshes under their names (again, if an asset reset dropped them).
void putRoadMeshes();

} // namespace game
