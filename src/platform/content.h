// Content files: scenes and templates as JSON under content/, describing object trees, behaviours
// and their authored values.
//
//   object:  {"name": "Rocket", "id": "rocket", "tag": "body", "layer": "Wheels", "active": true,
//             "position": [x, y, z], "rotation": [ex, ey, ez], "scale": [sx, sy, sz] or s,
//             "behaviours": [{"type": "LoadingScript", "enabled": true, "<field>": value, ...}],
//             "children": [object, ...]}
//   an instance of a template: {"template": "coin", "name": ..., "position": ..., ...,
//             "override": {"<Type>" or "<child/path>:<Type>": {"<field>": value}}, "children": [...]}
//   scene file: {"name": "Level 1", "objects": [object, ...]}
//   template file (content/templates/<name>.json): one object
//   references: "id" or "path/of/names" inside the same file, or {"template": "name"}
//   a behaviour with a field named "type" names its own type with "$type" instead
//
// A malformed file is an error that names the file and the place; a bad authored value is a warning
// that names the object and the field, and the field keeps its default.
#pragma once

#include "platform/fields.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sm {

class SceneObject;

class Content {
public:
    // Opens the content folder: reads build.json and layers.json and checks every scene and template
    // by building it once as a template. False with `error` (file and place) on the first fault.
    // With `checkedRecord` (a file; see checkedRecordPath), content that this same binary checked
    // before without a fault or a warning, byte for byte, is not checked again and its scenes are
    // parsed when first built; content that passes the checks is added to the record.
    static bool open(const std::string& dir, std::string& error, const std::string& checkedRecord = {});
    // Where the game keeps that record: $XDG_CACHE_HOME/sketchmobile/checked-content.json, else
    // ~/.cache/sketchmobile/checked-content.json; empty without either.
    static std::string checkedRecordPath();
    static bool isOpen();
    static const std::string& dir();

    // Scene file names in build order, and scene names.
    static const std::vector<std::string>& buildOrder();
    static int sceneCount();
    static std::string sceneName(int buildIndex);
    // Builds a scene's objects into the active scene; onCreate hooks are left to the caller.
    static bool buildScene(int buildIndex, std::vector<SceneObject*>& roots, std::string& error);

    // The template root of that name (built on first use), or nullptr with `error` set.
    static SceneObject* getTemplate(const std::string& name, std::string& error);
    // The template root, or nullptr with a log line (game code).
    static SceneObject* templateNamed(const std::string& name);

    // Builds one object tree from JSON text (tests and tools). `asTemplate`: no hooks ever.
    static SceneObject* buildFromText(const std::string& text, const std::string& sourceName, std::string& error,
                                      bool asTemplate = false);

    // Every regular file under `dir` that the loader can reach, sub-folders reached through links
    // included (each folder once, so a link back up ends), sorted by path. False when a folder
    // cannot be read.
    static bool listFiles(const std::string& dir, std::vector<std::filesystem::path>& files);
    // The record of checked content, {"checked": [{"stamp": "...", "scenes": ["Loading", ...]}, ...]}:
    // its list of checks, or false with `problem` when the text is not of that shape.
    static bool parseCheckedRecord(const std::string& text, Json& list, std::string& problem);

    // Forgets templates and cached files (engine teardown).
    static void reset();
};

} // namespace sm
