// Scenes by build index: 0 the loading scene, then the levels, then the duel scenes (the order is
// content/build.json's). A load at once replaces the scene at the end of the frame; a background load
// reports progress in [0, 1], holds at 0.9 until activation is allowed, and then replaces the scene
// at the end of that frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace sm {

class Engine;

struct SceneLoad {
    int buildIndex = -1;
    float progress = 0;          // 0.9 once loaded and waiting for activation, 1 when done
    bool allowActivation = false;
    bool isDone = false;
    bool failed = false;         // the scene file could not be built; the old scene stays
};

class SceneManager {
public:
    explicit SceneManager(Engine& engine) : m_engine(engine) {}

    // Number of scenes in the build order.
    int sceneCount() const;
    // The active scene's build index (-1 before the first load) and name.
    int activeIndex() const { return m_activeIndex; }
    const std::string& activeName() const { return m_activeName; }
    // Name of the scene at a build index ("" when out of range).
    std::string nameOf(int buildIndex) const;

    // Loads a scene by build index; it replaces the active scene at the end of this frame.
    // A bad index is refused with a log line.
    void load(int buildIndex);
    // Whether a scene is on its way: a load at once not yet done, or a background load.
    bool loading() const { return m_pendingIndex >= 0 || m_async != nullptr; }
    // Starts a background load; activation waits for `allowActivation` on the returned load.
    std::shared_ptr<SceneLoad> loadAsync(int buildIndex);

    // Engine: advances background loads (once per frame) and performs due replacements.
    void update();
    void endOfFrame();
    // Builds the first scene now (launch); false when it cannot be built.
    bool loadFirst(int buildIndex, std::string& error);

private:
    bool activate(int buildIndex, std::string& error);

    Engine& m_engine;
    int m_activeIndex = -1;
    std::string m_activeName;
    int m_pendingIndex = -1;
    std::shared_ptr<SceneLoad> m_async;
    int m_asyncFrames = 0;
};

} // namespace sm
