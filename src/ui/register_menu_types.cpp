#include "ui/register_menu_types.h"

#include "ui/feature_button.h"

namespace game {

void registerMenuTypes() { BehaviourTypes::add<FeatureButton>("FeatureButton"); }

} // namespace game
