#pragma once

namespace game {
// Registers the tap feedback, sound, haptics and progress analytics behaviours under their content
// names: ButtonImpact, SoundManager, SoundDes, VibroManager, GA_EventSpammer.
void registerFeedbackTypes();
} // namespace game
