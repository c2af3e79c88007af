// Named layers (32 at most). Names come from content/layers.json; the physics layer reads the
// collision matrix from the same file.
#pragma once

#include <string>
#include <vector>

namespace sm {

class Layers {
public:
    // Index of a layer name, or -1.
    static int index(const std::string& name);
    // Name of a layer index ("" when unnamed).
    static std::string name(int index);
    // Bit mask of the named layers (unknown names are skipped).
    static unsigned mask(const std::vector<std::string>& names);
    // Replaces the table (content loading); index i gets names[i].
    static void setNames(const std::vector<std::string>& names);
    static const std::vector<std::string>& names();
};

} // namespace sm
