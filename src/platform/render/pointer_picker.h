// Pointer picking for the engine's press, release and leave hooks: the object whose collider the
// main camera's ray through the pointer hits first, "Ignore Raycast" excluded.
//     engine.setPointerPicker(makeCameraPicker());
#pragma once

#include "platform/engine.h"

namespace sm {

// The picker: lays out the canvases (so camera canvases stand where they are drawn), casts the main
// camera's ray through the pixel up to its far plane and returns the hit object, or nullptr without
// a camera, a physics world or a hit.
PointerPicker makeCameraPicker();

} // namespace sm
