// Field declarations. A behaviour lists its fields once:
//     static constexpr auto fields = std::tuple{field("thickness", &DrawScript::thickness), ...};
// and that one list drives loading authored values from content files, copying on Instantiate
// (references into the copied hierarchy are remapped to the copies) and inspection.
#pragma once

#include "platform/assets.h"
#include "platform/math.h"
#include "platform/object.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace sm {

class Behaviour;
class SceneObject;
using Json = nlohmann::json;

// What a loader offers a field while it reads authored values.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // The object a reference spec names (an id or path inside the file, or a template), or nullptr
    // with `error` set.
    virtual SceneObject* resolveObject(const Json& spec, std::string& error) = 0;
    // A bad authored value: warned about by object and field, and the default is kept.
    virtual void warn(const std::string& field, const std::string& message) = 0;
};

// Maps a handle inside a copied hierarchy to its copy; other handles come back unchanged.
using Remap = std::function<ObjectId(ObjectId)>;

template <class Owner, class Member> struct Field {
    const char* name;
    Member Owner::*member;
};
template <class Owner, class Member> constexpr Field<Owner, Member> field(const char* name, Member Owner::*member) {
    return {name, member};
}

// How one kind of value is loaded, copied and shown. Specialised below for the kinds fields use.
template <class T, class = void> struct FieldTraits;

// An authored whole number that fits `T` exactly; anything else is refused rather than wrapped.
template <class I> bool loadInteger(const Json& j, I& v, std::string& err) {
    if (!j.is_number_integer()) return err = "expected an integer", false;
    const bool fits = j.is_number_unsigned()
                          ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<I>::max())
                          : std::in_range<I>(j.get<std::int64_t>());
    if (!fits) {
        return err = "the integer " + j.dump() + " is beyond the range of this field (" +
                     std::to_string(std::numeric_limits<I>::min()) + " to " +
                     std::to_string(std::numeric_limits<I>::max()) + ")",
               false;
    }
    v = static_cast<I>(j.is_number_unsigned() ? static_cast<std::int64_t>(j.get<std::uint64_t>()) : j.get<std::int64_t>());
    return true;
}

template <class T> struct FieldTraits<T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>>> {
    static bool load(const Json& j, T& v, LoadContext&, std::string& err) {
        if constexpr (std::is_same_v<T, bool>) {
            if (j.is_boolean()) v = j.get<bool>();
            else if (j.is_number_integer()) v = j.get<int>() != 0;
            else return err = "expected true or false", false;
        } else if constexpr (std::is_enum_v<T>) {
            int i = 0;
            if (!loadInteger(j, i, err)) return false;
            v = static_cast<T>(i);
        } else if constexpr (std::is_integral_v<T>) {
            if (!loadInteger(j, v, err)) return false;
        } else {
            if (!j.is_number()) return err = "expected a number", false;
            const double d = j.get<double>();
            if (!std::isfinite(d)) return err = "not a finite number", false;
            // A double beyond the field's own type would turn into infinity on the way in.
            if (std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
                return err = "the number " + j.dump() + " is beyond the range of this field", false;
            v = static_cast<T>(d);
        }
        return true;
    }
    static void copy(const T& from, T& to, const Remap&) { to = from; }
    static Json save(const T& v) {
        if constexpr (std::is_enum_v<T>) return static_cast<int>(v);
        else return v;
    }
};

template <> struct FieldTraits<std::string> {
    static bool load(const Json& j, std::string& v, LoadContext&, std::string& err) {
        if (!j.is_string()) return err = "expected a string", false;
        v = j.get<std::string>();
        return true;
    }
    static void copy(const std::string& from, std::string& to, const Remap&) { to = from; }
    static Json save(const std::string& v) { return v; }
};

bool loadFloats(const Json& j, float* out, int n, std::string& err);

template <int N> struct VecTraits {
    template <class V> static bool load(const Json& j, V& v, LoadContext&, std::string& err) {
        float f[4] = {0, 0, 0, 0};
        if (!loadFloats(j, f, N, err)) return false;
        for (int i = 0; i < N; ++i) v[i] = f[i];
        return true;
    }
    template <class V> static void copy(const V& from, V& to, const Remap&) { to = from; }
    template <class V> static Json save(const V& v) {
        Json a = Json::array();
        for (int i = 0; i < N; ++i) a.push_back(v[i]);
        return a;
    }
};
template <> struct FieldTraits<Vec2> : VecTraits<2> {};
template <> struct FieldTraits<Vec3> : VecTraits<3> {};
template <> struct FieldTraits<Vec4> : VecTraits<4> {};

// Rotations are authored as Euler angles in degrees.
template <> struct FieldTraits<Quat> {
    static bool load(const Json& j, Quat& v, LoadContext&, std::string& err);
    static void copy(const Quat& from, Quat& to, const Remap&) { to = from; }
    static Json save(const Quat& v);
};

// Colours are authored as [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <> struct FieldTraits<Color> {
    static bool load(const Json& j, Color& v, LoadContext&, std::string& err);
    static void copy(const Color& from, Color& to, const Remap&) { to = from; }
    static Json save(const Color& v);
};

