#include "economy/coins_giver.h"

#include "audio/sound_manager.h"
#include "audio/vibro_manager.h"
#include "boot/level_manager.h"
#include "economy/spin_button.h"
#include "level/camera_object.h"

#include <cmath>

namespace game {

namespace {
void show(const Ref<SceneObject>& panel, bool on) {
    if (panel) panel->setActive(on);
}
} // namespace

void CoinsGiver::onFirstFrame() { me = this; }

void CoinsGiver::onDisable() {
    // The coins of a spray die with their giver's panel (a closed wheel, a scene change). The
    // spray must not stay "running" for ever, or every later win panel would ignore its buttons;
    // a wheel is released as its last coin would have done. The coins themselves are paid already.
    if (!SPRAYING || s_spraying.get() != this) return;
    SPRAYING = false;
    COINS = 0;
    s_spraying.reset();
    if (postAction == PostAction::wheel) SpinButton::spinning = false;
}

void CoinsGiver::Spray(int coins, PostAction _postAction) {
    COINS = coins;
    SPRAYING = true;
    postAction = _postAction;
    s_spraying = this;
    Transform* parent = transform().parent();
    for (int c = 0; c < coins && coinPrefab; ++c) {
        SceneObject* coin = instantiate(*coinPrefab, parent, false);
        coin->transform().setLocalPosition(transform().localPosition() + Vec3(0, 0, -25));
        const int angle = random().range(0, 360);
        const float speed = random().range(0.05f, 0.2f);
        for (int k = 0; k < steps; ++k) startRoutine(Burst(k, steps, coin, angle, speed));
    }
    // Without a coin to land (none paid, or no coin template) the follow-up runs at once.
    if (coins <= 0 || !coinPrefab || steps <= 0) {
        COINS = 1;
        FinalizeIt();
    }
}

Routine CoinsGiver::Burst(int k, int stepsOfCoin, Ref<SceneObject> coin, int angle, float speed) {
    co_await seconds(k * 0.01);
    if (!coin) co_return;
    Transform& t = coin->transform();
    // Out along `angle` in the panel's plane, fast at first and slower at every step.
    t.setLocalEulerAngles(Vec3(0, 0, static_cast<float>(angle)));
    t.translate(Vec3(0, speed * static_cast<float>(stepsOfCoin - k) / 1000.0f, 0));
    t.setLocalEulerAngles(Vec3(0));
    if (static_cast<float>(k) <= static_cast<float>(stepsOfCoin) - 1.5f) co_return;
    // The burst is over: the coin heads for the counter, taking more steps the farther it is.
    const Vec3 from = t.position();
    int n = 1;
    if (target) {
        const float own = glm::length(transform().position() - target->transform().position());
        const float left = glm::length(from - target->transform().position());
        n = own > 0 ? static_cast<int>(left * static_cast<float>(flySteps) / own) : 1;
    }
    // A coin that ended its burst right at the counter still lands, in a single step.
    if (n < 1) n = 1;
    for (int j = 0; j < n; ++j) startRoutine(Fly(j, n, coin, from));
}

Routine CoinsGiver::Fly(int j, int n, Ref<SceneObject> coin, Vec3 start) {
    co_await seconds(j * 0.01);
    if (!coin) {
        // The coin went with something else; it still counts as landed so the follow-up runs.
        if (static_cast<float>(j) > static_cast<float>(n) - 1.5f) FinalizeIt();
        co_return;
    }
    const float t = std::clamp(static_cast<float>(j + 1) / static_cast<float>(n), 0.0f, 1.0f);
    // The counter is read at every step, so a moving counter is followed.
    const Vec3 to = target ? target->transform().position() : start;
    coin->transform().setPosition(start + (to - start) * t);
    if (static_cast<float>(j) <= static_cast<float>(n) - 1.5f) co_return;
    VibroManager::Slight();
    SoundManager::CoinFin();
    destroy(coin.get());
    FinalizeIt();
}

void CoinsGiver::FinalizeIt() {
    const int before = COINS;
    COINS -= 1;
    if (before != 1) return;
    SPRAYING = false;
    s_spraying.reset();
    switch (postAction) {
    case PostAction::wheel:
        SpinButton::spinning = false;
        break;
    case PostAction::leaderboard:
        PostWin();
        break;
    case PostAction::restart:
    case PostAction::showOffer:
        break;
    }
}

bool CoinsGiver::IsSkinAvailable() const {
    // A driver skin neither owned nor already offered; the starting skin is not looked at.
    for (int i = 1; i <= 8; ++i)
        if (prefs().getInt("skin_item_" + std::to_string(i)) <= 0) return true;
    return false;
}

CoinsGiver::AfterWin CoinsGiver::PostWinChoice(int L, bool appRated, bool skinAvailable) {
    if ((L == 5 || (L >= 6 && L % 10 == 1)) && !appRated) return AfterWin::rate;
    if (L >= 6 && (L % 10 == 3 || L % 10 == 8) && skinAvailable) return AfterWin::skinOffer;
    if (L >= 6 && L % 5 == 0) return AfterWin::duelOffer;
    return AfterWin::nextLevel;
}

void CoinsGiver::PostWin() {
    CAMERA_OBJECT* scr = CAMERA_OBJECT::current();
    if (LevelManager::PVP) {
        if (scr) {
            show(scr->winPVP_UI_canvas, false);
            show(scr->leaderboardCanvas, true);
        }
        return;
    }
    // The level controller raised "level" when it showed the win panel.
    const int L = prefs().getInt("level") - 1;
    const AfterWin next = PostWinChoice(L, prefs().hasKey("app_rated"), IsSkinAvailable());
    Ref<SceneObject> panel;
    if (scr) {
        if (next == AfterWin::rate) panel = scr->rateCanvas;
        else if (next == AfterWin::skinOffer) panel = scr->skinOfferCanvas;
        else if (next == AfterWin::duelOffer) panel = scr->PVP_UI_canvas;
    }
    // A panel the scene does not carry is never a dead end: the next level loads instead.
    if (next != AfterWin::nextLevel && panel) {
        show(scr->win_UI_canvas, false);
        show(panel, true);
        return;
    }
    if (LevelManager::me) LevelManager::me->LoadLevel(false);
}

} // namespace game
