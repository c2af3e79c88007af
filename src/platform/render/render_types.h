// Registers the rendering and UI behaviours under their content names and installs the asset
// loaders. Call once at start-up, before content is opened (the app and content tests do).
//
// Behaviours: "Camera", "Light", "MeshFilter", "MeshRenderer", "SpriteRenderer", "Canvas", "Image",
// "Text", "ParticleSystem", "Animator", "AnimatorController".
// Assets by name:
//   Mesh          primitives (mesh.h) or content/meshes/<name>.json
//   Material      content/materials/<name>.json, or "default" (white, lit)
//   Texture       content/textures/<name>.png, or built in: white, checker, road, water, grid
//   Sprite        content/sprites/<name>.png (+ <name>.json), or built in (builtinSpriteNames())
//   AnimationClip content/animations/<name>.json
// Names are relative paths without ".." (e.g. "ui/panel").
#pragma once

#include <string>
#include <vector>

namespace sm {

void registerRenderTypes();
// Names of the built-in sprites and textures (art made in code).
std::vector<std::string> builtinSpriteNames();
std::vector<std::string> builtinTextureNames();

} // namespace sm
