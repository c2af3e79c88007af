/*
 * Carries a duel car along the road: each physics step moves the follower forward, refits it to
 * the ground and then copies its pose to the car. PvpCar::CreateFixer must set myCar and the wheel
 * offsets before Init, which uses them to fit the follower and measure the offset.
 */
#include "duel/pvp_car_fixer.h"

#include "duel/pvp_car.h"
#include "platform/physics/physics.h"

namespace game {

PvpCar* PvpCarFixer::car() const {
    return myCar ? myCar->getBehaviour<PvpCar>() : nullptr;
}

void PvpCarFixer::Init() {
    SetTransform();
    if (myCar) offset = transform().position() - myCar->transform().position();
    // Full speed is reached over the first second.
    for (int i = 0; i < 100; ++i) startRoutine(Acceleration(i));
}

Routine PvpCarFixer::Acceleration(int i) {
    co_await seconds(i * 0.01);
    // A hundred shares of 0.002 add up to 0.2; maxSpeed is read as each fires, so a jump's raise
    // enlarges the remaining ones.
    speed += maxSpeed / 100;
}

void PvpCarFixer::SetTransform() {
    const Vec3 at = transform().position();
    const auto a = Physics::raycast(Vec3(at.x + backWheelOffset, at.y, at.z), Vec3(0, -1, 0), Physics::kInfinity,
                                    Physics::defaultRaycastLayers());
    const auto b = Physics::raycast(Vec3(at.x + frontWheelOffset, at.y, at.z), Vec3(0, -1, 0), Physics::kInfinity,
                                    Physics::defaultRaycastLayers());
    const bool aCounts = a && a->tag == "ground";
    const bool bCounts = b && b->tag == "ground";
    PvpCar* pvp = car();
    if (aCounts && bCounts) {
        const Vec3 mid = (a->point + b->point) * 0.5f;
        // Offsets are centre minus wheel x: wheels at 8 and 12 give 2 and -2, so a lies ahead of b
        // and this points along +x.
        Vec3 along = mid - b->point;
        // Both rays from one point (a car without wheels): follow the road along +x.
        if (glm::length(along) < 1e-5f) along = Vec3(1, 0, 0);
        transform().lookAt(at + along);
        transform().setPosition(mid + Vec3(0, 5, 0));
        // Below -999 means not yet set, so only the first fit is stored; Jump compares it with
        // glovePosX.
        if (pvp && pvp->wheelsPosX < -999) pvp->wheelsPosX = transform().position().x;
    }
    if (pvp) pvp->wheelsHaveGround = aCounts || bCounts;
}

void PvpCarFixer::physicsTick() {
    PvpCar* pvp = car();
    if (!pvp || !pvp->carried()) return;
    transform().translate(Vec3(0, 0, speed + speedBoost));
    // A falling car keeps its last heading.
    if (pvp->alive) SetTransform();
    myCar->transform().setPosition(transform().position() - offset);
    myCar->transform().setRotation(transform().rotation());
    if (pvp->alive && !pvp->jumpInProccess && !pvp->wheelsHaveGround && !pvp->gloveHaveGround)
        pvp->startRoutine(pvp->JumpC(0, true, 0, 0));
}

} // namespace game
