// UI image: a sprite (or a plain rectangle) tinted by a colour, laid out in canvas units. Sliced
// sprites keep their borders (one canvas unit per border pixel times `borderScale`).
#pragma once

#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/render/canvas.h"
#include "platform/render/sprite.h"

#include <memory>
#include <tuple>

namespace sm {

class Image : public Behaviour {
public:
    Color color{1, 1, 1, 1};
    std::shared_ptr<Sprite> sprite; // nullptr: a filled rectangle in `color`
    Vec2 size{100, 100};            // width and height in canvas units
    Vec2 pivot{0.5f, 0.5f};         // the point of the rectangle at the local origin (0..1)
    float borderScale = 1;          // sliced sprites: canvas units per border pixel
    bool preserveAspect = false;    // fit the sprite inside `size` keeping its proportions

    static constexpr auto fields = std::tuple{
        field("color", &Image::color),
        field("sprite", &Image::sprite),
        field("size", &Image::size),
        field("pivot", &Image::pivot),
        field("borderScale", &Image::borderScale),
        field("preserveAspect", &Image::preserveAspect),
    };

    // The rectangle in local units: x min, y min, width, height.
    Rect rect() const { return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }
};

} // namespace sm
