// Sprites: a region of a texture drawn as a flat rectangle, optionally nine-sliced. Loaded by name
// from content/sprites/<name>.png (with an optional <name>.json: {"border": [l, b, r, t],
// "pixelsPerUnit": 100}) or taken from the built-in art (render_assets.h lists the names).
#pragma once

#include "platform/math.h"

#include <memory>
#include <string>

namespace sm {

class Texture;

class Sprite {
public:
    std::shared_ptr<Texture> texture; // nullptr: a plain white rectangle
    Vec4 rect{0, 0, 1, 1};            // u0, v0, u1, v1 inside the texture (v from the bottom)
    Vec2 pixelSize{1, 1};             // size of the region in texture pixels
    Vec4 border{0, 0, 0, 0};          // nine-slice borders in pixels: left, bottom, right, top
    float pixelsPerUnit = 100;        // texture pixels per local unit for sprite renderers

    // True when the sprite has nine-slice borders.
    bool isSliced() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
    // The sprite's natural size in local units (pixel size / pixels per unit).
    Vec2 naturalSize() const { return pixelSize / (pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f); }
    // A sprite covering the whole texture.
    static std::shared_ptr<Sprite> fromTexture(std::shared_ptr<Texture> texture, float pixelsPerUnit = 100);
};

} // namespace sm
