/*
 * Keeps the tree of scene objects and its ownership. Each object sits in exactly one owning list,
 * its parent's children or its scene's roots, and the raw parent, scene and transform pointers
 * only look back into that structure. Moves and activity changes first update the links and flags,
 * then let World run the hooks for the subtree, and only if its activity in the hierarchy really
 * changed. Hooks can call back into these methods, so state is set before they run and tested
 * again afterwards.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cassert>

namespace engine {

GameObject::GameObject(std::string n) : name(std::move(n)) {
    auto t = std::make_unique<Transform>();
    t->_go = this;
    t->_type = TypeRegistry::Find("Transform");
    // A borrowed pointer to the component that the list owns; ReplaceTransform has to change both
    // together.
    _transform = t.get();
    _components.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Children first, then components, so that no component outlives the object it belongs to.
    _children.clear();
    _components.clear();
}

void GameObject::SetLayer(int layer) {
    assert(layer >= 0 && layer < 32 && "a layer is a number from 0 to 31");
    // The assert is gone in builds with NDEBUG, so the clamp keeps the range there: 40 becomes 31.
    _layer = std::clamp(layer, 0, 31);
}

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* g = this; g; g = g->_parent)
        if (!g->_activeSelf) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    bool parentActive = !_parent || _parent->ActiveInHierarchy();
    _activeSelf = active;
    // Under an inactive parent the subtree was inactive before and stays so, so only the flag
    // changes and no hook is due.
    if (!parentActive || _destroying) return;
    if (active)
        World::ActivateTree(this);
    else
        World::DeactivateTree(this);
}

Scene* GameObject::GetScene() const {
    const GameObject* g = this;
    while (g->_parent) g = g->_parent;
    // Only a root carries its scene; SetParent clears the pointer on an object that gains a
    // parent.
    return g->_scene;
}

int GameObject::SiblingIndex() const {
    const auto& list = _parent ? _parent->_children : _scene->_roots;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void GameObject::SetSiblingIndex(int index) {
    auto& list = _parent ? _parent->_children : _scene->_roots;
    int cur = SiblingIndex();
    if (cur < 0) return;
    // The index is the place after the move. In [a, b, c], moving a to 2 first leaves [b, c], then
    // inserts at the end for [b, c, a].
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    auto self = std::move(list[static_cast<size_t>(cur)]);
    list.erase(list.begin() + cur);
    list.insert(list.begin() + index, std::move(self));
}

void GameObject::SetParent(GameObject* parent, bool worldStays) {
    if (parent == _parent && (parent || _scene)) return;
    for (GameObject* p = parent; p; p = p->_parent)
        assert(p != this && "SetParent would put an object under itself");
    glm::vec3 pos{}, scale{};
    glm::quat rot{};
    if (worldStays) {
        // The world pose has to be read while the old parent is still linked, since it depends on
        // that chain.
        pos = _transform->Position();
        rot = _transform->Rotation();
        scale = _transform->LossyScale();
    }
    bool wasActive = ActiveInHierarchy();

    // Take ownership out of the old place.
    std::unique_ptr<GameObject> self;
    auto& from = _parent ? _parent->_children : _scene->_roots;
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (it->get() == this) {
            self = std::move(*it);
            from.erase(it);
            break;
        }
    }
    assert(self && "an object must be owned by a parent or a scene");
    // Asked before _parent changes, because the search climbs the old chain; a child that becomes
    // a root thus stays in its scene.
    Scene* scene = GetScene();
    _parent = parent;
    if (parent) {
        _scene = nullptr;
        parent->_children.push_back(std::move(self));
    } else {
        _scene = scene ? scene : World::ActiveScene();
        _scene->_roots.push_back(std::move(self));
    }
    // Cleared first, as in ReplaceTransform, so that the mark reaches the children's cached
    // matrices too.
    _transform->_dirty = false;
    _transform->MarkDirty();
    if (worldStays) {
        _transform->SetPosition(pos);
        _transform->SetRotation(rot);
        // World scale is divided by the new parent's: 6 under a parent of 2 gives a local 3. On an
        // axis where the parent's scale is 0, the world value is taken as it is instead of
        // dividing by zero.
        glm::vec3 ps = parent ? parent->transform()->LossyScale() : glm::vec3(1.0f);
        _transform->SetLocalScale(glm::vec3(ps.x != 0 ? scale.x / ps.x : scale.x,
                                            ps.y != 0 ? scale.y / ps.y : scale.y,
                                            ps.z != 0 ? scale.z / ps.z : scale.z));
    }
    bool nowActive = ActiveInHierarchy();
    // Comes last, so that hooks see the new parent and the final pose.
    if (wasActive != nowActive && !_destroying) {
        if (nowActive)
            World::ActivateTree(this);
        else
            World::DeactivateTree(this);
    }
}

GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* g = this;
    // Takes one part per turn. Empty parts and "." are skipped, so "A//B" equals "A/B"; ".."
    // climbs and gives null above a root. Among children of the same name the first one wins.
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            g = g->_parent;
            if (!g) return nullptr;
            continue;
        }
        const GameObject* next = nullptr;
        for (auto& c : g->_children)
            if (c->name == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        g = next;
    }
    return const_cast<GameObject*>(g);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> c) {
    assert(c && !c->_go && "AddComponent takes a new component");
    Component* raw = c.get();
    raw->_go = this;
    if (!raw->_type) raw->_type = TypeRegistry::FindFor(*raw);
    _components.push_back(std::move(c));
    if (ActiveInHierarchy() && !_destroying) {
        // Set before the hook, so that a SetEnabled call inside OnCreate already reaches World.
        raw->_created = true;
        raw->OnCreate();
        // OnCreate may have disabled, destroyed or deactivated the component, or already caused it
        // to be enabled; each case is tested so that OnEnable does not run wrongly or twice.
        if (raw->_enabled && !raw->_hooked && !raw->_destroyed && ActiveInHierarchy())
            World::EnableComponent(raw);
    }
    return raw;
}

Transform* GameObject::ReplaceTransform(std::unique_ptr<Transform> t) {
    assert(t && !t->_go && "ReplaceTransform takes a new transform");
    Transform* old = _transform;
    Transform* raw = t.get();
    raw->_go = this;
    if (!raw->_type) raw->_type = TypeRegistry::FindFor(*raw);
    raw->_localPos = old->_localPos;
    raw->_localRot = old->_localRot;
    raw->_localScale = old->_localScale;
    std::unique_ptr<Component> dead;
    for (auto& c : _components)
        if (c.get() == old) {
            // The new transform takes the old one's slot, keeping the component order, while the
            // old one stays alive here until its OnDestroy has run.
            dead = std::move(c);
            c = std::move(t);
            break;
        }
    _transform = raw;
    // The children's cached world matrices were made with the old transform: a clean mark reaches them.
    raw->_dirty = false;
    raw->MarkDirty();
    bool created = old->_created;
    // OnDestroy is owed only to a component whose OnCreate ran, and only once.
    if (created && !old->_destroyed) {
        old->_destroyed = true;
        old->OnDestroy();
    }
    dead.reset();
    if (created) {
        raw->_created = true;
        raw->OnCreate();
    }
    return raw;
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    auto g = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = g.get();
    if (parent) {
        raw->_parent = parent;
        parent->_children.push_back(std::move(g));
        raw->_transform->MarkDirty();
    } else {
        Scene* s = World::ActiveScene();
        raw->_scene = s;
        s->_roots.push_back(std::move(g));
    }
    return raw;
}

} // namespace engine
