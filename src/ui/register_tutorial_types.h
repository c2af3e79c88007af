// Registers the tutorial fingers and the in-level hints by their content names.
#pragma once

namespace game {
void registerTutorialTypes();
}
