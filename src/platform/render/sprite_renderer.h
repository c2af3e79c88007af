// Sprite renderer: a sprite drawn as a rectangle in the object's xy plane (facing -z), tinted by a
// colour. Sliced sprites keep their borders at any drawn size.
#pragma once

#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/render/sprite.h"

#include <memory>
#include <tuple>

namespace sm {

class SpriteRenderer : public Behaviour {
public:
    std::shared_ptr<Sprite> sprite; // nullptr: a plain rectangle
    Color color{1, 1, 1, 1};
    Vec2 size{0, 0}; // drawn size in local units; zero: the sprite's natural size
    bool flipX = false;
    bool flipY = false;
    int sortingOrder = 0; // higher draws later among transparent things

    static constexpr auto fields = std::tuple{
        field("sprite", &SpriteRenderer::sprite), field("color", &SpriteRenderer::color),
        field("size", &SpriteRenderer::size),     field("flipX", &SpriteRenderer::flipX),
        field("flipY", &SpriteRenderer::flipY),   field("sortingOrder", &SpriteRenderer::sortingOrder)};

    // The size drawn now, in local units.
    Vec2 drawnSize() const;
};

} // namespace sm
