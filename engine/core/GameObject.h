#pragma once
// Scene objects: a name, a transform, an active flag, a tag, a layer, an identity number and components.
// A parent owns its children and its components; a scene owns its root objects.

#include "engine/core/Component.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;
class Transform;

class GameObject : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    std::string name;

    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }

    // 0..31; names are in the Layers table.
    int Layer() const { return _layer; }
    void SetLayer(int layer);

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    Transform* transform() const { return _transform; }
    // Puts t (a Transform-derived type such as a rect transform) in place of this object's transform. The
    // local pose carries over; the old transform is freed, so Refs to it read as null. Templates call it when
    // a component entry names a transform type.
    Transform* ReplaceTransform(std::unique_ptr<Transform> t);
    Scene* GetScene() const;

    GameObject* Parent() const { return _parent; }
    int ChildCount() const { return static_cast<int>(_children.size()); }
    GameObject* Child(int i) const { return _children[static_cast<size_t>(i)].get(); }
    // Moves this object under parent (null: a root of its scene), keeping its world pose if worldStays.
    void SetParent(GameObject* parent, bool worldStays = true);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    // Descendant by a path of names ("Gimmicks/Door"); "" is this object.
    GameObject* Find(std::string_view path) const;

    // Adds a component; on an active object its OnCreate and OnEnable run before this returns.
    Component* AddComponent(std::unique_ptr<Component> c);
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<A>(args)...)));
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    template <class T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_destroyed) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_destroyed) out.push_back(t);
    }
    // Depth first, this object included; inactive objects are skipped unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (auto& ch : _children)
            if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        GetComponents<T>(out);
        for (auto& ch : _children) ch->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->_parent)
            if (T* t = g->GetComponent<T>()) return t;
        return nullptr;
    }

    // Creates an empty object under parent, or as a root of the active scene.
    static GameObject* Create(std::string name, GameObject* parent = nullptr);

private:
    friend class World;
    friend class Scene;
    friend class TemplateLoader;
    friend class Templates;

    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _destroying = false;
    Transform* _transform = nullptr;
    GameObject* _parent = nullptr;
    Scene* _scene = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
    std::vector<std::unique_ptr<GameObject>> _children;
};

template <class T>
Component* FindComponentOn(GameObject* g) {
    return g->GetComponent<T>();
}

} // namespace engine
