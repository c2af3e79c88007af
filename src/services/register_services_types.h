// Registers the behaviours of the ads and reminders under their content names.
#pragma once

namespace game {

void registerServicesTypes();

} // namespace game
