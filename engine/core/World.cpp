/*
 * Owns the scenes and drives the life of their components through one shared state. Activation
 * creates and enables components, which enter the live list and wait for their start; the frame
 * phases then walk that list. Destroy and UnloadScene only queue work, which RunEndOfFrame carries
 * out. Since hooks can call back into any of this, flags are set before the hooks run, lists are
 * walked by index, and queued objects are held by handles that can be found dead.
 */
#include "engine/core/World.h"

#include "engine/core/Check.h"
#include "engine/core/SceneLoad.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cassert>

namespace engine {

namespace {

// A scene's place in the list is not stable, as unloading erases it; only index 0 is fixed.
struct State {
    std::vector<std::unique_ptr<Scene>> scenes; // [0] is the persistent scene
    Scene* active = nullptr;
    // Each hooked component stores its slot here in _liveIndex, so that disabling finds it without
    // a search.
    std::vector<Component*> live; // enabled components on active objects; holes are null
    std::vector<Ref<Component>> pendingStart;
    std::vector<ObjectHandle> destroyQueue;
    std::vector<Scene*> unloadQueue;
    int holes = 0;
    // Depth of the ForLive passes now running; above zero, the live list must not be compacted.
    int iterating = 0;

    State() {
        live.reserve(1024);
        pendingStart.reserve(256);
        destroyQueue.reserve(64);
        auto p = std::make_unique<Scene>(true);
        p->name = "Persistent";
        scenes.push_back(std::move(p));
        auto main = std::make_unique<Scene>();
        main->name = "Untitled";
        active = main.get();
        scenes.push_back(std::move(main));
    }
};

State& S() {
    static State s;
    return s;
}

} // namespace

// --- activation -------------------------------------------------------------------------------------------

void World::EnableComponent(Component* c) {
    // A component already hooked would otherwise get a second slot, and a destroyed one must not
    // come back.
    if (c->_hooked || c->_destroyed) return;
    State& s = S();
    c->_hooked = true;
    c->_liveIndex = static_cast<int>(s.live.size());
    s.live.push_back(c);
    // A component disabled and enabled again before its start can be queued twice; RunStarts skips
    // the second entry because _started is set by then.
    if (!c->_started) s.pendingStart.emplace_back(c);
    // Runs last, so the hook may disable the component again and find its slot in place.
    c->OnEnable();
}

void World::DisableComponent(Component* c) {
    if (!c->_hooked) return;
    State& s = S();
    c->_hooked = false;
    if (c->_liveIndex >= 0) {
        // The slot is emptied rather than erased, so the positions of a running pass and the other
        // components' _liveIndex values stay right.
        s.live[static_cast<size_t>(c->_liveIndex)] = nullptr;
        c->_liveIndex = -1;
        ++s.holes;
    }
    Routines::StopAll(c);
    c->OnDisable();
}

// Creates and enables an object's components before it descends to its children. It can run again
// on the same tree: _created and _hooked keep the hooks from repeating.
void World::ActivateTree(GameObject* g) {
    // Index loops: hooks may add components and children while we walk.
    for (size_t i = 0; i < g->_components.size(); ++i) {
        Component* c = g->_components[i].get();
        if (c->_destroyed) continue;
        if (!c->_created) {
            // Set before the hook, so that a nested activation from inside it does not create the
            // component twice.
            c->_created = true;
            c->OnCreate();
            // The hook may have switched off or destroyed this object; the rest of the walk is
            // then dropped.
            if (!g->ActiveInHierarchy() || g->_destroying) return;
        }
        // The transform gets OnCreate but is kept out of the live list, so it has no enable, start
        // or update calls.
        if (c->_enabled && !c->_hooked && c != g->_transform) {
            EnableComponent(c);
            if (!g->ActiveInHierarchy() || g->_destroying) return;
        }
    }
    // The children as they stand now: a child's creation hook may move it to another parent (the ball's
    // ground contact does), which must not make the walk skip its next sibling.
    std::vector<ObjectHandle> children;
    children.reserve(g->_children.size());
    for (const auto& ch : g->_children) children.push_back(ch->Handle());
    for (const ObjectHandle& h : children) {
        auto* ch = dynamic_cast<GameObject*>(h.Get());
        // An earlier sibling's hook may have freed this child or moved it elsewhere.
        if (!ch || ch->Parent() != g) continue;
        if (ch->_activeSelf && !ch->_destroying) ActivateTree(ch);
        if (!g->ActiveInHierarchy()) return;
    }
}

// Children that are switched off themselves are skipped, since their branch was not active through
// this object.
void World::DeactivateTree(GameObject* g) {
    for (size_t i = 0; i < g->_components.size(); ++i) DisableComponent(g->_components[i].get());
    for (size_t i = 0; i < g->_children.size(); ++i) {
        GameObject* ch = g->_children[i].get();
        if (ch->_activeSelf) DeactivateTree(ch);
    }
}

// --- destruction ------------------------------------------------------------------------------------------

void World::Destroy(Object* o) {
    if (!o) return;
    if (auto* g = dynamic_cast<GameObject*>(o); g && g->_destroying) return;
    if (o->IsDestroyRequested()) return;
    o->_destroyRequested = true;
    S().destroyQueue.push_back(o->Handle());
}

namespace {
// Collects the subtree with parents before children; the flags are set by the caller.
void MarkDestroying(GameObject* g, std::vector<GameObject*>& order) {
    order.push_back(g);
    for (int i = 0; i < g->ChildCount(); ++i) MarkDestroying(g->Child(i), order);
}
} // namespace

// The whole subtree is disabled first, then every component that was created gets OnDestroy.
void World::RunDestroyHooks(GameObject* g) {
    std::vector<GameObject*> order;
    MarkDestroying(g, order);
    // Flagging the whole subtree before any hook makes a hook's own attempt to destroy one of
    // these objects return at once.
    for (GameObject* o : order) o->_destroying = true;
    for (GameObject* o : order)
        for (size_t i = 0; i < o->_components.size(); ++i) DisableComponent(o->_components[i].get());
    for (GameObject* o : order) {
        for (size_t i = 0; i < o->_components.size(); ++i) {
            Component* c = o->_components[i].get();
            if (c->_created && !c->_destroyed) {
                c->_destroyed = true;
                c->OnDestroy();
            }
            // Components that were never created get no OnDestroy, but are marked too, so that
            // EnableComponent refuses them.
            c->_destroyed = true;
            // DisableComponent stopped the routines once; this also ends those started by
            // OnDisable or OnDestroy.
            Routines::StopAll(c);
        }
    }
}

void World::DestroyObjectNow(GameObject* g) {
    if (g->_destroying) return;
    ObjectHandle h = g->Handle();
    RunDestroyHooks(g);
    // The hooks ran arbitrary code, so g is touched again only if it still exists.
    if (!h.Alive()) return;
    // Release ownership: the unique_ptr frees the whole subtree.
    auto& list = g->_parent ? g->_parent->_children : g->_scene->_roots;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == g) {
            // Taken out of the list before it is freed, so the destructors run when the list no
            // longer holds the object.
            std::unique_ptr<GameObject> dead = std::move(*it);
            list.erase(it);
            dead.reset();
            break;
        }
    }
}

