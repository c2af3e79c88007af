/*
 * Keeps a behaviour's enabled state in step with its hooks, and passes its routines and delayed
 * calls to the engine, which holds them. Without an engine, calls about routines and delays have
 * no effect.
 */
#include "platform/behaviour.h"

#include "platform/engine.h"
#include "platform/scene_object.h"

namespace sm {

Behaviour::~Behaviour() = default;

Transform& Behaviour::transform() const { return m_object->transform(); }

void Behaviour::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // Noted before the early return below, so a change made before creation counts too.
    Engine::noteStartableChange();
    if (!m_object || !m_created || m_object->isTemplate()) return;
    if (enabled && m_object->activeInHierarchy() && !m_enabledState) {
        // The flag changes before the hook runs, so an onEnable that disables its own behaviour
        // still gets the matching onDisable.
        m_enabledState = true;
        onEnable();
    } else if (!enabled && m_enabledState) {
        m_enabledState = false;
        onDisable();
    }
}

bool Behaviour::isActiveAndEnabled() const {
    return m_enabled && m_created && m_object && m_object->activeInHierarchy() && !m_object->isTemplate();
}

void Behaviour::startRoutine(Routine routine) {
    // From here the handle is owned by this function, which must either destroy it or pass it to
    // the engine.
    Routine::Handle h = routine.release();
    if (!h) return;
    // A routine of an inactive object never starts, as it could never be resumed.
    if (!m_object || !m_object->activeInHierarchy() || m_object->isTemplate() || !Engine::exists()) {
        h.destroy();
        return;
    }
    h.resume();
    if (h.done()) {
        h.destroy();
        return;
    }
    Engine::get().addRoutine(*this, h);
}

void Behaviour::stopAllRoutines() {
    if (Engine::exists()) Engine::get().stopRoutines(*this);
}

void Behaviour::invoke(const std::string& name, double delay, std::function<void()> fn) {
    if (Engine::exists()) Engine::get().addInvoke(*this, name, delay, std::move(fn));
}

void Behaviour::cancelInvoke(const std::string& name) {
    if (Engine::exists()) Engine::get().cancelInvokes(*this, &name);
}

void Behaviour::cancelAllInvokes() {
    if (Engine::exists()) Engine::get().cancelInvokes(*this, nullptr);
}

bool Behaviour::isInvoking(const std::string& name) const {
    return Engine::exists() && Engine::get().hasInvoke(*this, name);
}

} // namespace sm
