// Scene objects: name, tag, layer, active flag, transform, children and behaviours. Created and
// destroyed through the engine (engine.h); reached through Ref<SceneObject>.
#pragma once

#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/transform.h"

#include <memory>
#include <string>
#include <vector>

namespace sm {

// Which scene an object belongs to. Templates live in their own realm and never get hooks;
// objects marked to survive scene loads live in the persistent realm.
enum class Realm : int8_t { Scene, Persistent, Template };

class SceneObject final : public Object {
public:
    explicit SceneObject(std::string name);
    ~SceneObject() override;

    const std::string& name() const { return m_name; }
    void setName(std::string name) {
        if (name == m_name) return;
        m_name = std::move(name);
        Transform::noteHierarchyEdit();
    }
    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag) { m_tag = std::move(tag); }
    bool compareTag(const std::string& tag) const { return m_tag == tag; }
    // Layer index (names in layers.h); 0 is "Default".
    int layer() const { return m_layer; }
    void setLayer(int layer);

    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }

    // The object's own flag, and whether it and all its ancestors are active.
    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    // Activates or deactivates the object; hooks follow at once (onCreate the first time,
    // onEnable/onDisable, routines stop on deactivation).
    void setActive(bool active);

    Realm realm() const { return m_realm; }
    bool isTemplate() const { return m_realm == Realm::Template; }
    bool isPendingDestroy() const { return m_pendingDestroy; }

    // Behaviours in the order they were added.
    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return m_behaviours; }

    // Adds a behaviour of type T; when the object is active, its onCreate and onEnable run now.
    template <class T> T* addBehaviour();
    // Adds a behaviour made elsewhere (loaders, instantiate); same hooks as addBehaviour.
    Behaviour* attach(std::unique_ptr<Behaviour> behaviour, const BehaviourType& type, bool runHooks = true);

    // First behaviour of type T on this object (including disabled ones and ones destroyed this
    // frame), or nullptr.
    template <class T> T* getBehaviour() const {
        for (const auto& b : m_behaviours)
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getBehaviours() const {
        std::vector<T*> out;
        for (const auto& b : m_behaviours)
            if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
        return out;
    }
    // First T on this object or a descendant, depth first; inactive objects only when asked.
    template <class T> T* getBehaviourInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> getBehavioursInChildren(bool includeInactive = false) const;
    // First T on this object or an ancestor.
    template <class T> T* getBehaviourInParent() const;

    // Descendant by slash-separated path of names ("Canvas/Win/Button"), or nullptr.
    SceneObject* findChild(const std::string& path) const;
    // Depth-first walk of this object and all descendants.
    template <class F> void forEachInTree(F&& f);

private:
    friend class Engine;
    friend class Transform;
    void refreshActiveInHierarchy(bool parentActive);

    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    bool m_pendingDestroy = false;
    Realm m_realm = Realm::Scene;
    Transform m_transform{*this};
    std::vector<std::unique_ptr<Behaviour>> m_behaviours;
};

template <class F> void SceneObject::forEachInTree(F&& f) {
    f(*this);
    // Copy: the walk may re-parent.
    const std::vector<Transform*> kids = m_transform.children();
    for (Transform* c : kids) c->object().forEachInTree(f);
}

template <class T> T* SceneObject::getBehaviourInChildren(bool includeInactive) const {
    if (!includeInactive && !m_activeInHierarchy) return nullptr;
    if (T* t = getBehaviour<T>()) return t;
    for (Transform* c : m_transform.children())
        if (T* t = c->object().getBehaviourInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T> std::vector<T*> SceneObject::getBehavioursInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !m_activeInHierarchy) return out;
    for (T* t : getBehaviours<T>()) out.push_back(t);
    for (Transform* c : m_transform.children())
        for (T* t : c->object().getBehavioursInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T> T* SceneObject::getBehaviourInParent() const {
    for (const Transform* t = &m_transform; t; t = t->parent())
        if (T* b = t->object().getBehaviour<T>()) return b;
    return nullptr;
}

} // namespace sm

#include "platform/fields.h"

namespace sm {
template <class T> Behaviour* firstBehaviourOf(SceneObject* o) { return o ? o->getBehaviour<T>() : nullptr; }
} // namespace sm

namespace sm {
template <class T> T* SceneObject::addBehaviour() {
    auto b = std::make_unique<T>();
    return static_cast<T*>(attach(std::move(b), BehaviourTypes::of<T>()));
}
} // namespace sm
