#include "services/ad_checker.h"

#include "platform/render/image.h"
#include "platform/render/sprite_renderer.h"
#include "services/ad_placements.h"

namespace game {

void AdChecker::Check() {
    const bool ready =
        Ad_Rewar::me && services().ads().isReady(services::AdFormat::rewarded, Ad_Rewar::me->adUnitId);
    // Only changes are drawn: the authored sprite stays until the first time no ad is ready.
    if (ready && !available) {
        available = true;
        showSprite(activatedSprite);
    } else if (!ready && available) {
        available = false;
        showSprite(deactivatedSprite);
    }
}

void AdChecker::showSprite(const std::shared_ptr<Sprite>& sprite) {
    // World buttons draw with a sprite renderer, screen buttons with an image.
    if (SpriteRenderer* r = object().getBehaviour<SpriteRenderer>()) r->sprite = sprite;
    else if (Image* img = object().getBehaviour<Image>()) img->sprite = sprite;
}

} // namespace game
