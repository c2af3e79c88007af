// ImageFader: the level's splash image fades out within a quarter of a second, then its panel goes.
#pragma once

#include "boot/game.h"
#include "platform/render/text.h"

namespace game {

class ImageFader final : public Behaviour {
public:
    void onFirstFrame() override;

private:
    Routine FadeOut(float i);
};

// NoThanksFader: an offer panel's no-thanks text stays hidden and untappable for a second, then
// fades in and becomes tappable once fully shown, so the offer is seen first.
class NoThanksFader final : public Behaviour {
public:
    Ref<Text> txt;

    void onCreate() override;

private:
    Routine Fade(float i);
};

} // namespace game
