// The physics world: one Bullet world per engine, stepped at the fixed 0.02 s by the engine, with
// gravity (0, -9.81, 0). Bodies, colliders, joints and wheels are behaviours (rigid_body.h,
// collider.h, fixed_joint.h, configurable_joint.h, wheel_collider.h); this header holds the queries
// and the layer collision matrix.
//
// Set-up, once at start-up:
//     registerPhysicsTypes();      // content names "RigidBody", "BoxCollider", ...
//     installPhysics(engine);      // engine.setPhysics(...) and the matrix from layers.json
//
// Layer collision matrix: every pair of layers collides unless content/layers.json says otherwise:
//     {"layers": [...], "collisions": {"ignore": [["IgnoreRoad", "Road"], ["UI", "*"]]}}
// Each entry names two layers ("*" stands for every layer); the matrix is symmetric. A collider's
// layer is its object's layer; ray casts take a layer mask of their own and ignore the matrix.
//
// Picking (what the pointer hooks need):
//     auto hit = Physics::raycast(ray.origin, ray.direction, Physics::kInfinity,
//                                 Physics::defaultRaycastLayers());
//     SceneObject* picked = hit ? hit->object : nullptr;
#pragma once

#include "platform/fields.h"
#include "platform/math.h"

#include <functional>
#include <limits>
#include <optional>
#include <string>

namespace sm {

class Collider;
class Engine;
class RigidBody;
class SceneObject;

// What a ray cast hit. The pointers stay valid until the end of the frame at least.
struct RaycastHit {
    Vec3 point{0};                 // world point where the ray meets the collider
    Vec3 normal{0};                // surface normal there, facing the ray's origin side
    float distance = 0;            // metres from the ray's origin to `point`
    Collider* collider = nullptr;  // the collider hit
    SceneObject* object = nullptr; // the collider's object
    RigidBody* body = nullptr;     // the rigid body the collider belongs to, or null (static)
    std::string tag;               // the collider's object's tag
};

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    static constexpr unsigned kAllLayers = ~0u;

    // Nearest collider hit by the ray from `origin` along `direction` (need not be unit length) within
    // `maxDistance` metres (kInfinity: no limit), among colliders on a layer in `layerMask`. Trigger
    // colliders count; colliders containing the origin do not. Refused (nullopt and a debug line) for
    // a zero or non-finite direction, a non-finite origin or a maxDistance that is not positive.
    // Sees every change made so far, including objects created this frame. Main thread, not from
    // inside a physics step. With `accept`, only colliders it accepts are hit (the ray passes
    // through the others).
    static std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                             unsigned layerMask = kAllLayers,
                                             const std::function<bool(const Collider&)>& accept = {});
    // Every layer except "Ignore Raycast": the mask for pointer picking.
    static unsigned defaultRaycastLayers();
    // The world's gravity, m/s^2.
    static Vec3 gravity();
    // Whether a physics world is installed in the live engine.
    static bool isInstalled();

    // Whether colliders on layers a and b (0..31) touch each other.
    static bool layersCollide(int a, int b);
    // Makes layers a and b pass through each other (or collide again); symmetric; takes effect at
    // the next physics step.
    static void ignoreLayerCollision(int a, int b, bool ignore = true);
    // Bit mask of the layers that `layer` collides with.
    static unsigned collisionMask(int layer);
    // Reads the "collisions" section of a parsed layers.json (no section: everything collides).
    // Layer names resolve against the layer table (layers.h) whenever it changes. False with `error`
    // naming the place for a malformed section; the matrix is then left as it was.
    static bool loadCollisions(const Json& layersFile, std::string& error);
    // Same, from a file path; the error names the file.
    static bool loadCollisionsFile(const std::string& path, std::string& error);
    // Back to "everything collides" (tests).
    static void resetCollisions();
};

// Installs a fresh physics world into `engine` (engine.setPhysics) and loads the collision matrix from
// the open content folder's layers.json (or the default content folder's). Objects that already
// exist join the world. Call once per engine, after registerPhysicsTypes().
void installPhysics(Engine& engine);

// Registers the physics behaviours by content name: "RigidBody", "BoxCollider", "SphereCollider",
// "CapsuleCollider", "MeshCollider", "WheelCollider", "FixedJoint", "ConfigurableJoint".
void registerPhysicsTypes();

} // namespace sm
