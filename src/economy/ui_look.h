// Small helpers for the shop, wheel and ranking panels: their frames and overlays are images on a
// canvas or sprite renderers elsewhere, and the behaviours treat both alike.
#pragma once

#include "boot/game.h"
#include "platform/render/image.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text.h"

#include <memory>

namespace game {

// Shows `sprite` on the object's image or sprite renderer (whichever it has).
inline void setLook(SceneObject* object, const std::shared_ptr<Sprite>& sprite) {
    if (!object) return;
    if (auto* image = object->getBehaviour<Image>()) image->sprite = sprite;
    else if (auto* renderer = object->getBehaviour<SpriteRenderer>()) renderer->sprite = sprite;
}

// The tint of the object's image or sprite renderer.
inline void setTint(SceneObject* object, Color colour) {
    if (!object) return;
    if (auto* image = object->getBehaviour<Image>()) image->color = colour;
    else if (auto* renderer = object->getBehaviour<SpriteRenderer>()) renderer->color = colour;
}

// Child `i` of an object, or nullptr.
inline SceneObject* childAt(SceneObject* object, size_t i) {
    if (!object || i >= object->transform().childCount()) return nullptr;
    return &object->transform().child(i).object();
}

} // namespace game
