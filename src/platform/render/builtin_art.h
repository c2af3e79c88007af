// Private: the game's own procedural art, drawn in code (nothing is downloaded); a sprite's pixels are
// painted into the shared atlas when the atlas is first read.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace sm {

class Sprite;
class Texture;

// A built-in sprite by name, or nullptr.
std::shared_ptr<Sprite> makeBuiltinSprite(const std::string& name);
// A built-in texture by name, or nullptr.
std::shared_ptr<Texture> makeBuiltinTexture(const std::string& name);
std::vector<std::string> builtinSpriteNames();
std::vector<std::string> builtinTextureNames();

} // namespace sm
