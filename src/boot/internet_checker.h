// InternetChecker: the connectivity gate on the "no connection" sign of a level scene. The game is
// played only while the device reports a network connection.
#pragma once

#include "boot/game.h"

namespace game {

class InternetChecker final : public Behaviour {
public:
    static inline bool INTERNET_CONNECTED = false; // the game may be played

    void onFirstFrame() override;

    static bool isOnline();

private:
    void Check();
    Routine FadeIn(int i);
    Routine FadeOut(int i);
    void setSignAlpha(float alpha);
};

} // namespace game
