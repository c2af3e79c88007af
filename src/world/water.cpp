/*
 * Reacts to what enters the water trigger: a vehicle part fails the level, while boxes and their
 * particles only splash, and only in the classic look. The done flag merges the parts of one fall
 * into a single contact; ClearDone() lowers it and schedules itself again, so onFirstFrame()
 * starts the cycle just once.
 */
#include "world/water.h"

#include "audio/sound_manager.h"
#include "level/camera_object.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "vehicle/vehicle.h"
#include "world/world_generation.h"

namespace game {

void Water::onFirstFrame() {
    ClearDone();
}

void Water::ClearDone() {
    done = false;
    invoke("ClearDone", 0.05, &Water::ClearDone);
}

void Water::frameTick() {
    // Per frame, not per second.
    if (!WorldGeneration::classic) return;
    auto* rend = object().getBehaviour<MeshRenderer>();
    if (!rend) return;
    Material& m = rend->ownMaterial();
    // With scrollX 2 and a texture scale of 5, the offset drops by 0.01 each frame.
    offsetX -= scrollX * m.mainTextureScale.x / 1000;
    offsetY -= scrollY * m.mainTextureScale.y / 1000;
    m.mainTextureOffset = Vec2(offsetX, offsetY);
}

SceneObject* Water::Splash(Collider& other) {
    if (!vfx) return nullptr;
    const Vec3 at = other.transform().position();
    // Takes x and z from the collider but the height from the water, so the splash sits on the
    // surface.
    return instantiate(*vfx, Vec3(at.x, transform().position().y, at.z), Quat{1, 0, 0, 0});
}

void Water::onTriggerEnter(Collider& other) {
    const std::string& tag = other.object().tag();
    const bool vehiclePart = tag == "body" || tag == "firework" || tag == "umbrella" || tag == "glove" ||
                             tag == "propeller" || tag == "wheel";
    if (vehiclePart) {
        // Parts at z 5 or more are ignored before done is set, so they don't use up the window.
        if (done || other.transform().position().z >= 5) return;
        done = true;
        CAMERA_OBJECT* scr = CAMERA_OBJECT::current();
        if (WorldGeneration::classic) {
            if (Vehicle::STATUS == "play") SoundManager::Water(0.5f);
            if (scr) scr->Fail(1.5f);
            Splash(other);
        } else {
            if (scr) scr->Fail(0);
        }
        return;
    }
    if (!WorldGeneration::classic) return;
    if (tag == "box") {
        SoundManager::Water(0.1f);
        if (SceneObject* s = Splash(other)) s->transform().setLocalScale(s->transform().localScale() / 2.0f);
    } else if (tag == "box_particle") {
        if (SceneObject* s = Splash(other)) s->transform().setLocalScale(s->transform().localScale() / 3.0f);
    }
}

} // namespace game
