/*
 * Keeps INTERNET_CONNECTED false while the network is unreachable, polling every half second, then
 * fades the sign out and removes its object; a connection on the first frame skips both fades.
 */
#include "boot/internet_checker.h"

#include "platform/render/image.h"

namespace game {

bool InternetChecker::isOnline() {
    return services().reachability().networkReachability() != services::NetworkReachability::notReachable;
}

void InternetChecker::setSignAlpha(float alpha) {
    if (Image* sign = object().getBehaviour<Image>()) sign->color = Color{1, 1, 1, alpha};
}

void InternetChecker::onFirstFrame() {
    INTERNET_CONNECTED = false;
    if (isOnline()) {
        INTERNET_CONNECTED = true;
        destroy(&object());
        return;
    }
    // Fully shown after 0.45 s.
    for (int i = 0; i < 10; ++i) startRoutine(FadeIn(i));
    // The last fade-in step runs at 0.45 s, so a fade-out begun by this check cannot overlap it.
    invoke("Check", 0.5, &InternetChecker::Check);
}

Routine InternetChecker::FadeIn(int i) {
    co_await seconds(0.05 * i);
    setSignAlpha((i + 1) / 10.0f);
}

void InternetChecker::Check() {
    if (!isOnline()) {
        invoke("Check", 0.5, &InternetChecker::Check);
        return;
    }
    for (int i = 0; i < 10; ++i) startRoutine(FadeOut(i));
}

Routine InternetChecker::FadeOut(int i) {
    co_await seconds(0.05 * i);
    setSignAlpha((9 - i) / 10.0f);
    // Only the last step, at alpha 0, opens the gate.
    if (i == 9) {
        INTERNET_CONNECTED = true;
        destroy(&object());
    }
}

} // namespace game
