/*
 * Converts authored JSON into field values and back for rotations, colours and object references,
 * and keeps the process-wide table of behaviour types. The loaders report a bad value through
 * their return value and an error text, and write the caller's value only once the input has
 * passed. The table is filled through insert, and rename changes a type's content name later; find
 * and findByType look up the same entries by name or by C++ type.
 */
#include "platform/fields.h"

#include "platform/behaviour.h"
#include "platform/scene_object.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

namespace sm {

// Requires exactly n numbers. Elements before a bad one are already written to out when this
// fails, so callers read into a local array and copy it after success.
bool loadFloats(const Json& j, float* out, int n, std::string& err) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) {
        err = "expected a list of " + std::to_string(n) + " numbers";
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!j[i].is_number()) return err = "expected a list of " + std::to_string(n) + " numbers", false;
        const double d = j[i].get<double>();
        if (!std::isfinite(d)) return err = "not a finite number", false;
        // Checked before the cast, since 1e39 is a valid double but lies beyond the largest float,
        // about 3.4e38.
        if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
            return err = "the number " + j[i].dump() + " is beyond the range of a float", false;
        out[i] = static_cast<float>(d);
    }
    return true;
}

bool FieldTraits<Quat>::load(const Json& j, Quat& v, LoadContext&, std::string& err) {
    float f[3];
    if (!loadFloats(j, f, 3, err)) return false;
    v = quatFromEuler(Vec3(f[0], f[1], f[2]));
    return true;
}

// The authored angles are not kept; they are computed back from the quaternion, so they need not
// match the triple that was loaded.
Json FieldTraits<Quat>::save(const Quat& v) {
    const Vec3 e = eulerFromQuat(v);
    return Json::array({e.x, e.y, e.z});
}

bool FieldTraits<Color>::load(const Json& j, Color& v, LoadContext&, std::string& err) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        // The length decides which form is tried, and each pair of digits becomes one channel:
        // "#ff8000" gives 255, 128, 0, and with alpha left at 255 the colour is 1, 0.502, 0, 1.
        const bool ok = (s.size() == 7 && std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3) ||
                        (s.size() == 9 && std::sscanf(s.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) == 4);
        if (!ok) return err = "expected a colour \"#rrggbb\" or \"#rrggbbaa\"", false;
        v = Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
        return true;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // The fourth element starts at 1, so a list of three numbers gives an opaque colour.
        float f[4] = {1, 1, 1, 1};
        if (!loadFloats(j, f, static_cast<int>(j.size()), err)) return false;
        v = Color{f[0], f[1], f[2], f[3]};
        return true;
    }
    err = "expected a colour [r, g, b(, a)] or \"#rrggbb\"";
    return false;
}

Json FieldTraits<Color>::save(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }

bool loadObjectRef(const Json& j, LoadContext& ctx, SceneObject*& out, std::string& err) {
    out = nullptr;
    // Null is a valid empty reference: the result is true with out null. A reference that cannot
    // be resolved also leaves out null but returns false.
    if (j.is_null()) return true;
    if (!j.is_string() && !(j.is_object() && j.contains("template"))) {
        err = "expected a reference: \"id\", \"path/of/names\" or {\"template\": \"name\"}";
        return false;
    }
    out = ctx.resolveObject(j, err);
    return out != nullptr;
}

Json saveObjectRef(const Object* o) {
    if (!o) return nullptr;
    if (auto* so = dynamic_cast<const SceneObject*>(o)) return so->name();
    if (auto* b = dynamic_cast<const Behaviour*>(o)) return b->object().name() + ":" + b->type().name;
    return nullptr;
}

std::unique_ptr<Behaviour> BehaviourType::make() const {
    auto b = create();
    // The behaviour keeps a plain pointer to its type, so the type must outlive it. The table owns
    // registered types and has no removal.
    b->m_type = this;
    return b;
}

bool BehaviourType::hasField(const std::string& n) const {
    for (const auto& f : fieldNames)
        if (f == n) return true;
    return false;
}

namespace {
// The vector owns the types through pointers, so their addresses stay put as it grows and both
// maps can hold plain pointers to them.
struct TypeTable {
    std::vector<std::unique_ptr<BehaviourType>> all;
    std::map<std::string, const BehaviourType*> byName;
    std::map<std::type_index, const BehaviourType*> byType;
};
TypeTable& table() {
    // Built on first use, so types can be registered during static initialisation in whatever
    // order source files are initialised.
    static TypeTable t;
    return t;
}
} // namespace

const BehaviourType& BehaviourTypes::insert(std::unique_ptr<BehaviourType> type) {
    TypeTable& t = table();
    // Taken before ownership moves into the vector, because type is null after the move.
    const BehaviourType* p = type.get();
    t.byName[type->name] = p;
    t.byType[type->type] = p;
    t.all.push_back(std::move(type));
    return *p;
}

const BehaviourType* BehaviourTypes::findByType(std::type_index ti) {
    auto& m = table().byType;
    auto it = m.find(ti);
    return it == m.end() ? nullptr : it->second;
}

const BehaviourType& BehaviourTypes::rename(const BehaviourType& type, const std::string& name) {
    TypeTable& t = table();
    if (type.name == name) return type;
    // The caller holds only a const reference, so the owned entry is found by address to be
    // edited. References handed out earlier stay valid and show the new name.
    for (auto& owned : t.all) {
        if (owned.get() != &type) continue;
        // The old key must go while the entry still has its old name.
        t.byName.erase(owned->name);
        owned->name = name;
        t.byName[name] = owned.get();
    }
    return type;
}

const BehaviourType* BehaviourTypes::find(const std::string& name) {
    auto& m = table().byName;
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second;
}

std::vector<std::string> BehaviourTypes::names() {
    std::vector<std::string> out;
    // Map order makes the list alphabetical.
    for (const auto& [n, t] : table().byName) out.push_back(n);
    return out;
}

} // namespace sm
