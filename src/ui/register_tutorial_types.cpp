/*
 * Enters the finger and hint behaviours into the shared BehaviourTypes registry; the quoted names
 * are content keys and must survive any renaming of the classes.
 */
#include "ui/register_tutorial_types.h"

#include "ui/finger_controller.h"
#include "ui/hard_hint.h"

namespace game {

void registerTutorialTypes() {
    BehaviourTypes::add<FingerController>("FingerController");
    BehaviourTypes::add<Finger>("Finger");
    BehaviourTypes::add<HintDrawShape>("HintDrawShape");
    BehaviourTypes::add<TutorRagdollIcon>("TutorRagdollIcon");
    BehaviourTypes::add<HardHint>("HardHint");
    BehaviourTypes::add<StopHint>("StopHint");
}

} // namespace game
