// SoundManager: the game's single sound front. Static cues that any behaviour calls by name, each of
// which instantiates an authored one-shot sound template; three looping sounds (drawing, engine,
// propeller) with short fades; and a guard that plays each noisy cue at most once per frame. Every
// cue plays only while the profile's "sound" is exactly 1. One manager lives in each level scene and
// publishes itself as `me` on its first frame; without one, cues do nothing.
#pragma once

#include "boot/game.h"
#include "platform/audio/audio_source.h"

namespace game {

class SoundManager final : public Behaviour {
public:
    // One-shot sound templates, one per cue.
    Ref<SceneObject> click, turn_on_off, attached, not_attached, tick, tock, countDown, coin, box, firework,
        swoosh, punch, water, saw, lose, finish_splash, victory;
    // Looping sounds. Content refers to an audio source by its object, so each loop sits on its own
    // child of the manager's object.
    Ref<AudioSource> drawing, engine, propeller;
    int i = 0;                 // frame counter of the frame tick
    bool engine_on = false;    // the engine loop is on or fading in
    bool propeller_on = false; // the propeller loop is on or fading in

    static inline Ref<SoundManager> me;
    // Already played in this frame (trigger_tick: in this pair of frames).
    static inline bool trigger_box = false, trigger_saw = false, trigger_splash = false,
                       trigger_swoosh = false, trigger_pop = false, trigger_tick = false,
                       trigger_coin = false;
    static inline float coins_pitch = 10;     // pitch of the next coin cue, times 10
    static inline bool is_drawing = false;    // the drawing loop is playing
    static inline int count_draw = 0;         // frame ticks since the last StartDraw
    static inline float engine_volume = 0;    // full volume of the engine loop
    static inline float propeller_volume = 0; // full volume of the propeller loop

    static constexpr auto fields = std::tuple{field("click", &SoundManager::click),
                                              field("turn_on_off", &SoundManager::turn_on_off),
                                              field("attached", &SoundManager::attached),
                                              field("not_attached", &SoundManager::not_attached),
                                              field("tick", &SoundManager::tick),
                                              field("tock", &SoundManager::tock),
                                              field("countDown", &SoundManager::countDown),
                                              field("coin", &SoundManager::coin),
                                              field("box", &SoundManager::box),
                                              field("firework", &SoundManager::firework),
                                              field("swoosh", &SoundManager::swoosh),
                                              field("punch", &SoundManager::punch),
                                              field("water", &SoundManager::water),
                                              field("saw", &SoundManager::saw),
                                              field("lose", &SoundManager::lose),
                                              field("finish_splash", &SoundManager::finish_splash),
                                              field("victory", &SoundManager::victory),
                                              field("drawing", &SoundManager::drawing),
                                              field("engine", &SoundManager::engine),
                                              field("propeller", &SoundManager::propeller),
                                              field("i", &SoundManager::i),
                                              field("engine_on", &SoundManager::engine_on),
                                              field("propeller_on", &SoundManager::propeller_on)};

    // One-shot cues; each does nothing unless "sound" is 1.
    // A button pressed; every call.
    static void Click();
    // A gadget switched on or off; every call.
    static void TurnOnOff();
    // A gadget, item or skin attached; once per frame.
    static void Attached();
    // A gadget dropped off the body; every call.
    static void NotAttached();
    // A ranking row or a spin-wheel segment passing; at most once per two frames.
    static void Tick();
    // The lower half of the tick pair; every call.
    static void Tock();
    // One beat of the duel countdown; every call.
    static void CountDown();
    // A coin picked up; every call, climbing in pitch from 1.0 by 0.05 per coin up to 2.0, back to
    // 1.0 after a second without a coin.
    static void Coin();
    // A coin of a reward spray arriving; once per frame, at the template's pitch.
    static void CoinFin();
    // A crate bursting; once per frame, at a random pitch in [0.8, 1.2].
    static void Box();
    // Fireworks lighting; every call.
    static void Firework();
    // A glove punch starting; once per frame.
    static void Swoosh();
    // A glove hitting; every call.
    static void Punch();
    // A splash; every call, the template's volume times `volume` (0..1).
    static void Water(float volume);
    // A saw biting; once per frame.
    static void Saw();
    // The lose panel appearing; every call.
    static void Lose();
    // The finish reached or a skin unlocked; once per frame.
    static void FinishSplash();
    // The win panel appearing; every call.
    static void Victory();

    // Keeps the drawing loop playing: called every frame the finger draws; the loop stops on the
    // fifth frame tick without a call.
    static void StartDraw();
    // Stops the drawing loop (the manager's frame tick calls it).
    static void StopDraw();
    // Fades the engine loop in over 0.45 s, if the vehicle has active wheels.
    static void StartEngine();
    // Fades the engine loop out over 0.45 s and then stops it; a StartEngine meanwhile cancels that.
    static void StopEngine();
    // Fades the propeller loop in over 0.45 s, if the vehicle has active propellers.
    static void StartPropeller();
    // Fades the propeller loop out over 0.45 s, as StopEngine does.
    static void StopPropeller();

    void onFirstFrame() override;
    void frameTick() override;

private:
    // Instantiates the cue's template and returns its audio source (nullptr without a manager, a
    // template or a source).
    static AudioSource* spawn(Ref<SceneObject> SoundManager::*cue);
    Routine resetCoinsPitch(float v);
    Routine fadeIn(Ref<AudioSource>& source, const float& volume, int k);
    Routine fadeOut(Ref<AudioSource>& source, const float& volume, const bool& on, int k);
};

} // namespace game
