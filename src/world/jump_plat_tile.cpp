#include "world/jump_plat_tile.h"

#include "audio/sound_manager.h"

namespace game {

void JumpPlatTile::onFirstFrame() {
    // 1.
    if (myRend) myColor = myRend->ownMaterial().color;
}

void JumpPlatTile::HighLight() {
    // 2.
    if (highlighted) return;
    highlighted = true;
    if (myRend)
        myRend->ownMaterial().color = Color{(myColor.r + 1) * 0.5f, (myColor.g + 1) * 0.5f,
                                            (myColor.b + 1) * 0.5f, (myColor.a + 1) * 0.5f};
    if (transform().position().z < 5) SoundManager::Attached();
}

void JumpPlatTile::Deactivate() {
    // 3.
    if (!highlighted) return;
    highlighted = false;
    if (myRend) myRend->ownMaterial().color = myColor;
}

void JumpPlatTile::Blink() {
    // 4.
    highlighted = false;
    if (!myRend) return;
    Material& m = myRend->ownMaterial();
    m.color = Color{1, 1, 1, 1};
    m.setColor("_EmissionColor", Color{1, 1, 1, 1});
}

} // namespace game
