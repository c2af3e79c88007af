/*
 * Turns a folder of JSON files into scene objects. Opening a folder reads the layer names and the
 * build list, then either builds every listed scene and every template once as a check or, when
 * the folder's stamp is on record, keeps the scene texts for later. A builder makes one file's
 * objects first and loads their fields in a second pass; templates go through the same builder,
 * recursively, and are cached by name. One State object, shared by the whole file, holds the
 * folder, the scenes and the cache. Faults are thrown as ContentError inside and become an error
 * string in the public functions that build or open.
 */
#include "platform/content.h"

#include "platform/bounded_file.h"
#include "platform/engine.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/scene_object.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace sm {

// ---------------------------------------------------------------- layers

namespace {
// The position in this list is the layer number, so the empty entry keeps number 3 taken without
// giving it a name. All the Layers functions work on this one list, and setNames replaces it
// whole.
std::vector<std::string>& layerNames() {
    static std::vector<std::string> names = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
    return names;
}
} // namespace

// An empty name finds nothing, or it would match the unnamed slot 3 of the default list. With the
// defaults "Water" gives 4, and a name not in the list gives -1.
int Layers::index(const std::string& name) {
    const auto& n = layerNames();
    for (size_t i = 0; i < n.size(); ++i)
        if (!name.empty() && n[i] == name) return static_cast<int>(i);
    return -1;
}
std::string Layers::name(int index) {
    const auto& n = layerNames();
    return index >= 0 && index < static_cast<int>(n.size()) ? n[static_cast<size_t>(index)] : std::string();
}
// Names that index does not know add no bit. With the default list {"Default", "UI"} gives 1 | 32
// = 33. Content::open accepts 32 names at most, so the highest shift from a content folder is 31.
unsigned Layers::mask(const std::vector<std::string>& names) {
    unsigned m = 0;
    for (const auto& s : names)
        if (int i = index(s); i >= 0) m |= 1u << i;
    return m;
}
void Layers::setNames(const std::vector<std::string>& names) { layerNames() = names; }
const std::vector<std::string>& Layers::names() { return layerNames(); }

// ---------------------------------------------------------------- content state

namespace {

// Not derived from std::exception, so a handler for std::exception does not catch it. That is why
// the public functions have a separate clause for it.
struct ContentError {
    std::string message;
};

// buildFiles, sceneNames, scenes and sceneParsed run in parallel, with the build index as the
// common index. Whoever adds a scene must extend all four.
struct State {
    std::string dir;
    bool open = false;
    std::vector<std::string> buildFiles;
    std::vector<std::string> sceneNames;
    std::vector<Json> scenes;
    // Content checked by an earlier launch keeps its scenes as text, parsed when first built.
    std::vector<std::string> sceneTexts;
    // 1 once scenes[i] holds the parsed scene, 0 while its source still waits in sceneTexts[i].
    // sceneTexts is filled for content found on record and stays empty otherwise, so it may be
    // indexed only where this is 0.
    std::vector<char> sceneParsed;
    std::map<std::string, Ref<SceneObject>> templates;
    // Names of the templates whose build has begun and not ended. loadTemplate uses it to notice a
    // template that leads back to itself, and its size as the nesting depth.
    std::set<std::string> building;
    bool warnings = true;
};

State& state() {
    static State s;
    return s;
}

// Far beyond any file the game authors; a larger one (or a device such as /dev/zero) is refused
// rather than read into memory.
constexpr std::uintmax_t kMaxContentFileBytes = 64u << 20;
// Objects nested deeper than this (children within children, templates within templates) are an
// authoring fault, refused before they can exhaust the stack.
constexpr int kMaxNesting = 64;

// The file's text; a missing, unreadable or oversized file, or one that is not a regular file, is
// a content error naming it.
std::string readFile(const std::string& path) {
    std::string text, reason;
    switch (readBoundedFile(path, kMaxContentFileBytes, text, reason)) {
    case FileRead::ok: return text;
    case FileRead::missing: throw ContentError{path + ": cannot be read: no such file"};
    case FileRead::failed: break;
    }
    // A reason about size reads better after "is", as in "a.json: is larger than 64 MB". The test
    // relies on the exact wording that readBoundedFile uses for the bound.
    if (reason.rfind("larger than", 0) == 0) throw ContentError{path + ": is " + reason};
    throw ContentError{path + ": cannot be read: " + reason};
}

// Whether a file exists; a name the file system cannot even look up (too long, say) does not.
bool fileExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec) && !ec;
}

