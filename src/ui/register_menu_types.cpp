/*
 * Ties the C++ behaviour classes to the strings that the content uses for them. Each string is a
 * lookup key that must match the content exactly, so renaming a class here must leave its string
 * unchanged.
 */
#include "ui/register_menu_types.h"

#include "ui/feature_button.h"
#include "ui/image_fader.h"
#include "ui/rate_us_button.h"
#include "ui/reaction_script.h"
#include "ui/settings_button.h"
#include "ui/size.h"
#include "ui/sound_vibro.h"
#include "ui/win_text_link.h"

namespace game {

void registerMenuTypes() {
    BehaviourTypes::add<FeatureButton>("FeatureButton");
    BehaviourTypes::add<Settings_button>("Settings_button");
    BehaviourTypes::add<sound_vibro>("sound_vibro");
    BehaviourTypes::add<RateUsButton>("RateUsButton");
    BehaviourTypes::add<StartScript>("StartScript");
    BehaviourTypes::add<WinTextLink>("WinTextLink");
    BehaviourTypes::add<SIZE>("SIZE");
    BehaviourTypes::add<ReactionScript>("ReactionScript");
    BehaviourTypes::add<ImageFader>("ImageFader");
    BehaviourTypes::add<NoThanksFader>("NoThanksFader");
}

} // namespace game
