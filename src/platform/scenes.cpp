/*
 * Scene changes are asked for during a frame and carried out at its end. load() only notes an
 * index, while loadAsync() hands back a shared SceneLoad that update() advances; endOfFrame() then
 * picks at most one due index for activate(). loadFirst() calls activate() directly. activate()
 * unloads the engine's scene objects before it builds the new ones and runs their create hooks.
 */
#include "platform/scenes.h"

#include "platform/content.h"
#include "platform/engine.h"
#include "platform/event_log.h"
#include "platform/log.h"

namespace sm {

int SceneManager::sceneCount() const { return Content::sceneCount(); }

std::string SceneManager::nameOf(int buildIndex) const { return Content::sceneName(buildIndex); }

void SceneManager::load(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCount()) {
        log::warn("no scene with build index " + std::to_string(buildIndex));
        return;
    }
    m_pendingIndex = buildIndex;
    EventLog::instance().record("scene", "load " + std::to_string(buildIndex) + " " + nameOf(buildIndex));
}

std::shared_ptr<SceneLoad> SceneManager::loadAsync(int buildIndex) {
    auto load = std::make_shared<SceneLoad>();
    load->buildIndex = buildIndex;
    if (buildIndex < 0 || buildIndex >= sceneCount()) {
        log::warn("no scene with build index " + std::to_string(buildIndex));
        // A refused load still returns an object, already done and failed, so a caller can poll it
        // without a null check.
        load->failed = true;
        load->isDone = true;
        return load;
    }
    EventLog::instance().record("scene", "background load " + std::to_string(buildIndex) + " " + nameOf(buildIndex));
    m_async = load;
    m_asyncFrames = 0;
    return load;
}

void SceneManager::update() {
    if (!m_async) return;
    // The content was read and checked at launch, so a background load is a short ramp: it reports
    // progress over a few frames and then holds at 0.9 until activation is allowed.
    if (m_async->progress < 0.9f) {
        ++m_asyncFrames;
        // Successive calls give 0.3, 0.6, then 0.9; the cap makes the third value exactly 0.9f,
        // which the >= test in endOfFrame() accepts.
        m_async->progress = std::min(0.9f, 0.3f * static_cast<float>(m_asyncFrames));
    }
}

void SceneManager::endOfFrame() {
    int index = -1;
    if (m_pendingIndex >= 0) {
        index = m_pendingIndex;
        // Cleared before activate(), so a load() called from a create hook stays queued for the
        // next endOfFrame().
        m_pendingIndex = -1;
        // A load at once supersedes a background load still waiting.
        if (m_async) {
            m_async->failed = true;
            m_async->isDone = true;
            m_async.reset();
        }
    } else if (m_async && m_async->progress >= 0.9f && m_async->allowActivation) {
        index = m_async->buildIndex;
    }
    if (index < 0) return;
    std::string error;
    const bool ok = activate(index, error);
    if (m_async && m_async->buildIndex == index) {
        m_async->progress = ok ? 1.0f : m_async->progress;
        m_async->failed = !ok;
        m_async->isDone = true;
        m_async.reset();
    }
    if (!ok) log::error(error);
}

bool SceneManager::loadFirst(int buildIndex, std::string& error) { return activate(buildIndex, error); }

bool SceneManager::activate(int buildIndex, std::string& error) {
    m_engine.unloadSceneObjects();
    m_engine.restartFixedSteps();
    m_engine.reseedSceneRandom(buildIndex);
    std::vector<SceneObject*> roots;
    {
        Engine::HookSuspension quiet;
        if (!Content::buildScene(buildIndex, roots, error)) return false;
    }
    // Set before the create hooks run, so they already see the new scene as active.
    m_activeIndex = buildIndex;
    m_activeName = nameOf(buildIndex);
    EventLog::instance().record("scene", "scene activated " + std::to_string(buildIndex) + " " + m_activeName);
    // A create hook may destroy another root, so each one is held by Ref and tested before its
    // turn.
    std::vector<Ref<SceneObject>> refs(roots.begin(), roots.end());
    for (auto& r : refs)
        if (r) m_engine.runCreateHooks(*r);
    return true;
}

} // namespace sm
