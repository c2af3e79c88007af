// A fresh engine with the physics world installed, the game's layer table and an all-colliding
// matrix, plus builders for the bodies and colliders the tests need.
#pragma once

#include "platform/engine.h"
#include "platform/layers.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"
#include "platform/physics/wheel_collider.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sm::test {

inline const std::vector<std::string>& gameLayers() {
    static const std::vector<std::string> names = {
        "Default", "TransparentFX", "Ignore Raycast", "Wheels", "Water",
        "UI",      "IgnoreRoad",    "WorkshopItem",   "Road",   "Ragdoll"};
    return names;
}

struct PhysicsTest : ::testing::Test {
    Engine engine;

    PhysicsTest() {
        registerPhysicsTypes();
        Layers::setNames(gameLayers());
        installPhysics(engine);
        Physics::resetCollisions();
    }

    // Runs whole frames until `n` more physics steps have been taken (hooks and events included).
    void steps(int n) {
        const uint64_t until = Time::physicsStepCount() + static_cast<uint64_t>(n);
        while (Time::physicsStepCount() < until)
            engine.runFrame();
    }

    SceneObject* object(const std::string& name, Vec3 position = Vec3(0), Transform* parent = nullptr) {
        SceneObject* o = engine.createObject(name, parent);
        if (parent)
            o->transform().setLocalPosition(position);
        else
            o->transform().setPosition(position);
        return o;
    }

    BoxCollider* box(SceneObject* o, Vec3 size, Vec3 center = Vec3(0)) {
        auto* c = o->addBehaviour<BoxCollider>();
        c->setSize(size);
        c->setCenter(center);
        return c;
    }

    SphereCollider* sphere(SceneObject* o, float radius, Vec3 center = Vec3(0)) {
        auto* c = o->addBehaviour<SphereCollider>();
        c->setRadius(radius);
        c->setCenter(center);
        return c;
    }

    RigidBody* body(SceneObject* o, float mass = 1, bool kinematic = false) {
        auto* rb = o->addBehaviour<RigidBody>();
        rb->setMass(mass);
        rb->setKinematic(kinematic);
        return rb;
    }

    // A static slab whose top face is at y = top.
    SceneObject* ground(float top = 0, float width = 200, const std::string& layer = "Default") {
        SceneObject* g = object("Ground", Vec3(0, top - 0.5f, 0));
        g->setTag("ground");
        g->setLayer(Layers::index(layer));
        box(g, Vec3(width, 1, 20));
        return g;
    }

    // A dynamic box of the given size resting its centre at `position`.
    RigidBody* crate(Vec3 position, Vec3 size = Vec3(1), float mass = 1, const std::string& name = "Crate") {
        SceneObject* o = object(name, position);
        box(o, size);
        return body(o, mass);
    }
};

} // namespace sm::test
