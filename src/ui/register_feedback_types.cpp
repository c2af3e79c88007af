/*
 * Adds the button feedback, sound, vibration and analytics event behaviours to BehaviourTypes,
 * each under a string that equals its class name.
 */
#include "ui/register_feedback_types.h"

#include "audio/sound_des.h"
#include "audio/sound_manager.h"
#include "audio/vibro_manager.h"
#include "services/ga_event_spammer.h"
#include "ui/button_impact.h"

namespace game {

void registerFeedbackTypes() {
    BehaviourTypes::add<ButtonImpact>("ButtonImpact");
    BehaviourTypes::add<SoundManager>("SoundManager");
    BehaviourTypes::add<SoundDes>("SoundDes");
    BehaviourTypes::add<VibroManager>("VibroManager");
    BehaviourTypes::add<GA_EventSpammer>("GA_EventSpammer");
}

} // namespace game
