#include "services/register_services_types.h"

#include "services/ad_placements.h"
#include "services/ad_shower.h"

namespace game {

void registerServicesTypes() {
    BehaviourTypes::add<AdShower>("AdShower");
    BehaviourTypes::add<Ad_Inter>("Ad_Inter");
    BehaviourTypes::add<Ad_Rewar>("Ad_Rewar");
    BehaviourTypes::add<Ad_Ban>("Ad_Ban");
    BehaviourTypes::add<Ad_AppOpen>("Ad_AppOpen");
}

} // namespace game
