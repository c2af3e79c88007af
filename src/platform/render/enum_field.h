// Enumerations authored by name ("camera") or by number (1) in content files.
#pragma once

#include "platform/fields.h"

#include <array>
#include <string>

namespace sm {

// Load and save code shared by the enumerations that SM_NAMED_ENUM_FIELD declares. An enumerator's
// value is its index in `names`, so reordering the list changes what existing numbers and names
// load as.
template <class E, size_t N> struct NamedEnumTraits {
    static bool loadNamed(const Json& j, E& v, const std::array<const char*, N>& names, std::string& err) {
        if (j.is_number_integer()) {
            const int i = j.get<int>();
            // The comma sets the message and yields false, with `v` left as it was. With two
            // names, 0 and 1 pass while -1 and 2 fail.
            if (i < 0 || i >= static_cast<int>(N)) return err = "value out of range", false;
            v = static_cast<E>(i);
            return true;
        }
        if (j.is_string()) {
            const std::string s = j.get<std::string>();
            // The match is exact, case included: "camera" at index 1 gives 1, while "Camera" falls
            // through to the error below.
            for (size_t i = 0; i < N; ++i)
                if (s == names[i]) return v = static_cast<E>(i), true;
        }
        // Reached by unknown names and by other JSON types alike; for CanvasMode the text becomes:
        // expected one of "overlay" "camera".
        err = "expected one of";
        for (const char* n : names)
            err += std::string(" \"") + n + "\"";
        return false;
    }
    static void copy(const E& from, E& to, const Remap&) { to = from; }
    static Json saveNamed(const E& v, const std::array<const char*, N>& names) {
        // A negative value wraps to a huge index, so one test sends both ends of the range to the
        // plain number.
        const auto i = static_cast<size_t>(v);
        return i < N ? Json(names[i]) : Json(static_cast<int>(v));
    }
};

// Declares FieldTraits for an enumeration whose values 0, 1, ... are named by the list.
#define SM_NAMED_ENUM_FIELD(Enum, ...)                                                                       \
    template <> struct FieldTraits<Enum> : NamedEnumTraits<Enum, std::array{__VA_ARGS__}.size()> {           \
        static constexpr auto names = std::array{__VA_ARGS__};                                               \
        static bool load(const Json& j, Enum& v, LoadContext&, std::string& err) {                           \
            return loadNamed(j, v, names, err);                                                              \
        }                                                                                                    \
        static Json save(const Enum& v) { return saveNamed(v, names); }                                      \
    }

} // namespace sm
