// The layer collision matrix. Content names the pairs that pass through each other; the names are
// resolved against the layer table whenever that table changes (content may load after physics is
// installed), and changes made in code by index are kept on top.
#include "platform/bounded_file.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"

#include <array>
#include <fstream>
#include <sstream>

namespace sm {

namespace {

struct NamedIgnore {
    std::string a, b; // "*" for every layer
};
// Holds layer indices that ignoreLayerCollision has already range-checked, so they can be shifted
// and used as row numbers directly. With ignore false the rule makes the pair collide again, even
// where content closed it.
struct IndexRule {
    int a, b;
    bool ignore;
};

// The lists named and rules are the source; rows is derived from them and is current only while
// resolved is true and resolvedFor equals the present layer names. Code that edits either list
// must clear resolved, or the old rows stay in use.
struct Matrix {
    std::vector<NamedIgnore> named;
    std::vector<IndexRule> rules;
    std::vector<std::string> resolvedFor;
    bool resolved = false;
    std::array<unsigned, 32> rows{};
    // Grows on each rebuild, even one that yields the same rows, so a changed number means the
    // rows may differ.
    uint32_t version = 1;
};

Matrix& matrix() {
    static Matrix m;
    return m;
}

// Writes both halves to keep the matrix symmetric: ignoring 2 and 5 clears bit 5 of row 2 and bit
// 2 of row 5. Both indices must be 0 to 31, since neither is checked here.
void setPair(std::array<unsigned, 32>& rows, int a, int b, bool collide) {
    if (collide) {
        rows[static_cast<size_t>(a)] |= 1u << b;
        rows[static_cast<size_t>(b)] |= 1u << a;
    } else {
        rows[static_cast<size_t>(a)] &= ~(1u << b);
        rows[static_cast<size_t>(b)] &= ~(1u << a);
    }
}

// Layer indices a name stands for.
std::vector<int> indicesOf(const std::string& name) {
    std::vector<int> out;
    if (name == "*") {
        for (int i = 0; i < 32; ++i)
            out.push_back(i);
    } else if (int i = Layers::index(name); i >= 0 && i < 32) {
        out.push_back(i);
    } else {
        // The result stays empty, so the entry closes no pair for now. It remains in the named
        // list and is tried again at the next rebuild.
        log::debug("physics: layer \"" + name + "\" in the collision matrix is not in the layer table");
    }
    return out;
}

// Rebuilds in place on demand, so callers never see rows older than the last edit or layer table
// change. The returned reference is to shared storage whose contents a later rebuild rewrites.
const std::array<unsigned, 32>& rows() {
    Matrix& m = matrix();
    if (m.resolved && m.resolvedFor == Layers::names()) return m.rows;
    // Later writes win, so the order matters: everything collides, then content closes pairs, then
    // rules from code have the last word.
    m.rows.fill(~0u);
    for (const NamedIgnore& n : m.named)
        for (int a : indicesOf(n.a))
            for (int b : indicesOf(n.b))
                setPair(m.rows, a, b, false);
    for (const IndexRule& r : m.rules)
        setPair(m.rows, r.a, r.b, !r.ignore);
    m.resolvedFor = Layers::names();
    m.resolved = true;
    ++m.version;
    return m.rows;
}

bool validLayer(int layer) {
    return layer >= 0 && layer < 32;
}

} // namespace

namespace physics_detail {

unsigned layerBit(int layer) {
    return validLayer(layer) ? 1u << layer : 0u;
}

// An out-of-range layer gets an empty row, so it collides with nothing.
unsigned matrixRow(int layer) {
    return validLayer(layer) ? rows()[static_cast<size_t>(layer)] : 0u;
}

const std::array<unsigned, 32>& matrixRows() {
    return rows();
}

uint32_t matrixVersion() {
    // Applies any pending edit first; without this the version would still be the one from before
    // the edit.
    rows();
    return matrix().version;
}

} // namespace physics_detail

bool Physics::layersCollide(int a, int b) {
    if (!validLayer(a) || !validLayer(b)) return false;
    return (rows()[static_cast<size_t>(a)] >> b) & 1u;
}

void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
    if (!validLayer(a) || !validLayer(b)) {
        log::debug("physics: ignoreLayerCollision refused: layer out of range");
        return;
    }
    Matrix& m = matrix();
    // Rules are appended and replayed in order, so the latest one for a pair decides.
    m.rules.push_back({a, b, ignore});
    m.resolved = false;
}

unsigned Physics::collisionMask(int layer) {
    return physics_detail::matrixRow(layer);
}

bool Physics::loadCollisions(const Json& file, std::string& error) {
    // Entries gather in a local list and reach the matrix only once all have passed, which is what
    // leaves it untouched on an error.
    std::vector<NamedIgnore> named;
    if (!file.is_object()) {
        error = "at /: expected an object";
        return false;
    }
    auto section = file.find("collisions");
    if (section != file.end()) {
        if (!section->is_object()) {
            error = "at /collisions: expected an object";
            return false;
        }
        auto ignore = section->find("ignore");
        if (ignore != section->end()) {
            if (!ignore->is_array()) {
                error = "at /collisions/ignore: expected a list of layer-name pairs";
                return false;
            }
            for (size_t i = 0; i < ignore->size(); ++i) {
                const Json& p = (*ignore)[i];
                if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string()) {
                    error =
                        "at /collisions/ignore/" + std::to_string(i) + ": expected [\"layer\", \"layer\"]";
                    return false;
                }
                named.push_back({p[0].get<std::string>(), p[1].get<std::string>()});
            }
        }
    }
    Matrix& m = matrix();
    m.named = std::move(named);
    // A successful load also drops the rules made by code, so calls to ignoreLayerCollision must
    // come after it to last.
    m.rules.clear();
    m.resolved = false;
    return true;
}

bool Physics::loadCollisionsFile(const std::string& path, std::string& error) {
    std::string text, reason;
    if (readBoundedFile(path, 1u << 20, text, reason) != FileRead::ok) {
        error = path + ": cannot be read" + (reason.empty() ? std::string() : ": " + reason);
        return false;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value, tested next.
    Json file = Json::parse(text, nullptr, false);
    if (file.is_discarded()) {
        error = path + ": not valid JSON";
        return false;
    }
    std::string inner;
    if (!loadCollisions(file, inner)) {
        error = path + ": " + inner;
        return false;
    }
    return true;
}

void Physics::resetCollisions() {
    Matrix& m = matrix();
    m.named.clear();
    m.rules.clear();
    m.resolved = false;
}

} // namespace sm
