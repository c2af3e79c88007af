/*
 * Eases a row toward pos, which equals its own height until Scroll lowers it by scrollSize.
 * LeaderBoard must fill in the sizes before then.
 */
#include "economy/leader_slot.h"

#include "audio/sound_manager.h"
#include "audio/vibro_manager.h"
#include "economy/leader_board.h"
#include "platform/scene_object.h"

#include <algorithm>

namespace game {

void LeaderSlot::onFirstFrame() {
    pos = transform().localPosition().y;
    invoke("Scroll", 0.5, &LeaderSlot::Scroll);
}

void LeaderSlot::Scroll() {
    scrollStarted = true;
    pos = transform().localPosition().y - scrollSize;
    if (pos < 0) pushMe = true;
}

void LeaderSlot::frameTick() {
    if (fixBug) return;
    Vec3 p = transform().localPosition();
    // The pace rises from 1 % of the remaining way per frame to 11 % as the row nears its target.
    const float a = (1 - (p.y - pos) / scrollSize) * 0.1f;
    // Before Scroll runs the remaining way is 0 and a is already 0.1, so scrollStarted holds the
    // splash back. Afterwards it fires within 0.1 % of scrollSize, 1.89 units for 1890.
    if (a > 0.0999f && first && scrollStarted && !scrollFinished) {
        scrollFinished = true;
        first->SpawnSplash();
        VibroManager::Success();
        SoundManager::Tock();
    }
    p.y += (pos - p.y) * std::clamp(a + 0.01f, 0.0f, 1.0f);
    transform().setLocalPosition(p);
    // Clearing pushMe limits the tick and the extra row of travel to one time.
    if (p.y < slotSize && pushMe) {
        VibroManager::Slight();
        SoundManager::Tick();
        pushMe = false;
        pos -= slotSize;
    }
}

} // namespace game