// Parses JSON text; a syntax error names the file, line and column.
Json parseText(const std::string& text, const std::string& source) {
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        size_t line = 1, col = 1;
        const size_t end = std::min(text.size(), e.byte > 0 ? e.byte - 1 : 0);
        for (size_t i = 0; i < end; ++i) {
            if (text[i] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        std::string what = e.what();
        // Drops the library's own prefix, which repeats the position already given in front of the
        // message.
        if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
        throw ContentError{source + ":" + std::to_string(line) + ":" + std::to_string(col) + ": " + what};
    } catch (const Json::exception& e) {
        // A number too large for a double, say.
        throw ContentError{source + ": " + e.what()};
    }
}

Json parseFile(const std::string& path) {
    return parseText(readFile(path), path);
}

// Parses several files at once, on a few threads: the scenes are most of the content's bytes and
// each is parsed on its own. The first file (in the list's order) that fails is the error.
std::vector<Json> parseFiles(const std::vector<std::string>& paths) {
    // Both lists get their full size before a thread starts, and a thread writes only the slots
    // whose index it drew from the counter. That is what makes a lock unnecessary. The parsing
    // must also stay clear of state(), which has no lock.
    std::vector<Json> out(paths.size());
    std::vector<std::exception_ptr> errors(paths.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < paths.size(); i = next++) {
            try {
                out[i] = parseFile(paths[i]);
            } catch (...) {
                // An exception that left a thread's function would end the program, so it is kept
                // in the file's slot and thrown again after the join.
                errors[i] = std::current_exception();
            }
        }
    };
    // The calling thread counts as one of these: with 8 cores and 3 files the result is 3, so two
    // threads are started and the caller is the third. hardware_concurrency may return 0 when it
    // does not know, hence the lower limit of 1.
    const size_t threads = std::min<size_t>({4, std::max(1u, std::thread::hardware_concurrency()), paths.size()});
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break; // no more threads to be had: the ones there (this one at least) do the rest
        }
    }
    work();
    for (std::thread& t : pool) t.join();
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
    return out;
}

// ---------------------------------------------------------------- content checked before

// The checks at launch build every scene and template, which costs more the more levels there are.
// Content that this very binary checked before without a fault or a warning (every file's path and
// bytes the same) is not checked again: its scenes are parsed when they are first built.

