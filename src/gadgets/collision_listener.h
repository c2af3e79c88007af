// CollisionListener: an empty marker some authored objects carry; it does nothing by itself.
#pragma once

#include "boot/game.h"

namespace game {

class CollisionListener final : public Behaviour {};

} // namespace game
