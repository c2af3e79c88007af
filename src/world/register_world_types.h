// Registers the level world's behaviours by content name and publishes the road pieces' meshes. Call
// once at start-up, with the other registrations and before content is opened.
#pragma once

namespace game {

void registerWorldTypes();

} // namespace game