// This binary: a rebuilt one (new behaviour types or fields) checks the content again.
std::string binaryIdentity() {
    // Size, inode and modification time stand in for the binary's contents. An empty result makes
    // contentStamp empty too, and then open neither looks in the record nor writes to it.
    struct stat st{};
    if (::stat("/proc/self/exe", &st) != 0) return {};
    return std::to_string(st.st_size) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

// A hash of every file under the folder: its path inside the folder and its bytes. The scene files'
// texts are kept in `texts` on the way. Empty when the folder cannot be walked whole.
std::string contentStamp(const std::string& dir, std::map<std::string, std::string>& texts) {
    const std::string self = binaryIdentity();
    if (self.empty()) return {};
    std::vector<fs::path> files;
    if (!Content::listFiles(dir, files)) return {};
    std::hash<std::string_view> hash;
    uint64_t h = hash(self);
    // Each step depends on the value so far, so the same files in another order would give another
    // stamp. listFiles sorts its result, which keeps the stamp independent of the order in which
    // the file system lists a folder.
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x9e3779b97f4a7c15ull + (h >> 29); };
    mix(files.size());
    for (const fs::path& f : files) {
        const std::string rel = f.lexically_relative(dir).generic_string();
        std::string bytes;
        try {
            bytes = readFile(f.string());
        } catch (const ContentError&) {
            return {};
        }
        mix(hash(rel));
        mix(bytes.size());
        mix(hash(bytes));
        // The key is the path as the folder walk spells it. Content::open looks the text up by the
        // path it puts together itself, so the two spellings must agree for the shortcut to be
        // taken.
        if (rel.rfind("scenes/", 0) == 0) texts[f.string()] = std::move(bytes);
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// The record of checked content: {"checked": [{"stamp": "...", "scenes": ["Loading", ...]}, ...]},
// newest last. A damaged record reads as empty.
constexpr size_t kCheckedKept = 16;
constexpr std::uintmax_t kMaxCheckedBytes = 1u << 20;

// The record's list of checks; a missing record is an empty one. A record that cannot be read or
// is not of that shape is damaged: it reads as empty, with one warning, and the content is checked.
Json readChecked(const std::string& path) {
    std::string text, reason;
    const FileRead status = readBoundedFile(path, kMaxCheckedBytes, text, reason);
    if (status == FileRead::missing) return Json::array();
    // Holds the read failure at first. When the file could be read, parseCheckedRecord replaces it
    // with what is wrong with the shape, so the one warning below serves both cases.
    std::string problem = reason;
    if (status == FileRead::ok) {
        Json list;
        if (Content::parseCheckedRecord(text, list, problem)) return list;
    }
    log::warn("the record of checked content " + path + " is damaged (" + problem +
              "); it is ignored and the content is checked");
    return Json::array();
}

// The result points into `list` and is good only while that list lives unchanged. Entries must
// have a "stamp" key, since looking up a missing key in a const Json is undefined; lists from
// parseCheckedRecord have been checked for it.
const Json* findChecked(const Json& list, const std::string& stamp) {
    for (const Json& e : list)
        if (e["stamp"] == stamp) return &e;
    return nullptr;
}

// Adds the stamp, written whole to a temporary file and renamed over the record, so that launches
// at the same time never read half a file (one of two such writes may be lost: that costs a check).
void writeChecked(const std::string& path, Json list, const std::string& stamp, const std::vector<std::string>& names) {
    if (findChecked(list, stamp)) return;
    // New entries go to the end, so what falls off the front is the oldest: a 17th entry pushes
    // out the first. Failures from here on are silent, as a lost entry costs only another check.
    list.push_back({{"stamp", stamp}, {"scenes", names}});
    while (list.size() > kCheckedKept) list.erase(list.begin());
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string temp = path + "." + std::to_string(::getpid()) + ".tmp";
    {
        // The process id in the name keeps two launches from writing the same temporary file. The
        // inner block closes the stream before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return;
        out << Json{{"checked", list}}.dump() << "\n";
        // A write that failed, on a full disk for instance, is noticed here, and the record
        // already in place is left as it was.
        if (!out.flush()) {
            fs::remove(temp, ec);
            return;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) fs::remove(temp, ec);
}

// Template names are file names in templates/, as scene names are in scenes/: nothing that climbs
// out of the folder or into another.
bool isTemplateName(const std::string& name) {
    // Two dots are refused anywhere in the name, so "a..b" fails while "door.open" passes. A zero
    // byte is refused because system calls would end the path there.
    return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string templatePath(const std::string& name) { return state().dir + "/templates/" + name + ".json"; }

// Declared ahead because the two need each other: Builder loads the templates a file mentions, and
// loading a template runs another Builder.
SceneObject* loadTemplate(const std::string& name);

// Builds one file's object trees. Objects are made first, fields read afterwards, so references may
// point forward in the file.
class Builder final : public LoadContext {
public:
    Builder(std::string source, bool asTemplate) : m_source(std::move(source)), m_asTemplate(asTemplate) {}

    // Makes one object and, by recursion, its children. `pointer` is the place in the JSON, used
    // in messages: "/objects/2/children/1" is the second child of the third root. `pathPrefix`
    // collects object names instead, and is what references are looked up by. Behaviours are
    // attached here but their fields are only queued, so finish must follow, and `spec` must stay
    // alive until then.
    SceneObject* build(const Json& spec, Transform* parent, const std::string& pointer,
                       const std::string& pathPrefix, int depth = 0) {
        if (!spec.is_object()) fail(pointer, "expected an object description");
        if (depth >= kMaxNesting)
            fail(pointer, "objects are nested more than " + std::to_string(kMaxNesting) + " deep");
        SceneObject* o = nullptr;
        Engine& engine = Engine::get();
        std::string name;
        if (auto it = spec.find("name"); it != spec.end()) {
            if (!it->is_string()) fail(pointer + "/name", "expected a string");
            name = it->get<std::string>();
        }
        if (auto it = spec.find("template"); it != spec.end()) {
            if (!it->is_string()) fail(pointer + "/template", "expected a template name");
            if (!isTemplateName(it->get<std::string>()))
                fail(pointer + "/template", "'" + log::printable(it->get<std::string>()) +
                                                "' is not a template name (a file name in templates/, without '..' or '/')");
            SceneObject* proto = loadTemplate(it->get<std::string>());
            if (!proto) fail(pointer + "/template", "no template named '" + it->get<std::string>() + "'");
            o = engine.instantiate(*proto, parent, false);
            if (!name.empty()) o->setName(name);
        } else {
            o = engine.createObject(name.empty() ? "Object" : name, nullptr);
            if (parent) o->transform().setParent(parent, false);
        }
        // Recorded before any later step can fail, so discard can find the tree if one of them
        // throws.
        if (!parent) m_roots.push_back(o);
        const std::string path = pathPrefix.empty() ? o->name() : pathPrefix + "/" + o->name();
        // An instance of a template arrives with children of its own, and these get their paths
        // here. Children listed in this file are registered by their own build call further down.
        // The name must be settled first, since it is part of the path.
        registerTree(*o, path);
        if (auto it = spec.find("id"); it != spec.end()) {
            if (!it->is_string()) fail(pointer + "/id", "expected a string");
            if (m_ids.count(it->get<std::string>())) fail(pointer + "/id", "the id '" + it->get<std::string>() + "' is used twice");
            m_ids[it->get<std::string>()] = o;
        }
        applyCommon(spec, *o, pointer);
        if (auto it = spec.find("behaviours"); it != spec.end()) {
            if (!it->is_array()) fail(pointer + "/behaviours", "expected a list");
            for (size_t i = 0; i < it->size(); ++i) addBehaviour((*it)[i], *o, pointer + "/behaviours/" + std::to_string(i));
        }
        if (auto it = spec.find("override"); it != spec.end()) {
            if (!it->is_object()) fail(pointer + "/override", "expected an object of \"Type\" or \"path:Type\" keys");
            // Runs after "behaviours" and before "children". An override can thus reach what the
            // template brought and what was just attached to this object, but not the children
            // this same description adds.
            for (const auto& [key, fields] : it->items()) override(*o, key, fields, pointer + "/override/" + key);
        }
        if (auto it = spec.find("children"); it != spec.end()) {
            if (!it->is_array()) fail(pointer + "/children", "expected a list");
            for (size_t i = 0; i < it->size(); ++i)
                build((*it)[i], &o->transform(), pointer + "/children/" + std::to_string(i), path, depth + 1);
        }
        // A key outside this list is a warning and not a fault, so a misspelt key does not stop
        // the build. During the check in Content::open it still matters, because content that
        // warns is not put on record.
        static const std::set<std::string> known = {"name", "id", "tag", "layer", "active", "position", "rotation",
                                                    "scale", "behaviours", "children", "template", "override"};
        for (const auto& [key, v] : spec.items())
            if (!known.count(key)) warnAt(o->name(), "unknown key '" + key + "' at " + pointer);
        return o;
    }

    // Reads every behaviour's authored values once all objects exist.
    void finish() {
        for (auto& p : m_pending) {
            Behaviour* b = p.behaviour.get();
            if (!b) continue;
            // Loaders report a problem with the field name alone; warn adds the object and type
            // from these two members, so they must be set before anything below can warn.
            m_currentObject = b->object().name();
            m_currentType = b->type().name;
            // With "$type" present, a plain "type" key is ordinary data and is checked like other
            // fields. In {"type": "Door"} it names the behaviour's type and is skipped.
            const bool typeIsAField = p.fields->contains("$type");
            for (const auto& [key, v] : p.fields->items()) {
                if (key == "$type" || key == "enabled" || (key == "type" && !typeIsAField)) continue;
                if (!b->type().hasField(key)) warn(key, "unknown field");
            }
            // Entries are loaded in the order they were queued, so override values are read after
            // the values listed under the same object's "behaviours".
            b->type().load(*b, *p.fields, *this);
        }
    }

    // Undoes a build that failed part way. The callers run it before they pass the error on, so a
    // file with a fault leaves no half-made roots in the engine.
    void discard() {
        for (auto& r : m_roots)
            if (r) Engine::get().freeNow(*r);
        m_roots.clear();
    }

    std::vector<Ref<SceneObject>>& roots() { return m_roots; }

    // An object form yields the template's own prototype and not a copy. A text is tried as an id
    // first and then as a path, so an id wins over an object whose path reads the same. Both maps
    // belong to this builder, which limits references by text to the objects of one file.
    SceneObject* resolveObject(const Json& spec, std::string& error) override {
        if (spec.is_object()) {
            auto it = spec.find("template");
            if (it == spec.end() || !it->is_string()) {
                error = "expected {\"template\": \"name\"}";
                return nullptr;
            }
            // Can start another Builder while this one is in finish. A template that refers to
            // itself this way is refused as containing itself, because it enters the cache only
            // after its own finish has ended.
            SceneObject* t = loadTemplate(it->get<std::string>());
            if (!t) error = "no template named '" + it->get<std::string>() + "'";
            return t;
        }
        const std::string key = spec.get<std::string>();
        if (auto it = m_ids.find(key); it != m_ids.end() && it->second) return it->second.get();
        if (auto it = m_paths.find(key); it != m_paths.end() && it->second) return it->second.get();
        error = "nothing in " + m_source + " has the id or path '" + key + "'";
        return nullptr;
    }

    // Silent while buildScene runs, which clears the flag for that time. The field keeps its
    // default in either case; only the message depends on the flag.
    void warn(const std::string& field, const std::string& message) override {
        if (!state().warnings) return;
        log::warn(m_source + ": object '" + m_currentObject + "', " + m_currentType + "." + field + ": " + message +
                  "; keeping the default");
    }

    [[noreturn]] void fail(const std::string& pointer, const std::string& message) {
        throw ContentError{m_source + ": at " + (pointer.empty() ? "/" : pointer) + ": " + message};
    }

private:
    // `fields` points into the JSON given to build, which the caller owns. That document must not
    // be changed, moved or freed before finish has run.
    struct Pending {
        Ref<Behaviour> behaviour;
        const Json* fields;
    };

    void warnAt(const std::string& object, const std::string& message) {
        if (state().warnings) log::warn(m_source + ": object '" + object + "': " + message);
    }

    void registerTree(SceneObject& o, const std::string& path) {
        // The first object with a given path keeps it. When two siblings share a name, the second
        // can be referred to only through an id.
        if (!m_paths.count(path)) m_paths[path] = &o;
        for (Transform* c : o.transform().children()) registerTree(c->object(), path + "/" + c->object().name());
    }

    // A key that is absent leaves the object untouched, so an instance keeps the values of its
    // template for whatever the file does not mention.
    void applyCommon(const Json& spec, SceneObject& o, const std::string& pointer) {
        std::string err;
        float f[3];
        if (auto it = spec.find("tag"); it != spec.end()) {
            if (!it->is_string()) fail(pointer + "/tag", "expected a string");
            o.setTag(it->get<std::string>());
        }
        if (auto it = spec.find("layer"); it != spec.end()) {
            // -1 stands for any layer that cannot be used, so an unknown name, a fraction, an
            // integer that does not load and a value of another kind end in the same message. A
            // number such as 40 loads but fails the range test, since layers are bits 0 to 31 of a
            // mask.
            int layer = -1;
            if (it->is_string()) layer = Layers::index(it->get<std::string>());
            else if (it->is_number_integer() && !loadInteger(*it, layer, err))
                layer = -1;
            if (layer < 0 || layer > 31) fail(pointer + "/layer", "unknown layer " + it->dump());
            o.setLayer(layer);
        }
        if (auto it = spec.find("position"); it != spec.end()) {
            if (!loadFloats(*it, f, 3, err)) fail(pointer + "/position", err);
            o.transform().setLocalPosition(Vec3(f[0], f[1], f[2]));
        }
        if (auto it = spec.find("rotation"); it != spec.end()) {
            if (!loadFloats(*it, f, 3, err)) fail(pointer + "/rotation", err);
            o.transform().setLocalEulerAngles(Vec3(f[0], f[1], f[2]));
        }
        if (auto it = spec.find("scale"); it != spec.end()) {
            // A single number scales the three axes alike: 2 is wrapped as [2] to go through the
            // same number check as a list, then becomes (2, 2, 2).
            if (it->is_number()) {
                if (!loadFloats(Json::array({*it}), f, 1, err)) fail(pointer + "/scale", err);
                o.transform().setLocalScale(Vec3(f[0]));
            } else {
                if (!loadFloats(*it, f, 3, err)) fail(pointer + "/scale", err);
                o.transform().setLocalScale(Vec3(f[0], f[1], f[2]));
            }
        }
        if (auto it = spec.find("active"); it != spec.end()) {
            if (!it->is_boolean()) fail(pointer + "/active", "expected true or false");
            o.setActive(it->get<bool>());
        }
    }

    void addBehaviour(const Json& spec, SceneObject& o, const std::string& pointer) {
        if (!spec.is_object()) fail(pointer, "expected {\"type\": ..., fields}");
        // "$type" names the type when the behaviour has a field called "type" of its own.
        auto t = spec.find("$type");
        // "$type" has been looked for first, so where both keys are present "type" is left for
        // finish to treat as a field.
        if (t == spec.end()) t = spec.find("type");
        if (t == spec.end() || !t->is_string()) fail(pointer + "/type", "every behaviour needs a \"type\"");
        const BehaviourType* type = BehaviourTypes::find(t->get<std::string>());
        if (!type) fail(pointer + "/type", "unknown behaviour type '" + t->get<std::string>() + "'");
        Behaviour* b = o.attach(type->make(), *type, false);
        if (auto e = spec.find("enabled"); e != spec.end()) {
            if (!e->is_boolean()) fail(pointer + "/enabled", "expected true or false");
            b->setEnabled(e->get<bool>());
        }
        // Keeps the address of the description, not a copy. "enabled" has been dealt with above,
        // and finish passes over that key.
        m_pending.push_back({b, &spec});
    }

    void override(SceneObject& root, const std::string& key, const Json& fields, const std::string& pointer) {
        std::string path, typeName = key;
        // Split at the last colon, so a child's name may itself hold one. "Body/Lamp:Light" means
        // the behaviour Light on the child Body/Lamp; plain "Light" means the one on the
        // instance's root.
        if (auto colon = key.rfind(':'); colon != std::string::npos) {
            path = key.substr(0, colon);
            typeName = key.substr(colon + 1);
        }
        SceneObject* target = path.empty() ? &root : root.findChild(path);
        if (!target) fail(pointer, "no child '" + path + "' in the instance");
        if (!fields.is_object()) fail(pointer, "expected an object of field values");
        // The first behaviour of that type takes the values; a second one of the same type on the
        // object cannot be reached by an override.
        for (const auto& b : target->behaviours()) {
            if (b->type().name == typeName) {
                m_pending.push_back({b.get(), &fields});
                return;
            }
        }
        fail(pointer, "the instance has no behaviour '" + typeName + "' there");
    }

    std::string m_source;
    bool m_asTemplate;
    std::vector<Ref<SceneObject>> m_roots;
    std::map<std::string, Ref<SceneObject>> m_ids;
    std::map<std::string, Ref<SceneObject>> m_paths;
    std::vector<Pending> m_pending;
    std::string m_currentObject, m_currentType;
};

// The tree is turned into a template before finish, so fields are loaded into objects that already
// count as one. Any exception frees the tree and goes on to the caller. The result is not cached
// here; loadTemplate does that for templates that come from files.
SceneObject* buildTemplateFromJson(const Json& spec, const std::string& source) {
    Engine::HookSuspension quiet;
    Builder b(source, true);
    try {
        SceneObject* root = b.build(spec, nullptr, "", "");
        Engine::get().makeTemplate(*root);
        b.finish();
        return root;
    } catch (...) {
        b.discard();
        throw;
    }
}

// Three outcomes: the prototype, null when there is no such file, or a ContentError for a bad name
// or a faulty file. Callers treat null as "no template named", so the two kinds of failure must
// stay apart.
SceneObject* loadTemplate(const std::string& name) {
    State& s = state();
    if (auto it = s.templates.find(name); it != s.templates.end() && it->second) return it->second.get();
    if (!isTemplateName(name)) throw ContentError{"'" + log::printable(name) + "' is not a template name (a file name in templates/, without '..' or '/')"};
    const std::string path = templatePath(name);
    if (!fileExists(path)) return nullptr;
    // If A uses B and B uses A, the set holds A and B when A is asked for again, and the load
    // stops here instead of recursing without end.
    if (s.building.count(name)) throw ContentError{path + ": the template contains itself"};
    if (static_cast<int>(s.building.size()) >= kMaxNesting)
        throw ContentError{path + ": templates are nested more than " + std::to_string(kMaxNesting) +
                           " deep"};
    s.building.insert(name);
    try {
        const Json spec = parseFile(path);
        SceneObject* root = buildTemplateFromJson(spec, path);
        s.building.erase(name);
        // Entered only after the whole build succeeded, so a template that failed is read again at
        // the next request. The name leaves `building` on both ways out; left behind, it would
        // make a later load look like a cycle.
        s.templates[name] = root;
        return root;
    } catch (...) {
        s.building.erase(name);
        throw;
    }
}

// Adds the scene's roots to `out` only after the whole scene has been built; on failure the
// objects are freed, `out` is unchanged and `error` is set. With `asTemplate` the roots are made
// templates before their fields load, which is how Content::open tries a scene out.
bool buildSceneJson(const Json& scene, const std::string& source, bool asTemplate, std::vector<SceneObject*>& out,
                    std::string& error) {
    Engine::HookSuspension quiet;
    Builder b(source, asTemplate);
    try {
        auto objects = scene.find("objects");
        if (!scene.is_object() || objects == scene.end() || !objects->is_array())
            b.fail("/objects", "a scene needs a list \"objects\"");
        for (size_t i = 0; i < objects->size(); ++i) b.build((*objects)[i], nullptr, "/objects/" + std::to_string(i), "");
        if (asTemplate)
            for (auto& r : b.roots()) Engine::get().makeTemplate(*r);
        b.finish();
    } catch (const ContentError& e) {
        b.discard();
        error = e.message;
        return false;
    } catch (const std::exception& e) {
        b.discard();
        error = source + ": " + e.what();
        return false;
    }
    for (auto& r : b.roots())
        if (r) out.push_back(r.get());
    return true;
}

} // namespace

// A relative XDG_CACHE_HOME is ignored, as the XDG base directory rules ask, and HOME is tried
// next. With neither usable the result is empty, which Content::open takes to mean that no record
// is kept.
std::string Content::checkedRecordPath() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home == '/') base = std::string(home) + "/.cache";
    return base.empty() ? std::string() : base + "/sketchmobile/checked-content.json";
}

// Replaces whatever was open, the template cache included. On failure `error` says what went wrong
// and isOpen is false. An empty `checkedRecord` means the full check runs and nothing is recorded.
bool Content::open(const std::string& dir, std::string& error, const std::string& checkedRecord) {
    State& s = state();
    s = State{};
    s.dir = dir;
    try {
        const std::string layersPath = dir + "/layers.json";
        // Done before anything is built, because objects look their layers up by name. A folder
        // without this file leaves the current names in force.
        if (fileExists(layersPath)) {
            const Json layers = parseFile(layersPath);
            auto names = layers.find("layers");
            if (!layers.is_object() || names == layers.end() || !names->is_array() || names->size() > 32)
                throw ContentError{layersPath + ": at /layers: expected a list of at most 32 layer names"};
            std::vector<std::string> list;
            for (const auto& n : *names) {
                if (!n.is_string()) throw ContentError{layersPath + ": at /layers: layer names are strings"};
                list.push_back(n.get<std::string>());
            }
            Layers::setNames(list);
        }
        const std::string buildPath = dir + "/build.json";
        const Json build = parseFile(buildPath);
        auto scenes = build.find("scenes");
        if (!build.is_object() || scenes == build.end() || !scenes->is_array() || scenes->empty())
            throw ContentError{buildPath + ": at /scenes: expected a list of scene file names"};
        std::vector<std::string> paths;
        for (size_t i = 0; i < scenes->size(); ++i) {
            const Json& n = (*scenes)[i];
            // A slash is allowed here, unlike in template names, so "levels/one" reads
            // scenes/levels/one.json. The position in this list becomes the build index.
            if (!n.is_string() || n.get<std::string>().find("..") != std::string::npos)
                throw ContentError{buildPath + ": at /scenes/" + std::to_string(i) + ": expected a scene file name"};
            paths.push_back(dir + "/scenes/" + n.get<std::string>() + ".json");
        }
        std::string stamp;
        Json checkedList = Json::array();
        if (!checkedRecord.empty()) {
            std::map<std::string, std::string> texts;
            stamp = contentStamp(dir, texts);
            checkedList = stamp.empty() ? Json::array() : readChecked(checkedRecord);
            const Json& list = checkedList;
            const Json* seen = stamp.empty() ? nullptr : findChecked(list, stamp);
            // The shortcut needs a name for each listed scene and the text of each scene file from
            // the stamp's walk. If anything is lacking, the full check below runs as if there were
            // no record.
            bool usable = seen && (*seen)["scenes"].size() == paths.size();
            for (size_t i = 0; usable && i < paths.size(); ++i)
                usable = texts.count(paths[i]) != 0;
            if (usable) {
                for (size_t i = 0; i < paths.size(); ++i) {
                    s.buildFiles.push_back((*scenes)[i].get<std::string>());
                    // The name is inside the scene file, which is not parsed on this path, so it
                    // comes from the record.
                    s.sceneNames.push_back((*seen)["scenes"][i].get<std::string>());
                    s.sceneTexts.push_back(std::move(texts[paths[i]]));
                }
                // Empty placeholders, so that sceneCount is right before any scene has been
                // parsed.
                s.scenes.resize(paths.size());
                s.sceneParsed.assign(paths.size(), 0);
                s.open = true;
                return true;
            }
        }
        // Compared at the end: if the count has risen, the content is not recorded, and the next
        // launch checks it and shows the warnings again.
        const int warningsBefore = log::warningCount();
        std::vector<Json> parsed = parseFiles(paths);
        for (size_t i = 0; i < paths.size(); ++i) {
            const Json& n = (*scenes)[i];
            const std::string& path = paths[i];
            Json scene = std::move(parsed[i]);
            auto nm = scene.is_object() ? scene.find("name") : scene.end();
            if (nm == scene.end() || !nm->is_string()) throw ContentError{path + ": at /name: every scene needs a name"};
            s.buildFiles.push_back(n.get<std::string>());
            s.sceneNames.push_back(nm->get<std::string>());
            s.scenes.push_back(std::move(scene));
        }
        s.sceneParsed.assign(s.scenes.size(), 1);
        s.open = true;
        // Every template and scene is built once now, so a fault shows at launch, before anything is
        // written to the profile, and not in the middle of play.
        if (const std::string templates = dir + "/templates"; fileExists(templates)) {
            std::vector<std::string> names;
            std::error_code ec;
            for (fs::directory_iterator it(templates, ec), end; !ec && it != end; it.increment(ec))
                if (it->path().extension() == ".json") {
                    names.push_back(it->path().stem().string());
                    if (!isTemplateName(names.back()))
                        throw ContentError{it->path().string() + ": a template's file name may not hold '..'"};
                }
            if (ec) throw ContentError{templates + ": cannot be read: " + ec.message()};
            // Directory order is not defined; sorting makes the same faulty template the first one
            // reported on each run.
            std::sort(names.begin(), names.end());
            for (const auto& n : names) loadTemplate(n);
        }
        for (size_t i = 0; i < s.scenes.size(); ++i) {
            std::vector<SceneObject*> roots;
            std::string err;
            if (!buildSceneJson(s.scenes[i], dir + "/scenes/" + s.buildFiles[i] + ".json", true, roots, err))
                throw ContentError{err};
            // The trial objects are dropped right after each scene. The parsed JSON stays in
            // s.scenes for buildScene, and the templates loaded on the way stay cached.
            for (SceneObject* r : roots) Engine::get().freeNow(*r);
        }
        if (!stamp.empty() && log::warningCount() == warningsBefore) writeChecked(checkedRecord, std::move(checkedList), stamp, s.sceneNames);
    } catch (const ContentError& e) {
        error = e.message;
        s.open = false;
        return false;
    } catch (const std::exception& e) {
        // Whatever else the file system or the loaders throw still names the folder and ends cleanly.
        error = dir + ": " + e.what();
        s.open = false;
        return false;
    }
    return true;
}

bool Content::listFiles(const std::string& dir, std::vector<fs::path>& files) {
    files.clear();
    // Folders are told apart by device and inode, not by path. A link that points back up to a
    // folder already visited is therefore skipped, and the walk ends. A folder reachable by two
    // ways is listed once, under the path visited first.
    std::set<std::pair<dev_t, ino_t>> seen;
    std::vector<fs::path> folders{fs::path(dir)};
    while (!folders.empty()) {
        const fs::path folder = folders.back();
        folders.pop_back();
        struct stat st{};
        if (::stat(folder.c_str(), &st) != 0) return false;
        if (!seen.insert({st.st_dev, st.st_ino}).second) continue;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code kind;
            // Links are followed: the loader reads through them.
            const fs::file_status status = it->status(kind);
            if (fs::is_directory(status)) folders.push_back(it->path());
            else if (fs::is_regular_file(status)) files.push_back(it->path());
        }
        if (ec) return false;
    }
    // contentStamp needs this order to be the same from run to run.
    std::sort(files.begin(), files.end());
    return true;
}

