/*
 * Ties each workshop behaviour class to the string that content uses for it. The strings are
 * separate from the class names, so renaming a class must leave its string alone, and a new
 * workshop behaviour that content refers to needs its own entry here.
 */
#include "workshop/register_workshop_types.h"

#include "workshop/buy_tool_button.h"
#include "workshop/item_level_text.h"
#include "workshop/slot_unlock_listener.h"
#include "workshop/workshop_controller.h"
#include "workshop/workshop_item.h"
#include "workshop/workshop_slot.h"
#include "workshop/workshop_tutorial.h"
#include "workshop/workshop_ui_slot.h"

namespace game {

void registerWorkshopTypes() {
    BehaviourTypes::add<WorkshopController>("WorkshopController");
    BehaviourTypes::add<WorkshopSlot>("WorkshopSlot");
    BehaviourTypes::add<WorkshopItem>("WorkshopItem");
    BehaviourTypes::add<WorkshopUiSlot>("WorkshopUiSlot");
    BehaviourTypes::add<BuyToolButton>("BuyToolButton");
    BehaviourTypes::add<SlotUnlockListener>("SlotUnlockListener");
    BehaviourTypes::add<ItemLevelText>("ItemLevelText");
    BehaviourTypes::add<WorkshopTutorial>("WorkshopTutorial");
}

} // namespace game
