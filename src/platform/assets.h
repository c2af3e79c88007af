// Shared assets (materials, meshes, sprites, audio clips, fonts, ...) by name. A layer registers a
// loader per asset type; the first request for a name loads it, later ones share the same object.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace sm {

class Assets {
public:
    template <class T> using Loader = std::function<std::shared_ptr<T>(const std::string& name, std::string& error)>;

    // The asset of type T with this name, loading it on first use; nullptr with `error` set when
    // there is none.
    template <class T> static std::shared_ptr<T> get(const std::string& name, std::string& error) {
        Store& s = store();
        auto& byName = s.assets[typeid(T)];
        if (auto it = byName.find(name); it != byName.end()) return std::static_pointer_cast<T>(it->second);
        auto lit = s.loaders.find(typeid(T));
        if (lit == s.loaders.end()) {
            error = "no asset named '" + name + "'";
            return nullptr;
        }
        std::shared_ptr<void> made = lit->second(name, error);
        if (!made) return nullptr;
        byName[name] = made;
        s.names[made.get()] = name;
        return std::static_pointer_cast<T>(made);
    }
    // Registers an asset under a name, replacing an earlier one.
    template <class T> static void put(const std::string& name, std::shared_ptr<T> asset) {
        Store& s = store();
        s.names[asset.get()] = name;
        s.assets[typeid(T)][name] = std::move(asset);
    }
    // Sets the loader that makes assets of type T by name.
    template <class T> static void setLoader(Loader<T> loader) {
        store().loaders[typeid(T)] = [loader](const std::string& n, std::string& e) -> std::shared_ptr<void> {
            return loader(n, e);
        };
    }
    // The name an asset was registered or loaded under ("" when unnamed).
    static std::string nameOf(const void* asset) {
        auto& n = store().names;
        auto it = n.find(asset);
        return it == n.end() ? std::string() : it->second;
    }
    // Forgets every loaded asset (loaders stay).
    static void clear() {
        store().assets.clear();
        store().names.clear();
    }

private:
    struct Store {
        std::map<std::type_index, std::unordered_map<std::string, std::shared_ptr<void>>> assets;
        std::map<std::type_index, std::function<std::shared_ptr<void>(const std::string&, std::string&)>> loaders;
        std::unordered_map<const void*, std::string> names;
    };
    static Store& store();
};

} // namespace sm