// Follows the order used for whole objects: disable, OnDestroy if it was created, then release
// from the owner's list.
void World::DestroyComponentNow(Component* c) {
    GameObject* g = c->_go;
    if (!DD_CHECK(c != g->_transform, "a transform cannot be destroyed on its own; destroy its object"))
        return;
    DisableComponent(c);
    if (c->_created && !c->_destroyed) {
        c->_destroyed = true;
        c->OnDestroy();
    }
    c->_destroyed = true;
    auto& list = g->_components;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == c) {
            std::unique_ptr<Component> dead = std::move(*it);
            list.erase(it);
            break;
        }
    }
}

void World::DestroyImmediate(Object* o) {
    if (!o) return;
    if (auto* g = dynamic_cast<GameObject*>(o))
        DestroyObjectNow(g);
    else if (auto* c = dynamic_cast<Component*>(o))
        DestroyComponentNow(c);
}

// --- scenes -----------------------------------------------------------------------------------------------

Scene* World::ActiveScene() {
    return S().active;
}
void World::SetActiveScene(Scene* s) {
    // Null and the persistent scene are ignored, leaving the active scene as it was.
    if (s && !s->_persistent) S().active = s;
}
Scene* World::PersistentScene() {
    return S().scenes[0].get();
}
int World::SceneCount() {
    return static_cast<int>(S().scenes.size());
}
Scene* World::GetScene(int i) {
    return S().scenes[static_cast<size_t>(i)].get();
}

