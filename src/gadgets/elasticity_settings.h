// ElasticitySettings: how stiffly the driver holds its pose once play starts, and what its body parts
// weigh. Sits on the driver's root next to RagdollController, which reads it.
#pragma once

#include "boot/game.h"

namespace game {

class ElasticitySettings final : public Behaviour {
public:
    // Joint drive springs, N·m/rad: a limb hanging loose, a limb that holds on, and holding on in a duel.
    float chillDrive = 1;
    float holdDrive = 10;
    float pvpDrive = 100;
    // Masses of the body parts, kg: arms are the leftArm/rightArm bones (the wrist ends), palms the
    // leftHand/rightHand bones (from the shoulders), elbows the bones between; legs, knees and feet
    // run from the hips down.
    float headMass = 1;
    float chestMass = 1;
    float hipsMass = 1;
    float armsMass = 1;
    float elbowsMass = 1;
    float palmsMass = 1;
    float legsMass = 1;
    float kneesMass = 1;
    float feetMass = 1;

    static constexpr auto fields = std::tuple{field("chillDrive", &ElasticitySettings::chillDrive),
                                              field("holdDrive", &ElasticitySettings::holdDrive),
                                              field("pvpDrive", &ElasticitySettings::pvpDrive),
                                              field("headMass", &ElasticitySettings::headMass),
                                              field("chestMass", &ElasticitySettings::chestMass),
                                              field("hipsMass", &ElasticitySettings::hipsMass),
                                              field("armsMass", &ElasticitySettings::armsMass),
                                              field("elbowsMass", &ElasticitySettings::elbowsMass),
                                              field("palmsMass", &ElasticitySettings::palmsMass),
                                              field("legsMass", &ElasticitySettings::legsMass),
                                              field("kneesMass", &ElasticitySettings::kneesMass),
                                              field("feetMass", &ElasticitySettings::feetMass)};
};

} // namespace game
