#pragma once
// A scene: a named set of root objects loaded together. One scene is persistent: objects moved there survive
// the loading of other scenes.

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Scene {
public:
    explicit Scene(bool persistent = false) : _persistent(persistent) {}

    std::string name;
    std::string path; // template file it came from, "" for scenes made in code

    bool IsPersistent() const { return _persistent; }
    bool IsLoaded() const { return _loaded; }
    int RootCount() const { return static_cast<int>(_roots.size()); }
    GameObject* Root(int i) const { return _roots[static_cast<size_t>(i)].get(); }
    GameObject* FindRoot(const std::string& rootName) const;

private:
    friend class World;
    friend class GameObject;
    friend class TemplateLoader;
    friend class Templates;
    bool _persistent = false;
    bool _loaded = true;
    std::vector<std::unique_ptr<GameObject>> _roots;
};

} // namespace engine
