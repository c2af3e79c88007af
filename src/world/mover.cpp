/*
 * Advances theObject by speed along one world axis in each physics step. A step that would pass a
 * limit is cut to end exactly on it, the direction becomes pause, and a Rest routine waits before
 * writing the opposite direction, which sets the next steps going again.
 */
#include "world/mover.h"

#include "platform/physics/rigid_body.h"

namespace game {

void Mover::physicsTick() {
    if (!theObject) return;
    const Vec3 p = theObject->transform().position();
    switch (direction) {
    case Direction::up: {
        const float y = p.y + speed;
        // With upperLimit 3 and speed 0.1, a y of 2.95 would give 3.05, so the object is put at 3
        // and rests. Landing exactly on the limit does not count as passing it; the step after
        // that does.
        if (y > upperLimit) {
            // Without the pause, the steps that run during the wait would each start another Rest.
            direction = Direction::pause;
            startRoutine(Rest(Direction::down));
            MoveTo(Vec3(p.x, upperLimit, p.z));
        } else {
            MoveTo(Vec3(p.x, y, p.z));
        }
        break;
    }
    case Direction::down: {
        const float y = p.y - speed;
        if (y < lowerLimit) {
            direction = Direction::pause;
            startRoutine(Rest(Direction::up));
            MoveTo(Vec3(p.x, lowerLimit, p.z));
        } else {
            MoveTo(Vec3(p.x, y, p.z));
        }
        break;
    }
    case Direction::left: {
        const float x = p.x - speed;
        if (x < lowerLimit) {
            direction = Direction::pause;
            startRoutine(Rest(Direction::right));
            MoveTo(Vec3(lowerLimit, p.y, p.z));
        } else {
            MoveTo(Vec3(x, p.y, p.z));
        }
        break;
    }
    case Direction::right: {
        const float x = p.x + speed;
        if (x > upperLimit) {
            direction = Direction::pause;
            startRoutine(Rest(Direction::left));
            MoveTo(Vec3(upperLimit, p.y, p.z));
        } else {
            MoveTo(Vec3(x, p.y, p.z));
        }
        break;
    }
    case Direction::pause:
        break;
    }
}

void Mover::MoveTo(Vec3 position) {
    // A body is moved kinematically, so that it carries what stands on it.
    if (auto* rb = theObject->getBehaviour<RigidBody>())
        rb->movePosition(position);
    else
        theObject->transform().setPosition(position);
}

Routine Mover::Rest(Direction next) {
    co_await seconds(pause_lenght);
    direction = next;
}

} // namespace game
