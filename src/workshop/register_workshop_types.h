// Registers the workshop's behaviours by their content names.
#pragma once

namespace game {
void registerWorkshopTypes();
}
