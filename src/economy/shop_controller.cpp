#include "economy/shop_controller.h"

#include "audio/sound_manager.h"
#include "audio/vibro_manager.h"
#include "economy/shop_slot.h"
#include "economy/ui_look.h"
#include "platform/scene_object.h"
#include "vehicle/draw_tile.h"
#include "vehicle/vehicle.h"

#include <cmath>

namespace game {

namespace {
std::string key(const std::string& prefix, int i) {
    return prefix + std::to_string(i);
}
} // namespace

void ShopController::onCreate() {
    me = this;
    RefreshShop();
}

SceneObject* ShopController::slot(int i) const {
    return i < 0 ? nullptr : childAt(&object(), static_cast<size_t>(i));
}

void ShopController::RefreshShop() {
    locked.clear();
    for (int i = 0; i < kItems; ++i) {
        SceneObject* s = slot(i);
        if (!s) continue;
        // The item a running unlock lands on is already owned, but keeps its locked look (and its
        // place in the highlight) until the highlight reaches it.
        const int v = m_pending == i ? 0 : prefs().getInt(key(mySlotKey, i));
        SceneObject* icon = childAt(s, 0);
        if (v > 0) {
            if (icon) icon->setActive(true);
            setLook(s, unselected);
            if (!skins) continue;
            SceneObject* badge = childAt(icon, 0);
            if (v == 1) {
                if (badge) badge->setActive(false);
                continue;
            }
            // Offered skins show the ad badge and stay in the random unlock's pool.
            if (badge) badge->setActive(true);
        }
        locked.push_back(s);
    }
    // During an unlock the selection is already the prize, which is not shown until it is reached.
    const int chosen = prefs().getInt(myKey);
    if (m_pending != chosen) setLook(slot(chosen), selected);

    for (SceneObject* body : engine().findAllWithTag("body"))
        if (auto* tile = body->getBehaviour<DrawTile>()) tile->Paint();

    if (ragdollParent) {
        Transform& parent = ragdollParent->transform();
        for (size_t c = 0; c < parent.childCount(); ++c) parent.child(c).object().setActive(false);
        if (SceneObject* current = childAt(ragdollParent.get(), static_cast<size_t>(std::max(0, prefs().getInt("skin_item_current")))))
            current->setActive(true);
    }
}

double ShopController::stepDelay(int k, int n) {
    const double f = static_cast<double>(k) / static_cast<double>(n);
    return 0.05 * k + 2 * f * f * f;
}

bool ShopController::UnlockRandom() {
    if (locked.empty()) return false;
    unlocking = true;
    setLook(slot(prefs().getInt(myKey)), unselected);

    const int n = static_cast<int>(locked.size());
    if (n == 1) {
        const ShopSlot* only = locked[0]->getBehaviour<ShopSlot>();
        Unlock(only ? only->id : 0);
        return true;
    }
    const int c = random().range(0, n);
    const int N = c + 30;
    // The item is decided and saved now, with the coins paid for it: the highlight is only the show,
    // and a game closed during it loses nothing.
    if (auto* target = locked[static_cast<size_t>(landingIndex(c, n))]->getBehaviour<ShopSlot>()) {
        m_pending = target->id;
        prefs().setInt(key(mySlotKey, target->id), 1);
        prefs().setInt(myKey, target->id);
    }
    for (int k = 0; k < N; ++k)
        startRoutine(Unlocking(static_cast<float>(k), k % n, k == 0 ? -1 : (k - 1) % n, static_cast<float>(N), k == N - 1));
    return true;
}

Routine ShopController::Unlocking(float i, int obj, int obj_previous, float steps, bool last_step) {
    co_await seconds(stepDelay(static_cast<int>(i), static_cast<int>(steps)));
    VibroManager::Slight();
    SoundManager::Attached();
    // The list is rebuilt by a refresh; a step whose slot is gone just skips its look.
    auto at = [this](int k) -> SceneObject* {
        return k >= 0 && k < static_cast<int>(locked.size()) ? locked[static_cast<size_t>(k)].get() : nullptr;
    };
    setLook(at(obj), selectedLocked);
    if (obj_previous >= 0) setLook(at(obj_previous), unselectedLocked);
    if (!last_step) co_return;
    co_await seconds(0.5);
    // The item was chosen at the tap; a reward that changed the pool meanwhile does not move it.
    const SceneObject* landed = at(obj);
    const ShopSlot* s = landed ? landed->getBehaviour<ShopSlot>() : nullptr;
    Unlock(m_pending.value_or(s ? s->id : 0));
}

void ShopController::Unlock(int i) {
    unlocking = false;
    m_pending.reset();
    VibroManager::Success();
    SoundManager::Coin();
    SoundManager::FinishSplash();
    prefs().setInt(key(mySlotKey, i), 1);
    prefs().setInt(myKey, i);
    // The effect is let go of the slot so that it plays on where it stands.
    if (SceneObject* effect = childAt(slot(i), 1)) {
        effect->setActive(true);
        effect->transform().setParent(object().transform().parent(), true);
        engine().destroy(effect, 1.5);
    }
    RefreshShop();
    if (Vehicle* vehicle = Vehicle::current()) vehicle->Clear();
}

void ShopController::CancelUnlock() {
    stopAllRoutines();
    unlocking = false;
    m_pending.reset();
    RefreshShop();
    for (const Ref<SceneObject>& s : locked) setLook(s.get(), unselectedLocked);
}

} // namespace game
