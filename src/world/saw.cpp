#include "world/saw.h"

#include "audio/sound_manager.h"
#include "audio/vibro_manager.h"
#include "platform/physics/collider.h"
#include "vehicle/draw_tile.h"
#include "vehicle/tool_destroy.h"
#include "vehicle/vehicle.h"
#include "vehicle/wheel_mesh.h"
#include "world/box.h"

#include <algorithm>

namespace game {

void Saw::onTriggerEnter(Collider& other) {
    SceneObject& part = other.object();
    const std::string& tag = part.tag();
    const bool gadget = tag == "firework" || tag == "umbrella" || tag == "glove" || tag == "propeller";
    if (tag != "body" && tag != "wheel" && !gadget) {
        if (tag == "box")
            if (Box* box = part.getBehaviourInParent<Box>()) box->CRASH();
        return;
    }
    // A part already cut (by another of the saw's colliders, or by a second collider of the same
    // gadget in the same step) is gone at the end of the frame; cutting it again would count it twice.
    SceneObject* gadgetRoot = nullptr;
    if (gadget) {
        if (auto* td = part.getBehaviour<ToolDestroy>()) gadgetRoot = td->destroy.get();
        if (gadgetRoot && gadgetRoot->isPendingDestroy()) return;
    } else if (part.isPendingDestroy()) {
        return;
    }
    // Impact.
    if (transform().position().z < 5) {
        VibroManager::Slight();
        SoundManager::Saw();
    }
    if (vfx) instantiate(*vfx, part.transform().position(), Quat{1, 0, 0, 0});
    Vehicle* vehicle = Vehicle::current();
    // The counters belong to the player's vehicle; an enemy car's part (z of 5 or more) leaves them be.
    const bool players = part.transform().position().z < 5;
    if (tag == "body") {
        auto* tile = part.getBehaviour<DrawTile>();
        if (vehicle && tile && tile->type == DrawTile::Type::sphere)
            std::erase_if(vehicle->spheres, [&](const Ref<SceneObject>& s) { return s.get() == &part; });
        if (Transform* body = part.transform().parent()) DrawTile::CloseAll(*body);
        destroy(&part);
    } else if (tag == "wheel") {
        if (vehicle && players) vehicle->active_wheels -= 1;
        if (auto* shell = part.getBehaviour<WheelMesh>(); shell && shell->my_wheel)
            destroy(shell->my_wheel.get());
        destroy(&part);
    } else {
        // A collider that names no gadget root has nothing to cut.
        if (!gadgetRoot) return;
        if (tag == "propeller" && vehicle && players) vehicle->active_propellers -= 1;
        destroy(gadgetRoot);
    }
}

} // namespace game
