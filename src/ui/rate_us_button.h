// The rate panel: five star buttons (StartScript) choose a rating, the send button (RateUsButton)
// records it and opens the store page for three stars or more; the later button goes on.
#pragma once

#include "boot/game.h"
#include "platform/render/sprite.h"
#include "platform/render/text.h"

#include <memory>
#include <vector>

namespace game {

class RateUsButton final : public Behaviour {
public:
    bool noThanks = false;                // the later button
    std::shared_ptr<Sprite> activeSprite; // the send button's look once a star is chosen
    Ref<Text> thanksText;                 // the panel's message
    int rating = 0;                       // the chosen number of stars

    static constexpr auto fields = std::tuple{
        field("noThanks", &RateUsButton::noThanks), field("activeSprite", &RateUsButton::activeSprite),
        field("thanksText", &RateUsButton::thanksText), field("rating", &RateUsButton::rating)};

    void Activate(int stars);
    void frameTick() override;
    void Restart();

private:
    bool m_sent = false; // the rating has been sent; the panel is on its way out
};

class StartScript final : public Behaviour {
public:
    int myID = 1;                         // this star's number, 1 to 5
    std::vector<Ref<SceneObject>> allStars; // the five filled-star images, in order
    Ref<RateUsButton> rateButton;

    static constexpr auto fields = std::tuple{field("myID", &StartScript::myID),
                                              field("allStars", &StartScript::allStars),
                                              field("rateButton", &StartScript::rateButton)};

    void frameTick() override;
};

} // namespace game
