// Position, rotation and scale of a scene object relative to its parent, and the hierarchy itself.
// World x right, y up, z away from the viewer; rotations follow the conventions of math.h.
#pragma once

#include "platform/math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sm {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : m_owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& object() const { return m_owner; }

    // Local pose, relative to the parent (world pose for a root).
    Vec3 localPosition() const { return m_localPosition; }
    Quat localRotation() const { return m_localRotation; }
    Vec3 localScale() const { return m_localScale; }
    Vec3 localEulerAngles() const { return eulerFromQuat(m_localRotation); }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(quatFromEuler(degrees)); }
    void setLocalScale(Vec3 s);

    // World pose.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    // Product of the scales up the hierarchy (ignores skew, as rotated non-uniform parents create).
    Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setEulerAngles(Vec3 degrees) { setRotation(quatFromEuler(degrees)); }

    // Matrices: local to parent, local to world, world to local.
    Mat4 localMatrix() const;
    Mat4 localToWorld() const;
    Mat4 worldToLocal() const;

    // Own axes in world space.
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    // Local point to world point, and back.
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    // Local direction to world direction (rotation only), and back.
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return glm::inverse(rotation()) * world; }

    // Moves along the object's own axes (or the world's when `world` is set).
    void translate(Vec3 delta, bool world = false);
    // Rotates by Euler angles in degrees about the object's own axes.
    void rotate(Vec3 degrees);
    // Turns +z toward a world point with world up as the hint.
    void lookAt(Vec3 target);

    // Hierarchy.
    Transform* parent() const { return m_parent; }
    size_t childCount() const { return m_children.size(); }
    Transform& child(size_t i) const { return *m_children[i]; }
    const std::vector<Transform*>& children() const { return m_children; }
    Transform& root();
    bool isChildOf(const Transform& ancestor) const;
    // Re-parents; keeps the world pose when `keepWorld` is set, else the local pose.
    // A null parent makes the object a root of its scene. Refuses cycles.
    void setParent(Transform* parent, bool keepWorld = true);
    int siblingIndex() const;
    void setSiblingIndex(int index);
    // First direct child with the name, or nullptr.
    Transform* find(const std::string& name) const;

    // Bumped on every change of this transform's local pose or parent.
    uint32_t version() const { return m_version; }
    // Changes to any transform so far (main thread): equal counts mean nothing moved in between.
    static uint64_t editCount() { return s_edits; }
    // Marks this transform as one whose edits the physics layer must see (it lies between a
    // collider and the body or root it is placed from); edits to marked transforms are also counted
    // apart, so that moving a camera or a panel leaves the colliders unchecked. Never unmarked:
    // a mark left behind costs a check, never a missed move.
    void watch() const { m_watched = true; }
    static uint64_t watchedEditCount() { return s_watchedEdits; }
    // Changes to the scenes' structure so far (main thread): an object made or freed, re-parented,
    // moved among its siblings, renamed, or its root moved between realms. Equal counts mean every
    // object has the same name, parent, siblings before it and roots before its root as it had.
    static uint64_t hierarchyEditCount() { return s_hierarchyEdits; }
    static void noteHierarchyEdit() { ++s_hierarchyEdits; }

private:
    friend class SceneObject;
    friend class Engine;
    void touched();

    SceneObject& m_owner;
    Vec3 m_localPosition{0};
    Quat m_localRotation{1, 0, 0, 0};
    Vec3 m_localScale{1};
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    uint32_t m_version = 0;
    mutable bool m_watched = false;
    static inline uint64_t s_edits = 0;
    static inline uint64_t s_watchedEdits = 0;
    static inline uint64_t s_hierarchyEdits = 0;
};

} // namespace sm
