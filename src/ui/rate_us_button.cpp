/*
 * Takes a star choice, reports it and leaves the panel through LevelManager. A star's StartScript
 * passes its number to RateUsButton::Activate, which keeps it in `rating` for the send tap. That
 * tap stores `app_rated`, sends the event and has Restart called a second later; the `noThanks`
 * button stores no rating and restarts at once.
 */
#include "ui/rate_us_button.h"

#include "boot/level_manager.h"
#include "platform/render/image.h"
#include "platform/render/sprite_renderer.h"
#include "services/ga_event_spammer.h"
#include "ui/button_impact.h"

namespace game {

namespace {
void sendDesign(const std::string& name) {
    if (GA_EventSpammer::me) GA_EventSpammer::me->Send(name);
    else services().analytics().addDesignEvent(name);
}
} // namespace

void RateUsButton::Activate(int stars) {
    // Stored before the sprite check, so the choice counts even when there is no picture to swap
    // in.
    rating = stars;
    if (!activeSprite) return;
    if (Image* img = object().getBehaviour<Image>()) img->sprite = activeSprite;
    else if (SpriteRenderer* sr = object().getBehaviour<SpriteRenderer>()) sr->sprite = activeSprite;
}

void RateUsButton::frameTick() {
    ButtonImpact* tap = object().getBehaviour<ButtonImpact>();
    if (!tap || !tap->tap_completed) return;
    tap->tap_completed = false;
    if (noThanks) {
        sendDesign("AppRated_later");
        Restart();
        return;
    }
    // One rating per panel: a second tap during the thank-you second sends nothing more.
    if (m_sent) return;
    m_sent = true;
    if (thanksText) thanksText->text = "THANKS!";
    prefs().setInt("app_rated", 1);
    sendDesign("AppRated_" + std::to_string(rating));
    if (rating > 2) services().store().openStorePage();
    invoke("Restart", 1, &RateUsButton::Restart);
}

void RateUsButton::Restart() {
    if (LevelManager::me) LevelManager::me->LoadLevel(false);
}

void StartScript::frameTick() {
    ButtonImpact* tap = object().getBehaviour<ButtonImpact>();
    if (!tap || !tap->tap_completed) return;
    tap->tap_completed = false;
    // With myID 3, entries 0 to 2 are switched on and 3 and 4 off, so a lower choice also clears
    // the higher stars.
    for (size_t i = 0; i < allStars.size(); ++i)
        if (allStars[i]) allStars[i]->setActive(static_cast<int>(i) < myID);
    if (rateButton) rateButton->Activate(myID);
}

} // namespace game
