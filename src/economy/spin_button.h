// SpinButton: the spin wheel's spin button and its close button. One free spin every six hours
// (the profile's "next_spin", Unix seconds); while it is not due the spin button asks for a rewarded
// ad instead. A spin turns the wheel with a linearly falling speed, ticks at every sector change,
// pays the sector it stops on, makes that sector blink until the coins have landed and starts the
// next six-hour wait.
#pragma once

#include "boot/game.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text.h"

#include <array>
#include <string>

namespace game {

class SpinButton final : public Behaviour {
public:
    static constexpr int kSectors = 8;
    static constexpr int kCooldown = 21600; // seconds between free spins
    // Coins of each sector, clockwise from the pointer; the wheel's labels show the same.
    static constexpr std::array<int, kSectors> kPrizes{50, 150, 50, 100, 50, 150, 50, 100};

    static inline Ref<SpinButton> me;  // the spin button (the close button never registers)
    static inline bool spinning = false; // a spin runs or its coins still fly

    int currentSector = 0;
    float angle = 0; // degrees, kept in [0, 360)
    bool waiting = true; // the free spin is not due
    bool noThanks = false; // the close button
    Ref<Text> timerText;
    Ref<SceneObject> adIcon;
    Ref<SceneObject> wheel; // the turning wheel; its CoinsGiver sprays the prize
    std::vector<Ref<SceneObject>> sectors; // highlight overlays, one per sector, normally clear
    std::vector<Ref<Text>> texts;          // prize labels, one per sector

    static constexpr auto fields = std::tuple{
        field("currentSector", &SpinButton::currentSector), field("angle", &SpinButton::angle),
        field("waiting", &SpinButton::waiting), field("noThanks", &SpinButton::noThanks),
        field("timerText", &SpinButton::timerText), field("adIcon", &SpinButton::adIcon),
        field("wheel", &SpinButton::wheel), field("sectors", &SpinButton::sectors), field("texts", &SpinButton::texts)};

    void onFirstFrame() override;
    void frameTick() override;
    // Starts a spin (also the reward of the "spin_again" ad).
    void StartSpin();
    // The countdown and the button's state from "next_spin".
    void Refresh();

    // The sector under the pointer for a wheel angle in [0, 360).
    static int SectorOf(float angle);
    // "NEXT SPIN IN: \n" with h:mm:ss for r > 0 seconds left.
    static std::string CountdownText(int r);

private:
    Routine SpinWheel(float i, float steps);
    Routine Blinking(float i, Ref<Text> txt, Ref<SceneObject> sector);
};

} // namespace game
