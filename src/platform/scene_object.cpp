/*
 * Keeps an object's cached activeInHierarchy flag in step with its own flag and its ancestors',
 * and ties behaviours to their object. setActive looks up the parent's state and
 * refreshActiveInHierarchy pushes the result down the tree; Transform::setParent enters the same
 * recursion after a re-parent.
 */
#include "platform/scene_object.h"

#include "platform/engine.h"

namespace sm {

SceneObject::SceneObject(std::string name) : m_name(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) return;
    m_layer = layer;
    // The layer is no part of the pose, but the bump lets code comparing version() or editCount()
    // notice the change.
    m_transform.touched();
}

void SceneObject::setActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    const Transform* p = m_transform.parent();
    refreshActiveInHierarchy(p ? p->object().activeInHierarchy() : true);
}

void SceneObject::refreshActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && m_activeSelf;
    const bool changed = now != m_activeInHierarchy;
    m_activeInHierarchy = now;
    if (changed) Engine::noteStartableChange();
    if (changed && Engine::exists() && !isTemplate()) Engine::get().onActivationChanged(*this, now);
    // Copied because hooks run on activation may re-parent children, which would invalidate
    // iteration over the live list.
    const std::vector<Transform*> kids = m_transform.children();
    for (Transform* c : kids) c->object().refreshActiveInHierarchy(now);
}

Behaviour* SceneObject::attach(std::unique_ptr<Behaviour> behaviour, const BehaviourType& type, bool runHooks) {
    Behaviour* b = behaviour.get();
    b->m_object = this;
    b->m_type = &type;
    m_behaviours.push_back(std::move(behaviour));
    if (Engine::exists()) {
        Engine& e = Engine::get();
        e.registerBehaviour(b);
        if (runHooks && m_activeInHierarchy && !isTemplate() && !m_pendingDestroy) {
            b->m_created = true;
            Engine::noteStartableChange();
            b->onCreate();
            // Conditions are read again because onCreate may have disabled the behaviour or
            // deactivated the object.
            if (b->m_enabled && m_activeInHierarchy && !b->m_enabledState) {
                b->m_enabledState = true;
                b->onEnable();
            }
        }
    }
    return b;
}

SceneObject* SceneObject::findChild(const std::string& path) const {
    const SceneObject* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Empty parts are skipped, so "a//b" works like "a/b" and an empty path returns this
        // object.
        if (!part.empty()) {
            Transform* t = cur->transform().find(part);
            cur = t ? &t->object() : nullptr;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<SceneObject*>(cur);
}

} // namespace sm
