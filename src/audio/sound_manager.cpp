#include "audio/sound_manager.h"

#include "vehicle/vehicle.h"

#include <algorithm>
#include <type_traits>

namespace game {

namespace {

// Asked by most cues and every frame: the setting is read again only once the profile may have
// changed.
bool soundOn() {
    static ProfileValue<bool> on;
    return on.get(prefs(), [] { return prefs().getInt("sound") == 1; });
}

// A throttled cue may play when its flag is still clear; playing sets it until the frame tick.
bool claim(bool& played) {
    if (played) return false;
    played = true;
    return true;
}

// Vehicle.me's active wheels or propellers; nothing while there is no vehicle.
std::optional<int> activeWheels() {
    if (const Vehicle* v = Vehicle::current()) return v->active_wheels;
    return std::nullopt;
}
std::optional<int> activePropellers() {
    if (const Vehicle* v = Vehicle::current()) return v->active_propellers;
    return std::nullopt;
}

} // namespace

// A one-shot cue: the template's copy plays its clip on creation and removes itself (SoundDes).
AudioSource* SoundManager::spawn(Ref<SceneObject> SoundManager::*cue) {
    if (!me) return nullptr;
    SceneObject* original = ((*me).*cue).get();
    if (!original) return nullptr;
    SceneObject* copy = instantiate(*original);
    return copy ? copy->getBehaviour<AudioSource>() : nullptr;
}

void SoundManager::Click() {
    if (soundOn()) spawn(&SoundManager::click);
}

void SoundManager::TurnOnOff() {
    if (soundOn()) spawn(&SoundManager::turn_on_off);
}

void SoundManager::Attached() {
    if (soundOn() && claim(trigger_pop)) spawn(&SoundManager::attached);
}

void SoundManager::NotAttached() {
    if (soundOn()) spawn(&SoundManager::not_attached);
}

void SoundManager::Tick() {
    if (soundOn() && claim(trigger_tick)) spawn(&SoundManager::tick);
}

void SoundManager::Tock() {
    if (soundOn()) spawn(&SoundManager::tock);
}

void SoundManager::CountDown() {
    if (soundOn()) spawn(&SoundManager::countDown);
}

// Coin pitch.
void SoundManager::Coin() {
    if (!soundOn() || !me) return;
    if (AudioSource* source = spawn(&SoundManager::coin)) source->setPitch(std::min(coins_pitch / 10, 2.0f));
    coins_pitch += 0.5f;
    me->startRoutine(me->resetCoinsPitch(coins_pitch));
}

Routine SoundManager::resetCoinsPitch(float v) {
    co_await seconds(1);
    // Only the routine of the latest coin finds its own value still there.
    if (coins_pitch == v) coins_pitch = 10;
}

void SoundManager::CoinFin() {
    if (soundOn() && claim(trigger_coin)) spawn(&SoundManager::coin);
}

void SoundManager::Box() {
    if (!soundOn() || !claim(trigger_box)) return;
    if (AudioSource* source = spawn(&SoundManager::box)) source->setPitch(game::random().range(0.8f, 1.2f));
}

void SoundManager::Firework() {
    if (soundOn()) spawn(&SoundManager::firework);
}

void SoundManager::Swoosh() {
    if (soundOn() && claim(trigger_swoosh)) spawn(&SoundManager::swoosh);
}

void SoundManager::Punch() {
    if (soundOn()) spawn(&SoundManager::punch);
}

void SoundManager::Water(float volume) {
    if (!soundOn()) return;
    if (AudioSource* source = spawn(&SoundManager::water)) source->setVolume(source->volume() * volume);
}

void SoundManager::Saw() {
    if (soundOn() && claim(trigger_saw)) spawn(&SoundManager::saw);
}

void SoundManager::Lose() {
    if (soundOn()) spawn(&SoundManager::lose);
}

void SoundManager::FinishSplash() {
    if (soundOn() && claim(trigger_splash)) spawn(&SoundManager::finish_splash);
}

void SoundManager::Victory() {
    if (soundOn()) spawn(&SoundManager::victory);
}

void SoundManager::onFirstFrame() {
    me = this;
    engine_volume = engine ? engine->volume() : 0;
    propeller_volume = propeller ? propeller->volume() : 0;
    // A missing sound is a content fault worth one line, not a reason to stop the level.
    std::apply(
        [this](const auto&... f) {
            auto check = [this](const auto& fd) {
                using M = std::remove_cvref_t<decltype(this->*(fd.member))>;
                if constexpr (!std::is_arithmetic_v<M>)
                    if (!(this->*(fd.member)))
                        log::warn("SoundManager on '" + object().name() + "': field '" + fd.name +
                                  "' is not set");
            };
            (check(f), ...);
        },
        fields);
}

// Frame tick.
void SoundManager::frameTick() {
    const int old = i;
    i += 1;
    trigger_pop = false;
    trigger_box = false;
    trigger_saw = false;
    trigger_splash = false;
    trigger_swoosh = false;
    if (old % 2 != 0) trigger_tick = false;
    trigger_coin = false;
    count_draw += 1;
    if (count_draw > 4) StopDraw();
    // 4. and 5. Without a vehicle there is nothing to tell: the loops stay as they are.
    if (engine_on) {
        const std::optional<int> wheels = activeWheels();
        if (wheels && *wheels <= 0) StopEngine();
    }
    if (propeller_on) {
        const std::optional<int> propellers = activePropellers();
        if (propellers && *propellers <= 0) StopPropeller();
    }
}

// Drawing loop.
void SoundManager::StartDraw() {
    count_draw = 0;
    if (!soundOn() || is_drawing) return;
    is_drawing = true;
    if (me && me->drawing) me->drawing->play();
}

void SoundManager::StopDraw() {
    if (!soundOn()) return;
    is_drawing = false;
    if (me && me->drawing) me->drawing->stop();
}

// Engine and propeller loops.
void SoundManager::StartEngine() {
    if (!soundOn() || !me) return;
    const std::optional<int> wheels = activeWheels();
    if (!wheels || *wheels <= 0) return;
    me->engine_on = true;
    for (int k = 0; k < 10; ++k)
        me->startRoutine(me->fadeIn(me->engine, engine_volume, k));
}

void SoundManager::StopEngine() {
    if (!soundOn() || !me) return;
    me->engine_on = false;
    for (int k = 0; k < 10; ++k)
        me->startRoutine(me->fadeOut(me->engine, engine_volume, me->engine_on, k));
}

void SoundManager::StartPropeller() {
    if (!soundOn() || !me) return;
    const std::optional<int> propellers = activePropellers();
    if (!propellers || *propellers <= 0) return;
    me->propeller_on = true;
    for (int k = 0; k < 10; ++k)
        me->startRoutine(me->fadeIn(me->propeller, propeller_volume, k));
}

void SoundManager::StopPropeller() {
    if (!soundOn() || !me) return;
    me->propeller_on = false;
    for (int k = 0; k < 10; ++k)
        me->startRoutine(me->fadeOut(me->propeller, propeller_volume, me->propeller_on, k));
}

// Fade-in steps ignore the on flag: a stop during a fade-in runs both ramps until the fade-out's
// last step silences and stops the source.
Routine SoundManager::fadeIn(Ref<AudioSource>& source, const float& volume, int k) {
    co_await seconds(k * 0.05);
    if (!source) co_return;
    if (k == 0) source->play();
    source->setVolume(volume * static_cast<float>(k + 1) / 10);
}

Routine SoundManager::fadeOut(Ref<AudioSource>& source, const float& volume, const bool& on, int k) {
    co_await seconds(k * 0.05);
    if (on || !source) co_return;
    if (k == 9) source->stop();
    source->setVolume(volume - volume * static_cast<float>(k + 1) / 10);
}

} // namespace game