// References: authored as null, "id-or-path" inside the same file, or {"template": "name"}.
// A reference to a behaviour type names the object; the first behaviour of that type on it is taken.
bool loadObjectRef(const Json& j, LoadContext& ctx, SceneObject*& out, std::string& err);
Json saveObjectRef(const Object* o);
template <class T> Behaviour* firstBehaviourOf(SceneObject* o);

template <class T> struct FieldTraits<Ref<T>> {
    static bool load(const Json& j, Ref<T>& v, LoadContext& ctx, std::string& err) {
        SceneObject* o = nullptr;
        if (!loadObjectRef(j, ctx, o, err)) return false;
        if (!o) return v = nullptr, true;
        if constexpr (std::is_same_v<T, SceneObject>) {
            v = o;
        } else {
            T* t = static_cast<T*>(firstBehaviourOf<T>(o));
            if (!t) return err = "the object referred to has no behaviour of the field's type", false;
            v = t;
        }
        return true;
    }
    static void copy(const Ref<T>& from, Ref<T>& to, const Remap& remap) { to.setId(remap(from.id())); }
    static Json save(const Ref<T>& v) { return saveObjectRef(v.get()); }
};

// Shared assets (materials, meshes, sprites, clips, fonts) are authored by name.
template <class T> struct FieldTraits<std::shared_ptr<T>> {
    static bool load(const Json& j, std::shared_ptr<T>& v, LoadContext&, std::string& err) {
        if (j.is_null()) return v = nullptr, true;
        if (!j.is_string()) return err = "expected an asset name", false;
        v = Assets::get<T>(j.get<std::string>(), err);
        return v != nullptr;
    }
    static void copy(const std::shared_ptr<T>& from, std::shared_ptr<T>& to, const Remap&) { to = from; }
    static Json save(const std::shared_ptr<T>& v) { return v ? Json(Assets::nameOf(v.get())) : Json(nullptr); }
};