bool Content::parseCheckedRecord(const std::string& text, Json& list, std::string& problem) {
    // The form of parse that does not throw: bad JSON comes back as a discarded value. `list` is
    // assigned only when the whole record has passed, so on failure the caller's list is
    // unchanged.
    const Json record = Json::parse(text, nullptr, false);
    if (record.is_discarded()) return problem = "not JSON", false;
    // find and end are chosen so that a record that is not an object and one without the key both
    // end in the same comparison.
    auto checked = record.is_object() ? record.find("checked") : record.end();
    if (checked == record.end() || !checked->is_array()) return problem = "no list \"checked\"", false;
    for (const Json& e : *checked) {
        auto stamp = e.is_object() ? e.find("stamp") : e.end();
        auto scenes = e.is_object() ? e.find("scenes") : e.end();
        if (stamp == e.end() || !stamp->is_string() || scenes == e.end() || !scenes->is_array())
            return problem = "an entry is not {\"stamp\": \"...\", \"scenes\": [...]}", false;
        for (const Json& name : *scenes)
            if (!name.is_string()) return problem = "a scene name is not a string", false;
    }
    list = *checked;
    return true;
}

bool Content::isOpen() { return state().open; }
const std::string& Content::dir() { return state().dir; }
const std::vector<std::string>& Content::buildOrder() { return state().buildFiles; }
int Content::sceneCount() { return static_cast<int>(state().scenes.size()); }

