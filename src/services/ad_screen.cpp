#include "services/ad_screen.h"

#include "platform/time.h"

#include <cmath>
#include <utility>
#include <glm/geometric.hpp>

namespace game {

using services::AdFormat;

namespace {
void setActive(const Ref<SceneObject>& object, bool on) {
    if (object && object->activeSelf() != on) object->setActive(on);
}
} // namespace

void AdScreen::onCreate() {
    // The ad's countdown and buttons go on while the game stands still under it.
    setRunsWhilePaused(true);
    m_ads = &services().ads();
    m_ads->setPresenter(this);
    showAll(false, false);
    setActive(banner, false);
}

void AdScreen::onDestroy() {
    // A registry replaced since (tests) has forgotten this screen already.
    if (m_ads && m_ads == &services().ads()) m_ads->setPresenter(nullptr);
    m_ads = nullptr;
    if (std::exchange(m_holdsGame, false)) engine().setPaused(false);
}

void AdScreen::showAll(bool fullScreenOn, bool appOpenOn) {
    setActive(fullScreen, fullScreenOn);
    setActive(appOpenCard, appOpenOn);
    setActive(blocker, fullScreenOn || appOpenOn);
}

void AdScreen::adOpened(const services::AdPanel& panel) {
    const bool card = panel.format == AdFormat::appOpen;
    showAll(!card, card);
    setActive(closeButton, false);
    setActive(appOpenClose, false);
    setActive(interArt, panel.format != AdFormat::rewarded);
    setActive(rewardArt, panel.format == AdFormat::rewarded);
    if (headline) headline->text = panel.format == AdFormat::rewarded ? rewardedHeadline : interstitialHeadline;
    if (footer) footer->text = panel.format == AdFormat::rewarded ? rewardedPromise : "";
    m_pressOpened = engine().input().pointerDown();
    // A full-window ad covers the whole game: the game holds still behind it, where nobody sees
    // the preview fly, the car drive or a timer run out, and goes on where it stopped once the ad
    // closes.
    m_holdsGame = true;
    engine().setPaused(true);
}

void AdScreen::adClosed(const services::AdPanel&) {
    showAll(false, false);
    if (std::exchange(m_holdsGame, false)) engine().setPaused(false);
}

void AdScreen::bannerChanged(const services::BannerState& state) {
    setActive(banner, state.loaded && state.visible);
}

void AdScreen::frameTick() {
    if (!m_ads || m_ads != &services().ads()) return;
    const services::AdPanel& panel = m_ads->panel();
    if (!panel.showing) return;
    const bool card = panel.format == AdFormat::appOpen;
    const int left = static_cast<int>(std::ceil(panel.secondsLeft(Time::launchTimeAsDouble())));
    Text* label = card ? appOpenCountdown.get() : countdown.get();
    if (label) {
        if (panel.closeAllowed) label->text = "";
        else if (panel.format == AdFormat::rewarded) label->text = "Reward in " + std::to_string(left);
        else label->text = "Close in " + std::to_string(left);
    }
    setActive(card ? appOpenClose : closeButton, panel.closeAllowed);
    if (footer && panel.format == AdFormat::rewarded && panel.rewardEarned) footer->text = rewardedEarned;

    // The press that lands on the ad: the close button once it shows, the advert itself otherwise.
    const Input& in = engine().input();
    if (std::exchange(m_pressOpened, false) || !in.pointerDown()) return;
    const Vec2 at = in.pixelToCanvas(in.pointerPosition());
    if (panel.closeAllowed && glm::length(at - closeCentre) <= closeRadius) m_ads->pressClose();
    else m_ads->pressAd();
}

} // namespace game
