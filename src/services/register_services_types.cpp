/*
 * Fills the BehaviourTypes table with the ad and reminder behaviours, tying each class to a string
 * name; the strings are the names content uses, so renaming a class must leave its string as it
 * is.
 */
#include "services/register_services_types.h"

#include "services/ad_checker.h"
#include "services/ad_placements.h"
#include "services/ad_screen.h"
#include "services/ad_shower.h"
#include "services/notifications_manager.h"

namespace game {

void registerServicesTypes() {
    BehaviourTypes::add<AdShower>("AdShower");
    BehaviourTypes::add<AdChecker>("AdChecker");
    BehaviourTypes::add<AdScreen>("AdScreen");
    BehaviourTypes::add<Ad_Inter>("Ad_Inter");
    BehaviourTypes::add<Ad_Rewar>("Ad_Rewar");
    BehaviourTypes::add<Ad_Ban>("Ad_Ban");
    BehaviourTypes::add<Ad_AppOpen>("Ad_AppOpen");
    BehaviourTypes::add<NotificationsManager>("NotificationsManager");
    BehaviourTypes::add<AndroidNotes>("AndroidNotes");
    BehaviourTypes::add<IosNotes>("IosNotes");
}

} // namespace game
