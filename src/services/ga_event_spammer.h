// GA_EventSpammer: the game's gateway to the game-analytics service and to the attribution
// service's plain in-app events. One lives in every level scene and publishes itself as `me`; it
// names its level events after the scene, keeps per-level attempt counters in the profile and
// reports nine progress steps on the way to the finish.
#pragma once

#include "boot/game.h"

#include <array>
#include <string>

namespace game {

class GA_EventSpammer final : public Behaviour {
public:
    // The level event kinds; the member's name is part of the event name.
    enum class Type {
        enter = 0,
        draw = 1,
        start = 2,
        complete = 3,
        fail = 4,
        continuePlaying = 5,
        rewardedSeen = 6
    };

    static inline Ref<GA_EventSpammer> me;
    std::string level;                   // the active scene's name, the prefix of every level event
    int currentStep = 0;                 // last progress step reported, 0 to 9
    std::array<float, 10> checkPoints{}; // progress thresholds; the first nine are used

    static constexpr auto fields = std::tuple{field("level", &GA_EventSpammer::level),
                                              field("currentStep", &GA_EventSpammer::currentStep),
                                              field("checkPoints", &GA_EventSpammer::checkPoints)};

    // Reports a level event: a design event "<scene> <kind>", and for enter, complete and fail the
    // progression event of the level's (or duel's) attempt counter.
    void Send(Type kind);
    // Sends a design event with exactly `name` ("openShop", "workshopBuy 3", ...).
    void Send(const std::string& name);

    // The member name of a kind ("enter", "continuePlaying").
    static const char* nameOf(Type kind);

    void onCreate() override;
    void onFirstFrame() override;
    void frameTick() override;

private:
    bool isPast(float p, float threshold) const { return m_finishAhead ? p > threshold : p < threshold; }

    bool m_hasCheckPoints = false; // a finish was found on the first frame
    bool m_finishAhead = false;    // the finish lies on the positive side of the origin
};

} // namespace game