// In single mode the old scenes are only queued for unloading, so they still count in SceneCount
// until RunEndOfFrame.
Scene* World::CreateScene(std::string name, bool additive) {
    State& s = S();
    if (!additive)
        for (auto& sc : s.scenes)
            if (!sc->_persistent && sc->_loaded) UnloadScene(sc.get());
    auto scene = std::make_unique<Scene>();
    scene->name = std::move(name);
    Scene* raw = scene.get();
    s.scenes.push_back(std::move(scene));
    // An additive scene also becomes active when there is no active scene or the active one is
    // already being unloaded.
    if (!additive || !s.active || !s.active->_loaded) s.active = raw;
    return raw;
}

void World::UnloadScene(Scene* scene) {
    if (!scene || scene->_persistent || !scene->_loaded) return;
    // Hides the scene from the lookups at once, though its objects live until the end of the
    // frame, and makes a second call do nothing.
    scene->_loaded = false;
    for (auto& r : scene->_roots) Destroy(r.get());
    S().unloadQueue.push_back(scene);
}

Scene* World::LoadScene(const std::string& path, bool additive, LoadReport* report) {
    return Templates::LoadScene(path, additive, report);
}

// Any object of a tree may be passed: the climb to the topmost parent means the whole tree moves.
// No hooks run.
void World::KeepAcrossLoads(GameObject* root) {
    if (!root) return;
    while (root->_parent) root = root->_parent;
    Scene* from = root->_scene;
    Scene* to = PersistentScene();
    if (from == to) return;
    for (auto it = from->_roots.begin(); it != from->_roots.end(); ++it) {
        if (it->get() == root) {
            auto self = std::move(*it);
            from->_roots.erase(it);
            root->_scene = to;
            to->_roots.push_back(std::move(self));
            return;
        }
    }
}

// --- lookups ----------------------------------------------------------------------------------------------

namespace {
// False means that the visitor asked to stop. A skipped branch returns true, so that its siblings
// are still visited; an inactive object hides everything below it unless includeInactive is set.
bool VisitTree(GameObject* g, bool includeInactive, const std::function<bool(GameObject*)>& visit) {
    if (!includeInactive && !g->ActiveSelf()) return true;
    if (g->IsDestroyRequested() && !includeInactive) return true;
    if (!visit(g)) return false;
    for (int i = 0; i < g->ChildCount(); ++i)
        if (!VisitTree(g->Child(i), includeInactive, visit)) return false;
    return true;
}
} // namespace

void World::VisitObjects(bool includeInactive, const std::function<bool(GameObject*)>& visit) {
    State& s = S();
    // Scenes in load order, the persistent scene last.
    for (size_t i = 1; i <= s.scenes.size(); ++i) {
        // With three scenes i runs 1, 2, 3 and the index 1, 2, 0.
        Scene* sc = s.scenes[i % s.scenes.size()].get();
        if (!sc->_loaded) continue;
        for (size_t r = 0; r < sc->_roots.size(); ++r)
            if (!VisitTree(sc->_roots[r].get(), includeInactive, visit)) return;
    }
}

GameObject* World::FindWithTag(std::string_view tag, bool includeInactive) {
    GameObject* found = nullptr;
    VisitObjects(includeInactive, [&](GameObject* g) {
        if (g->CompareTag(tag)) found = g;
        return found == nullptr;
    });
    return found;
}

// "Level/Door/Hinge" splits into the root name "Level" and the rest "Door/Hinge"; without a slash
// the rest is empty. Scenes are tried in list order, the persistent one first, unlike in
// VisitObjects.
GameObject* World::Find(std::string_view path) {
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    GameObject* found = nullptr;
    for (auto& sc : S().scenes) {
        if (!sc->_loaded) continue;
        // Several roots may share the name; if the rest of the path fails under one, the next is
        // tried.
        for (auto& r : sc->_roots)
            if (r->name == rootName && r->ActiveSelf())
                if ((found = r->Find(rest))) return found;
    }
    return nullptr;
}

// --- frame phases -----------------------------------------------------------------------------------------

template <class F>
void World::ForLive(F&& f) {
    State& s = S();
    // A counter rather than a flag, since a callback may begin another pass.
    ++s.iterating;
    const size_t n = s.live.size(); // components enabled during the pass wait for the next one
    for (size_t i = 0; i < n; ++i) {
        Component* c = s.live[i];
        // Components still waiting for their start are passed over, so no update or application
        // event reaches them before Start.
        if (c && c->_started) f(c);
    }
    --s.iterating;
    Compact();
}

