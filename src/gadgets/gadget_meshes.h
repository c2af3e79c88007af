// The gadgets' own meshes, made at start-up: "gadget_canopy", an umbrella's scalloped dome (rim of
// radius 1 at y 0, top at y 0.45, seen from above and below), and "gadget_cone", a firework's nose
// (base of diameter 1 at y -0.5, tip at y 0.5).
#pragma once

namespace game {

void putGadgetMeshes();

} // namespace game
