/*
 * Tints the tile's own material between the colour saved on the first frame and a lighter one,
 * with the highlighted flag letting each change through once.
 */
#include "world/jump_plat_tile.h"

#include "audio/sound_manager.h"

namespace game {

void JumpPlatTile::onFirstFrame() {
    if (myRend) myColor = myRend->ownMaterial().color;
}

void JumpPlatTile::HighLight() {
    if (highlighted) return;
    highlighted = true;
    // Each channel is averaged with 1, alpha included: 0.2 becomes 0.6.
    if (myRend)
        myRend->ownMaterial().color = Color{(myColor.r + 1) * 0.5f, (myColor.g + 1) * 0.5f,
                                            (myColor.b + 1) * 0.5f, (myColor.a + 1) * 0.5f};
    if (transform().position().z < 5) SoundManager::Attached();
}

void JumpPlatTile::Deactivate() {
    if (!highlighted) return;
    highlighted = false;
    if (myRend) myRend->ownMaterial().color = myColor;
}

void JumpPlatTile::Blink() {
    // With the flag cleared, a later Deactivate returns early and the white stays.
    highlighted = false;
    if (!myRend) return;
    Material& m = myRend->ownMaterial();
    m.color = Color{1, 1, 1, 1};
    m.setColor("_EmissionColor", Color{1, 1, 1, 1});
}

} // namespace game