std::string Content::sceneName(int i) {
    const auto& n = state().sceneNames;
    return i >= 0 && i < static_cast<int>(n.size()) ? n[static_cast<size_t>(i)] : std::string();
}

// Builds a live copy of the scene at each call from the stored JSON. The new roots are added to
// `roots`; no create hooks are run here, unlike in buildFromText, so that is left to the caller.
bool Content::buildScene(int buildIndex, std::vector<SceneObject*>& roots, std::string& error) {
    State& s = state();
    if (buildIndex < 0 || buildIndex >= sceneCount()) {
        error = "no scene with build index " + std::to_string(buildIndex);
        return false;
    }
    const size_t i = static_cast<size_t>(buildIndex);
    const std::string path = s.dir + "/scenes/" + s.buildFiles[i] + ".json";
    if (!s.sceneParsed[i]) {
        try {
            // If parsing fails, the flag stays 0 and the text is kept, so another call tries again
            // and reports the same error.
            s.scenes[i] = parseText(s.sceneTexts[i], path);
        } catch (const ContentError& e) {
            error = e.message;
            return false;
        }
        s.sceneParsed[i] = 1;
        // Swapping with an empty string gives the memory back, where clear may keep the capacity.
        // From here on scenes[i] is the only copy.
        std::string().swap(s.sceneTexts[i]);
    }
    // Warnings were shown when the content was checked.
    s.warnings = false;
    // ContentError and standard exceptions come back from this call as false, so the line after it
    // switches the warnings on again in those cases too.
    const bool ok = buildSceneJson(s.scenes[i], path, false, roots, error);
    s.warnings = true;
    return ok;
}

