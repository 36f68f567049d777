#pragma once
// Object templates: JSON files, one object tree each, that build scene objects with their components.
//
//   {"name": "Door", "active": true, "tag": "Untagged", "layer": "Items",
//    "transform": {"pos": [0, 0, 0], "rot": [0, 90, 0], "scale": [1, 1, 1]},
//    "components": [{"type": "Spinner", "speed": 45, "pivot": "Hinge"}],
//    "children": [{"name": "Hinge"}, {"template": "effects/Sparkle.json", "name": "Sparkle"}]}
//
// References name objects by path from the template's root ("Gimmicks/Door"; "" is the root itself), with a
// component type where the field's type does not fix it ({"path": "Door", "type": "PHJump"}), and an
// "index" where the object carries several of that type ({"path": "Door", "type": "PHTween", "index": 1} is
// its second PHTween). A child may be an instance of another template ("template"), with name, active, tag,
// layer and transform overridden.
// A scene is a template with "scene": true whose children are the scene's root objects; its references start
// with a root's name.
//
// Loading runs in four steps: build the objects and set plain fields; resolve references; run each
// component's OnAfterLoad; then the lifecycle hooks in tree order. A missing key keeps its default. An
// unknown key, a bad value or an unresolved reference is an error naming file, object path, component and
// key; loading goes on so that every error of a file is reported.

#include "engine/core/Reflect.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Scene;
struct AssetUse;

struct LoadReport {
    std::vector<std::string> errors;
    bool Ok() const { return errors.empty(); }
    void Add(std::string e) { errors.push_back(std::move(e)); }
    std::string Joined() const;
};

class Templates {
public:
    // Builds the template under parent (null: a root of the active scene) and runs its hooks.
    // Returns null when the file cannot be read or parsed; otherwise the root, even if some fields failed.
    static GameObject* Instantiate(const std::string& path, GameObject* parent = nullptr,
                                   LoadReport* report = nullptr);
    static GameObject* Instantiate(const TemplateRef& ref, GameObject* parent = nullptr,
                                   LoadReport* report = nullptr) {
        return Instantiate(ref.path, parent, report);
    }
    // The same from JSON text; label names the source in errors.
    static GameObject* InstantiateText(std::string_view json, const std::string& label,
                                       GameObject* parent = nullptr, LoadReport* report = nullptr);
    // Loads a scene template (see World::LoadScene).
    static Scene* LoadScene(const std::string& path, bool additive, LoadReport* report = nullptr);
    // Builds the template without running any hook, reports every error, and frees it again. assets, when
    // given, gets every asset file a field names.
    static bool Check(const std::string& path, LoadReport& report, std::vector<AssetUse>* assets = nullptr);
    // The object tree as template JSON (references as paths from root).
    static std::string Save(const GameObject* root);
    // Whether a file under content/ holds an object tree (a template or scene) rather than other data.
    // Unreadable or unparsable JSON counts as a template, so that checking it reports the problem.
    static bool IsTemplateFile(const std::string& path);
    // Forgets parsed files (after content changed on disk).
    static void ClearCache();

private:
    friend class SceneBuild;
    // Makes the scene, hands it the built roots and runs their lifecycle hooks.
    static Scene* PlaceScene(const std::string& name, const std::string& path,
                             std::vector<std::unique_ptr<GameObject>>& roots, bool additive);
};

// A scene template built in steps, so that a background load can spread the work over frames: Parse, then
// BuildNext until it returns false (one root object a call), Resolve (references, then the after-load
// hooks), and Activate (the scene is made, takes the roots, and their lifecycle hooks run, as LoadScene's
// do). Until Activate nothing is in a scene; dropping the build before then frees the objects unhooked.
class SceneBuild {
public:
    explicit SceneBuild(std::string path, LoadReport* report = nullptr);
    ~SceneBuild();
    SceneBuild(const SceneBuild&) = delete;
    SceneBuild& operator=(const SceneBuild&) = delete;

    // Reads the file; false (reported) when it cannot be used as a scene.
    bool Parse();
    // Root objects the file declares, and those built so far.
    int RootCount() const;
    int BuiltCount() const;
    // Builds the next root; false when none was left.
    bool BuildNext();
    void Resolve();
    // Single mode unloads the other non-persistent scenes at the end of this frame; additive keeps the
    // active scene active.
    Scene* Activate(bool additive);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace engine
