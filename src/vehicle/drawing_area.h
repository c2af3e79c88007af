// The drawing space shared by the body drawing and the gadget placement: the vehicle's local plane in
// canvas units (screen x -> local z, screen y -> local y, local x = 0).
#pragma once

#include "boot/game.h"

#include <algorithm>

namespace game::drawing {

inline constexpr float kMinZ = -275, kMaxZ = 275; // horizontal extent
inline constexpr float kMinY = -210, kMaxY = 130; // vertical extent

// The pointer in drawing units (z, y), unclamped.
inline Vec2 pointer() {
    Input& in = engine().input();
    return in.pixelToCanvas(in.pointerPosition());
}

// Whether a point (z, y) lies in the drawing area, edges included.
inline bool contains(float z, float y) {
    return kMinY <= y && y <= kMaxY && kMinZ <= z && z <= kMaxZ;
}

// The point (z, y) clamped to the drawing area.
inline Vec2 clamp(Vec2 zy) {
    return {std::clamp(zy.x, kMinZ, kMaxZ), std::clamp(zy.y, kMinY, kMaxY)};
}

} // namespace game::drawing
