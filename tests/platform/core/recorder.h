// A behaviour that writes every hook it receives into a shared list.
#pragma once

#include "platform/engine.h"

#include <string>
#include <vector>

namespace sm::test {

// Being inline, the function has one list for the whole program. Entries stay from one test to the
// next until someone clears them.
inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public Behaviour {
public:
    std::string label = "r";
    Ref<SceneObject> target;
    static constexpr auto fields = std::tuple{field("label", &Recorder::label), field("target", &Recorder::target)};

    // A recorder labelled "a" writes "a.create" from onCreate. All recorders append to the same
    // list, so its order is the order of the calls across objects.
    void note(const char* hook) { journal().push_back(label + "." + hook); }
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onFirstFrame() override { note("first"); }
    void physicsTick() override { note("physics"); }
    void frameTick() override { note("frame"); }
    void lateTick() override { note("late"); }
    void onPress() override { note("press"); }
    void onRelease() override { note("release"); }
    void onPointerLeave() override { note("leave"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
};

} // namespace sm::test