template <class T> struct FieldTraits<std::vector<T>> {
    static bool load(const Json& j, std::vector<T>& v, LoadContext& ctx, std::string& err) {
        if (!j.is_array()) return err = "expected a list", false;
        std::vector<T> out(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            if (!FieldTraits<T>::load(j[i], out[i], ctx, err)) return err = "item " + std::to_string(i) + ": " + err, false;
        v = std::move(out);
        return true;
    }
    static void copy(const std::vector<T>& from, std::vector<T>& to, const Remap& remap) {
        to.resize(from.size());
        for (size_t i = 0; i < from.size(); ++i) FieldTraits<T>::copy(from[i], to[i], remap);
    }
    static Json save(const std::vector<T>& v) {
        Json a = Json::array();
        for (const T& e : v) a.push_back(FieldTraits<T>::save(e));
        return a;
    }
};

template <class T, size_t N> struct FieldTraits<std::array<T, N>> {
    static bool load(const Json& j, std::array<T, N>& v, LoadContext& ctx, std::string& err) {
        if (!j.is_array() || j.size() != N) return err = "expected a list of " + std::to_string(N), false;
        std::array<T, N> out = v;
        for (size_t i = 0; i < N; ++i)
            if (!FieldTraits<T>::load(j[i], out[i], ctx, err)) return err = "item " + std::to_string(i) + ": " + err, false;
        v = out;
        return true;
    }
    static void copy(const std::array<T, N>& from, std::array<T, N>& to, const Remap& remap) {
        for (size_t i = 0; i < N; ++i) FieldTraits<T>::copy(from[i], to[i], remap);
    }
    static Json save(const std::array<T, N>& v) {
        Json a = Json::array();
        for (const T& e : v) a.push_back(FieldTraits<T>::save(e));
        return a;
    }
};

// A registered behaviour type: its name in content files and the operations its field list drives.
struct BehaviourType {
    std::string name;
    std::type_index type = typeid(void);
    std::unique_ptr<Behaviour> (*create)() = nullptr;
    void (*load)(Behaviour&, const Json&, LoadContext&) = nullptr;
    void (*copy)(const Behaviour& from, Behaviour& to, const Remap&) = nullptr;
    Json (*inspect)(const Behaviour&) = nullptr;
    std::vector<std::string> fieldNames;

    // A new behaviour of this type with its construction defaults.
    std::unique_ptr<Behaviour> make() const;
    bool hasField(const std::string& n) const;
};

template <class T> constexpr bool hasFields = requires { T::fields; };

class BehaviourTypes {
public:
    // Registers T under `name` for content files (once; later calls return the same type).
    template <class T> static const BehaviourType& add(const std::string& name);
    // The type of T, registered under its C++ name when it was never added by name.
    template <class T> static const BehaviourType& of();
    // The type with this content name, or nullptr.
    static const BehaviourType* find(const std::string& name);
    static std::vector<std::string> names();

private:
    template <class T> static std::unique_ptr<BehaviourType> build(const std::string& name);
    static const BehaviourType& insert(std::unique_ptr<BehaviourType> type);
    static const BehaviourType* findByType(std::type_index t);
    static const BehaviourType& rename(const BehaviourType& type, const std::string& name);
};

template <class T> std::unique_ptr<BehaviourType> BehaviourTypes::build(const std::string& name) {
    auto t = std::make_unique<BehaviourType>();
    t->name = name;
    t->type = typeid(T);
    t->create = [] () -> std::unique_ptr<Behaviour> { return std::make_unique<T>(); };
    t->load = [](Behaviour& b, const Json& j, LoadContext& ctx) {
        if constexpr (hasFields<T>) {
            T& self = static_cast<T&>(b);
            std::apply([&](const auto&... f) {
                auto one = [&](const auto& fd) {
                    auto it = j.find(fd.name);
                    if (it == j.end()) return;
                    using M = std::remove_cvref_t<decltype(self.*(fd.member))>;
                    std::string err;
                    M value = self.*(fd.member);
                    if (FieldTraits<M>::load(*it, value, ctx, err)) self.*(fd.member) = std::move(value);
                    else ctx.warn(fd.name, err);
                };
                (one(f), ...);
            }, T::fields);
        } else {
            (void)b; (void)j; (void)ctx;
        }
    };
    t->copy = [](const Behaviour& from, Behaviour& to, const Remap& remap) {
        if constexpr (hasFields<T>) {
            const T& src = static_cast<const T&>(from);
            T& dst = static_cast<T&>(to);
            std::apply([&](const auto&... f) {
                auto one = [&](const auto& fd) {
                    using M = std::remove_cvref_t<decltype(src.*(fd.member))>;
                    FieldTraits<M>::copy(src.*(fd.member), dst.*(fd.member), remap);
                };
                (one(f), ...);
            }, T::fields);
        } else {
            (void)from; (void)to; (void)remap;
        }
    };
    t->inspect = [](const Behaviour& b) -> Json {
        Json out = Json::object();
        if constexpr (hasFields<T>) {
            const T& self = static_cast<const T&>(b);
            std::apply([&](const auto&... f) {
                auto one = [&](const auto& fd) {
                    using M = std::remove_cvref_t<decltype(self.*(fd.member))>;
                    out[fd.name] = FieldTraits<M>::save(self.*(fd.member));
                };
                (one(f), ...);
            }, T::fields);
        } else {
            (void)b;
        }
        return out;
    };
    if constexpr (hasFields<T>) {
        std::apply([&](const auto&... f) { (t->fieldNames.push_back(f.name), ...); }, T::fields);
    }
    return t;
}

template <class T> const BehaviourType& BehaviourTypes::add(const std::string& name) {
    // A type first met in code (addBehaviour) got its C++ name; content knows it by this one.
    if (const BehaviourType* t = findByType(typeid(T))) return rename(*t, name);
    return insert(build<T>(name));
}

template <class T> const BehaviourType& BehaviourTypes::of() {
    if (const BehaviourType* t = findByType(typeid(T))) return *t;
    return insert(build<T>(typeid(T).name()));
}

} // namespace sm