// Closes the gaps once 64 have gathered, keeping the order of enabling. The work is put off while
// a pass runs, because moving entries would make it skip some.
void World::Compact() {
    State& s = S();
    if (s.iterating || s.holes < 64) return;
    size_t w = 0;
    for (size_t r = 0; r < s.live.size(); ++r) {
        Component* c = s.live[r];
        if (!c) continue;
        // For A, null, B the third entry moves to slot 1 and B's index changes from 2 to 1;
        // otherwise disabling B would clear the wrong slot.
        c->_liveIndex = static_cast<int>(w);
        s.live[w++] = c;
    }
    s.live.resize(w);
    s.holes = 0;
}

void World::RunFixedUpdates() {
    ForLive([](Component* c) { c->FixedUpdate(); });
}

void World::RunStarts() {
    State& s = S();
    // A Start may enable further components: they start in this same pass, so that they too have started
    // before the frame's updates (the list grows while it is walked; indices stay valid).
    for (size_t i = 0; i < s.pendingStart.size(); ++i) {
        Component* c = s.pendingStart[i].Get();
        // A component disabled before its start is dropped here; as _started is still false, the
        // next EnableComponent queues it again.
        if (!c || c->_started || !c->_hooked) continue;
        c->_started = true;
        c->Start();
    }
    s.pendingStart.clear();
}

void World::RunUpdates() {
    ForLive([](Component* c) { c->Update(); });
}

void World::RunLateUpdates() {
    ForLive([](Component* c) { c->LateUpdate(); });
}

void World::SendAppPause(bool paused) {
    ForLive([paused](Component* c) { c->OnAppPause(paused); });
}

void World::SendAppFocus(bool focused) {
    ForLive([focused](Component* c) { c->OnAppFocus(focused); });
}

void World::SendAppQuit() {
    ForLive([](Component* c) { c->OnAppQuit(); });
}

// Returns the list itself, so callers must expect null entries, and enabling a component may move
// its storage.
const std::vector<Component*>& World::LiveComponents() {
    return S().live;
}

// Queued objects go first, then the unloaded scenes, then a new active scene is chosen if needed.
// Background loads step last, when an active scene is sure to exist.
void World::RunEndOfFrame() {
    State& s = S();
    // Destruction may queue more destruction; run until the queue is empty.
    for (size_t i = 0; i < s.destroyQueue.size(); ++i) {
        Object* o = s.destroyQueue[i].Get();
        if (o) DestroyImmediate(o);
    }
    s.destroyQueue.clear();
    for (Scene* dead : s.unloadQueue) {
        for (auto& r : dead->_roots) DestroyObjectNow(r.get());
        dead->_roots.clear();
        auto it = std::find_if(s.scenes.begin(), s.scenes.end(), [&](auto& p) { return p.get() == dead; });
        if (it != s.scenes.end()) s.scenes.erase(it);
        // Cleared so that the pointer does not outlive the scene.
        if (s.active == dead) s.active = nullptr;
    }
    s.unloadQueue.clear();
    if (!s.active) {
        // The loop runs on after a match, so the last loaded scene in the list becomes active.
        for (auto& sc : s.scenes)
            if (!sc->_persistent && sc->_loaded) s.active = sc.get();
        // Additive, so nothing is unloaded; with no active scene, CreateScene makes the new one
        // active.
        if (!s.active) CreateScene("Untitled", true);
    }
    SceneLoads::StepAll(); // background scene loads take one step a frame
    Compact();
}

void World::Reset() {
    SceneLoads::Clear();
    State& s = S();
    for (auto& sc : s.scenes) {
        // Destroy roots one at a time; hooks may create new objects, which are destroyed in turn.
        while (!sc->_roots.empty()) {
            GameObject* r = sc->_roots.back().get();
            // DestroyObjectNow returns at once for a root already being destroyed and would leave
            // it in the list, so it is popped here to let the loop end.
            if (r->_destroying)
                sc->_roots.pop_back();
            else
                DestroyObjectNow(r);
        }
    }
    s.scenes.clear();
    s.live.clear();
    s.pendingStart.clear();
    s.destroyQueue.clear();
    s.unloadQueue.clear();
    s.holes = 0;
    s.iterating = 0;
    // Rebuilt in place, so the reference from S() stays usable and a fresh persistent scene and an
    // "Untitled" one exist again.
    s.~State();
    new (&s) State();
}

} // namespace engine
