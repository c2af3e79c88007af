/*
 * Each transform stores only its local pose, and world values are worked out on demand by walking
 * up the parent links, with nothing cached. World setters convert their argument through the
 * parent's inverse into the local pose. Pose setters and setParent() end in touched(), which moves
 * the counters that let other code notice a change. Parent and child links are kept in step by
 * setParent(), while setSiblingIndex() only reorders the parent's list.
 */
#include "platform/transform.h"

#include "platform/engine.h"
#include "platform/scene_object.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

namespace sm {

// Children are not touched when a parent moves, so an unchanged version() does not prove an
// unchanged world pose.
void Transform::touched() {
    ++m_version;
    ++s_edits;
    if (m_watched) ++s_watchedEdits;
}

void Transform::setLocalPosition(Vec3 p) {
    m_localPosition = p;
    touched();
}
void Transform::setLocalRotation(Quat q) {
    m_localRotation = glm::normalize(q);
    touched();
}
void Transform::setLocalScale(Vec3 s) {
    m_localScale = s;
    touched();
}

// Applies scale first, then rotation, then translation: with scale 2, no rotation and position
// (1,0,0), the point (1,0,0) lands at (3,0,0).
Mat4 Transform::localMatrix() const {
    Mat4 m = glm::translate(Mat4(1), m_localPosition);
    m *= glm::mat4_cast(m_localRotation);
    m = glm::scale(m, m_localScale);
    return m;
}

Mat4 Transform::localToWorld() const {
    return m_parent ? m_parent->localToWorld() * localMatrix() : localMatrix();
}

Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Transform::position() const {
    if (!m_parent) return m_localPosition;
    // The parent's matrix is enough, since a transform's own rotation and scale do not move its
    // origin.
    return Vec3(m_parent->localToWorld() * Vec4(m_localPosition, 1));
}

Quat Transform::rotation() const {
    return m_parent ? glm::normalize(m_parent->rotation() * m_localRotation) : m_localRotation;
}

Vec3 Transform::lossyScale() const { return m_parent ? m_parent->lossyScale() * m_localScale : m_localScale; }

void Transform::setPosition(Vec3 p) {
    m_localPosition = m_parent ? Vec3(m_parent->worldToLocal() * Vec4(p, 1)) : p;
    touched();
}

void Transform::setRotation(Quat q) {
    m_localRotation = m_parent ? glm::normalize(glm::inverse(m_parent->rotation()) * q) : glm::normalize(q);
    touched();
}

Vec3 Transform::transformPoint(Vec3 local) const { return Vec3(localToWorld() * Vec4(local, 1)); }
Vec3 Transform::inverseTransformPoint(Vec3 world) const { return Vec3(worldToLocal() * Vec4(world, 1)); }

void Transform::translate(Vec3 delta, bool world) {
    // An own-axes delta is turned by the world rotation but not scaled, so its length stays in
    // world units.
    setPosition(position() + (world ? delta : rotation() * delta));
}

// Multiplying on the right turns about the object's own axes; on the left it would turn about the
// parent's.
void Transform::rotate(Vec3 degrees) { setLocalRotation(m_localRotation * quatFromEuler(degrees)); }

void Transform::lookAt(Vec3 target) {
    const Vec3 dir = target - position();
    // A target at the object's own position gives no direction, so the rotation is kept.
    if (glm::length(dir) < 1e-7f) return;
    setRotation(lookRotation(dir, Vec3(0, 1, 0)));
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return *t;
}

// The walk starts at this transform, so it counts as its own child; setParent() relies on that to
// refuse parenting to itself.
bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &ancestor) return true;
    return false;
}

void Transform::setParent(Transform* parent, bool keepWorld) {
    if (parent == m_parent) return;
    if (parent && parent->isChildOf(*this)) return; // would make a cycle
    // The world pose must be read before the links change, because these getters go through
    // m_parent.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossyScale();
    const bool wasRoot = m_parent == nullptr;
    if (m_parent) {
        auto& sib = m_parent->m_children;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    m_parent = parent;
    if (parent) parent->m_children.push_back(this);
    if (keepWorld) {
        m_localPosition = parent ? Vec3(parent->worldToLocal() * Vec4(wp, 1)) : wp;
        m_localRotation = parent ? glm::normalize(glm::inverse(parent->rotation()) * wr) : wr;
        const Vec3 ps = parent ? parent->lossyScale() : Vec3(1);
        // World scale 6 under a parent scale of 2 gives local 3; an axis where the parent's scale
        // is 0 keeps the world value to avoid dividing by zero.
        m_localScale = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
    }
    touched();
    noteHierarchyEdit();
    if (Engine::exists()) {
        // Reported only when the object becomes a root or stops being one, not on a move between
        // two parents.
        if (wasRoot != (parent == nullptr)) Engine::get().rootChanged(m_owner, parent == nullptr);
        m_owner.refreshActiveInHierarchy(parent ? parent->m_owner.activeInHierarchy() : true);
    }
}

int Transform::siblingIndex() const {
    if (!m_parent) return 0;
    const auto& sib = m_parent->m_children;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::setSiblingIndex(int index) {
    if (!m_parent) return;
    auto& sib = m_parent->m_children;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    // The index counts positions with this child already taken out: in A, B, C, moving A to 2
    // gives B, C, A, and a larger index does the same.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
    noteHierarchyEdit();
}

Transform* Transform::find(const std::string& name) const {
    for (Transform* c : m_children)
        if (c->m_owner.name() == name) return c;
    return nullptr;
}

} // namespace sm
