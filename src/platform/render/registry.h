// Private: the enabled instances of a component type, in the order they were enabled, so that the
// renderer and the camera lookups never walk the whole world.
#pragma once

#include <algorithm>
#include <vector>

namespace sm {

template <class T> class EnabledSet {
public:
    static std::vector<T*>& list() {
        static std::vector<T*> items;
        return items;
    }
    static void add(T* item) {
        auto& l = list();
        if (std::find(l.begin(), l.end(), item) == l.end()) l.push_back(item);
    }
    static void remove(T* item) {
        auto& l = list();
        l.erase(std::remove(l.begin(), l.end(), item), l.end());
    }
};

} // namespace sm