// Turns what loadTemplate throws into text. Null comes with `error` set, whether the file is
// absent or faulty.
SceneObject* Content::getTemplate(const std::string& name, std::string& error) {
    try {
        SceneObject* t = loadTemplate(name);
        if (!t) error = "no template named '" + name + "'";
        return t;
    } catch (const ContentError& e) {
        error = e.message;
        return nullptr;
    } catch (const std::exception& e) {
        error = templatePath(name) + ": " + e.what();
        return nullptr;
    }
}

// For callers that have no use for the error text: it goes to the log as a warning, and they still
// have to test for null.
SceneObject* Content::templateNamed(const std::string& name) {
    std::string error;
    SceneObject* t = getTemplate(name, error);
    if (!t) log::warn(error);
    return t;
}

// Builds one object tree from text, with `sourceName` standing where messages would name a file.
// With `asTemplate` the result is a prototype that belongs to the caller's use alone: it is not
// put in the cache, so templateNamed does not find it.
SceneObject* Content::buildFromText(const std::string& text, const std::string& sourceName, std::string& error,
                                    bool asTemplate) {
    try {
        const Json spec = parseText(text, sourceName);
        if (asTemplate) return buildTemplateFromJson(spec, sourceName);
        SceneObject* root;
        {
            // The inner block ends the suspension before runCreateHooks is called. By then finish
            // has loaded the fields, so onCreate sees the authored values.
            Engine::HookSuspension quiet;
            Builder b(sourceName, false);
            try {
                root = b.build(spec, nullptr, "", "");
                b.finish();
            } catch (...) {
                b.discard();
                throw;
            }
        }
        Engine::get().runCreateHooks(*root);
        return root;
    } catch (const ContentError& e) {
        error = e.message;
        return nullptr;
    } catch (const std::exception& e) {
        error = sourceName + ": " + e.what();
        return nullptr;
    }
}

// Forgets the loaded templates, so the next request reads them from their files again. The folder,
// the scene list and the parsed scenes stay, and the content remains open.
void Content::reset() {
    State& s = state();
    s.templates.clear();
    s.building.clear();
}

} // namespace sm
