/*
 * Turns the drawn body and its placed gadgets into a machine driven by physics, and measures its
 * motion. Activate sorts the pod's children and starts a short countdown; frameTick ends it by
 * setting STATUS to "play", releasing the bodies and jointing the gadgets. physicsTick updates the
 * shared speed and, from the wheel contact counters, decides whether the body's spheres may touch
 * the road. The first time more than one wheel is grounded after Activate, the pod is dissolved
 * into the root and the centre of mass moves toward the wheels.
 */
#include "vehicle/vehicle.h"

#include "boot/level_manager.h"
#include "gadgets/ragdoll_controller.h"
#include "duel/pvp_car.h"
#include "level/camera_object.h"
#include "platform/layers.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/canvas.h"
#include "vehicle/draw_tile.h"
#include "vehicle/tool_script.h"
#include "vehicle/ui_controller.h"
#include "vehicle/wheel_mesh.h"

#include <cstdio>

namespace game {

namespace {

Vec2 xy(const Vec3& p) {
    return {p.x, p.y};
}

// A negative index means the layer is not defined; the object then keeps the layer it has.
void setLayerByName(SceneObject& o, const char* name) {
    const int layer = Layers::index(name);
    if (layer >= 0) o.setLayer(layer);
}

} // namespace

Vehicle* Vehicle::current() {
    return me ? me->getBehaviour<Vehicle>() : nullptr;
}

// The statics outlive a vehicle, so each new one resets the speed and the gadget switches left by
// the last. STATUS is not touched here.
void Vehicle::onCreate() {
    me = &object();
    speed = Vec2{0};
    last_ten.fill(Vec2{0});
    // Starting from the present position keeps the first physics step from recording a jump from
    // the origin.
    previous_pos = xy(transform().position());
    wheels_enabled = false;
    fireworks_enabled_left = fireworks_enabled_up = fireworks_enabled_right = false;
    umbrella_enabled = true;
    gloves_enabled_left = gloves_enabled_down = gloves_enabled_right = false;
    propeller_enabled = false;
    if (prefs().getInt("level") == 13 || umbrellaStartsClosed) umbrella_enabled = false;
}

void Vehicle::Activate() {
    angleFixed = false;
    if (UI_Controller* bar = UI_Controller::current()) {
        // Only the first four cases are read. If none of them is a wheel case, active_wheels keeps
        // its earlier value; the same goes for propellers.
        for (size_t i = 0; i < 4 && i < bar->cases.size(); ++i) {
            const UI_Controller::Slot& slot = bar->cases[i];
            if (slot.name == "wheel")
                active_wheels = slot.active_amount;
            else if (slot.name == "propeller")
                active_propellers = slot.active_amount;
        }
    }
    // One empty slot per counted wheel, filled in the loop below. The max keeps a negative count
    // from turning into a huge size.
    wheel_meshes.assign(static_cast<size_t>(std::max(active_wheels, 0)), Ref<SceneObject>{});
    if (Transform* parent = transform().parent())
        if (Canvas* panel = parent->object().getBehaviourInParent<Canvas>()) panel->planeDistance = 5;
    // Destruction waits for the end of the frame, so the components destroyed below are gone
    // before frameTick counts 3, 2, 1 down to play.
    wait_till_next_update = 3;
    spheres.clear();
    if (body) {
        for (Transform* child : body->transform().children()) {
            auto* tile = child->object().getBehaviour<DrawTile>();
            if (tile && tile->type == DrawTile::Type::sphere) spheres.push_back(&child->object());
        }
    }
    if (pod) {
        const std::vector<Transform*> kids = pod->transform().children();
        // Child 0 of the pod is the body, so the gadgets start at 1.
        for (size_t i = 1; i < kids.size(); ++i) {
            SceneObject& child = kids[i]->object();
            if (child.isPendingDestroy()) continue;
            auto* tool = child.getBehaviour<ToolScript>();
            if (child.compareTag("wheel")) {
                setLayerByName(child, "Wheels");
                // A wheel stays a child of the vehicle instead of being jointed to it, so it gives
                // up its own body.
                if (auto* rb = child.getBehaviour<RigidBody>()) destroy(rb);
                auto free = std::find_if(wheel_meshes.begin(), wheel_meshes.end(),
                                         [](const Ref<SceneObject>& w) { return !w; });
                // More wheels than the wheel case counted would have no slot; keep them all so each
                // one still gets its shell.
                if (free != wheel_meshes.end())
                    *free = &child;
                else
                    wheel_meshes.push_back(&child);
            } else if (child.compareTag("ragdoll")) {
                isRagdoll = &child;
            } else if (!child.compareTag("Untagged")) {
                // In a duel the working collider becomes a trigger and the gadget stays out of
                // out_put, so it remains the vehicle's child and gets no joint at play start.
                if (tool && tool->myCollider) {
                    tool->myCollider->setActive(true);
                    if (LevelManager::PVP) {
                        if (auto* c = tool->myCollider->getBehaviour<Collider>()) c->setTrigger(true);
                    }
                }
                if (!LevelManager::PVP) out_put.push_back(&child);
            }
            // With its ToolScript gone the piece can no longer be grabbed. This has to follow the
            // use of tool->myCollider above.
            if (tool) destroy(tool);
            if (auto* placement = child.getBehaviour<SphereCollider>()) destroy(placement);
        }
    }
    // Child 0 is the pod, which is also the wheels' parent, so copying local position, rotation
    // and scale lays each shell exactly over its wheel.
    if (wheelMesh && transform().childCount() > 0) {
        Transform& holder = transform().child(0);
        for (const Ref<SceneObject>& wheel : wheel_meshes) {
            if (!wheel) continue;
            SceneObject* shell = instantiate(*wheelMesh, &holder);
            shell->transform().setLocalPosition(wheel->transform().localPosition());
            shell->transform().setLocalRotation(wheel->transform().localRotation());
            shell->transform().setLocalScale(wheel->transform().localScale());
            if (auto* link = shell->getBehaviour<WheelMesh>()) link->my_wheel = wheel;
        }
    }
}

void Vehicle::frameTick() {
    if (wait_till_next_update > 0) {
        wait_till_next_update -= 1;
        if (wait_till_next_update == 0) {
            STATUS = "play";
            char line[64];
            std::snprintf(line, sizeof line, "drive started at %.3f s", Time::launchTimeAsDouble());
            log::debug(line);
            transform().setParent(nullptr, true);
            RigidBody* rb = object().getBehaviour<RigidBody>();
            if (rb) rb->setKinematic(false);
            // Gadgets become root objects held only by their joint to the vehicle's body. Entries
            // whose gadget has since been removed are skipped.
            for (const Ref<SceneObject>& gadget : out_put) {
                if (!gadget) continue;
                gadget->transform().setParent(nullptr, true);
                if (auto* grb = gadget->getBehaviour<RigidBody>()) grb->setKinematic(false);
                if (auto* joint = gadget->getBehaviour<Joint>()) joint->setConnectedBody(rb);
            }
            // FixAngle may already have run during the countdown, in which case it left the centre
            // of mass to this point.
            if (angleFixed) SetCenterOfMass();
            if (SceneObject* driver = isRagdoll.get()) {
                if (RagdollController* rc = driver->getBehaviour<RagdollController>()) {
                    rc->Activate();
                    rc->DestroyFixers();
                    if (rc->myCollider) destroy(rc->myCollider.get());
                }
                if (auto* drb = driver->getBehaviour<RigidBody>()) destroy(drb);
                driver->transform().setParent(nullptr, true);
            }
        }
    }
    if (STATUS == "play" && body && body->transform().childCount() == 0) {
        if (CAMERA_OBJECT* level = CAMERA_OBJECT::current()) level->Fail(1);
    }
}

void Vehicle::physicsTick() {
    // Shifts from the back; going forward would copy the newest entry over all the others.
    for (size_t i = last_ten.size() - 1; i > 0; --i)
        last_ten[i] = last_ten[i - 1];
    const Vec2 now = xy(transform().position());
    last_ten[0] = now - previous_pos;
    previous_pos = now;
    Vec2 sum{0};
    for (const Vec2& d : last_ten)
        sum += d;
    // The divisor must match the size of last_ten. Until ten steps have passed, the zero entries
    // pull the mean down: four steps of 0.5 give 0.2.
    speed = sum / 10.0f;
    float_speed = glm::length(speed);
    CheckIfOnGround();
    // With one wheel or none left, the shifted centre no longer applies. Clearing the flag makes
    // the reset happen once.
    if (centerOfMassModified && active_wheels <= 1) {
        centerOfMassModified = false;
        if (auto* rb = object().getBehaviour<RigidBody>()) rb->resetCenterOfMass();
    }
}

// Zeroing carLenght also makes the case bar withdraw the start button. After Activate the pieces
// have no ToolScript, so they are removed without being credited to a case.
void Vehicle::Clear() {
    carLenght = 0;
    if (body)
        for (Transform* child : body->transform().children())
            destroy(&child->object());
    if (!pod) return;
    UI_Controller* bar = UI_Controller::current();
    const std::vector<Transform*> kids = pod->transform().children();
    for (size_t i = 1; i < kids.size(); ++i) {
        SceneObject& child = kids[i]->object();
        // Destruction waits for the end of the frame: a second Clear in the same frame must not hand
        // the same piece back twice.
        if (child.isPendingDestroy()) continue;
        destroy(&child);
        auto* tool = child.getBehaviour<ToolScript>();
        // A piece without a valid case is still destroyed, only not counted back. Otherwise a case
        // with 1 left and 2 placed becomes 2 and 1.
        if (!tool || !bar || tool->my_case_id < 0 || tool->my_case_id >= static_cast<int>(bar->cases.size()))
            continue;
        UI_Controller::Slot& slot = bar->cases[static_cast<size_t>(tool->my_case_id)];
        slot.amount += 1;
        slot.active_amount -= 1;
    }
}

void Vehicle::CheckIfOnGround() {
    // With two wheels on the ground the spheres of the body stop touching the road and the angle is
    // fixed; when the wheels are all in place, or fewer than two are left, the body touches it again.
    if (wheelsOnGround > 1) {
        DeactivateBody();
        FixAngle();
    } else if (wheelsNotInPlace <= 0 || active_wheels < 2) {
        ActivateBody();
    } else {
        DeactivateBody();
    }
    CAMERA_OBJECT* level = CAMERA_OBJECT::current();
    if (!level || !level->lockRotation) return;
    RigidBody* rb = object().getBehaviour<RigidBody>();
    if (!rb) return;
    // Keeps the x and y position freezes as they are and always locks depth. The rotation freeze
    // is recomputed each step because the vehicle's own x axis turns with it; with no wheel
    // grounded, all rotation is locked.
    rb->setFreezePosition({rb->freezePosition()[0], rb->freezePosition()[1], true});
    if (wheelsOnGround <= 0) {
        rb->setFreezeRotation({true, true, true});
        return;
    }
    // Rotation constraints are meant about the vehicle's own axes (position ones about the world's).
    rb->setFreezeRotation(pitchOnlyFreeze(transform().rotation()));
}

// Picks the world axis with the largest share of the object's own x. An own x of (0.6, 0, -0.8)
// selects index 2 and gives {true, true, false}; on a tie the lower index wins.
std::array<bool, 3> pitchOnlyFreeze(const Quat& rotation) {
    std::array<bool, 3> freeze{true, true, true};
    const Vec3 ownX = rotation * Vec3(1, 0, 0);
    int along = 0;
    for (int i = 1; i < 3; ++i)
        if (std::abs(ownX[i]) > std::abs(ownX[along])) along = i;
    freeze[static_cast<size_t>(along)] = false;
    return freeze;
}

// The flag limits the layer change to the step where the state flips. In a duel the layers are
// left alone.
void Vehicle::DeactivateBody() {
    if (LevelManager::PVP || deactivated) return;
    deactivated = true;
    for (const Ref<SceneObject>& s : spheres)
        if (s) setLayerByName(*s, "IgnoreRoad");
}

void Vehicle::ActivateBody() {
    if (LevelManager::PVP || !deactivated) return;
    deactivated = false;
    for (const Ref<SceneObject>& s : spheres)
        if (s) setLayerByName(*s, "Ignore Raycast");
}

// Runs once per Activate. The tilt about x passes to the pod and from there to its pieces, leaving
// the root level: (20, 90, 0) becomes 20 on the pod and (0, 90, 0) on the root.
void Vehicle::FixAngle() {
    if (angleFixed) return;
    angleFixed = true;
    if (!pod) return;
    const Vec3 e = transform().localEulerAngles();
    pod->transform().setLocalEulerAngles(Vec3{e.x, 0, 0});
    transform().setLocalEulerAngles(Vec3{0, e.y, e.z});
    // Iterates over a copy, since setParent takes children out of the pod during the loop.
    const std::vector<Transform*> kids = pod->transform().children();
    for (Transform* child : kids) {
        child->setParent(&transform(), true);
        // The wheel collider may sit on an axle child of the wheel; the wheel is what stands upright.
        if (child->object().getBehaviourInChildren<WheelCollider>(true))
            child->setLocalEulerAngles(Vec3{0, -90, 0});
    }
    // Must come after the loop, or the body and gadgets would be destroyed along with the pod.
    destroy(pod.get());
    if (wait_till_next_update == 0) SetCenterOfMass();
}

// Moves the centre of mass halfway toward the mean wheel position: a centre at y 0.4 and wheels
// averaging -0.6 at scale 1 give -0.1. It starts from the current centre, so a repeated call would
// shift it further.
void Vehicle::SetCenterOfMass() {
    RigidBody* rb = object().getBehaviour<RigidBody>();
    if (!rb) return;
    // Wheels a saw has taken since activation no longer count.
    Vec3 m{0};
    int n = 0;
    for (const Ref<SceneObject>& wheel : wheel_meshes) {
        if (!wheel) continue;
        m += transform().inverseTransformPoint(wheel->transform().position());
        ++n;
    }
    if (n > 0) m /= static_cast<float>(n);
    rb->setCenterOfMass(0.5f * rb->centerOfMass() + 0.5f * (m * transform().localScale()));
    centerOfMassModified = true;
    // A duel car is initialised only here, and so not before FixAngle has run.
    if (LevelManager::PVP) {
        if (auto* car = object().getBehaviour<PvpCar>())
            car->Init();
        else
            log::warn("the duel scene's vehicle has no PvpCar: the duel cannot start");
    }
}

} // namespace game
