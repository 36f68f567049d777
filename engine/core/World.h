#pragma once
// The world: every loaded scene, the lists of enabled components the frame walks, destruction, lookups.
// The frame's order (platform events and input, fixed steps, input processing, starts, updates, routines,
// tweens, late updates, read-back completions, cameras, UI, destruction, present) is driven from outside by
// the application loop; the world runs the phases that concern components.

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct LoadReport;

class World {
public:
    // --- scenes -----------------------------------------------------------------------------------------
    static Scene* ActiveScene();
    static void SetActiveScene(Scene* s);
    static Scene* PersistentScene();
    static int SceneCount();
    static Scene* GetScene(int i);
    // Creates an empty scene; it becomes the active one unless additive.
    static Scene* CreateScene(std::string name, bool additive);
    // Loads a scene template. Single mode destroys every object of the other non-persistent scenes at the end
    // of this frame; additive keeps them. The new scene's objects run their create and enable hooks now.
    // Returns null and fills the report when the file cannot be used.
    static Scene* LoadScene(const std::string& path, bool additive, LoadReport* report = nullptr);
    // Destroys the scene's objects at the end of the frame and drops the scene.
    static void UnloadScene(Scene* s);
    // Moves a root object (and its subtree) to the persistent scene.
    static void KeepAcrossLoads(GameObject* root);

    // --- destruction --------------------------------------------------------------------------------------
    // Deferred: the object stays usable until the end of the frame, then is destroyed.
    static void Destroy(Object* o);
    // Now: hooks run and the object is freed before this returns.
    static void DestroyImmediate(Object* o);

    // --- lookups (all loaded scenes, the persistent one included) ----------------------------------------
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false) {
        T* found = nullptr;
        VisitObjects(includeInactive, [&](GameObject* g) {
            if (!found) found = g->GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    static void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) {
        VisitObjects(includeInactive, [&](GameObject* g) {
            g->GetComponents<T>(out);
            return true;
        });
    }
    // First active object with the tag, or null.
    static GameObject* FindWithTag(std::string_view tag, bool includeInactive = false);
    // First root object with that name in any loaded scene, then any object by path "Root/Child".
    static GameObject* Find(std::string_view path);
    // Depth first over every object; the visitor returns false to stop.
    static void VisitObjects(bool includeInactive, const std::function<bool(GameObject*)>& visit);

    // --- frame phases --------------------------------------------------------------------------------------
    static void RunFixedUpdates();
    static void RunStarts();
    static void RunUpdates();
    static void RunLateUpdates();
    static void RunEndOfFrame(); // carries out deferred destruction and scene unloads
    static void SendAppPause(bool paused);
    static void SendAppFocus(bool focused);
    static void SendAppQuit();
    // Enabled components on active objects, in the order they were enabled (holes are null).
    static const std::vector<Component*>& LiveComponents();

    // Destroys everything, scenes included, and resets the lists (tests, shutdown).
    static void Reset();

private:
    friend class GameObject;
    friend class Component;
    friend class Templates;
    static void ActivateTree(GameObject* g);
    static void DeactivateTree(GameObject* g);
    static void EnableComponent(Component* c);
    static void DisableComponent(Component* c);
    static void DestroyObjectNow(GameObject* g);
    static void DestroyComponentNow(Component* c);
    static void RunDestroyHooks(GameObject* g);
    static void Compact();
    template <class F>
    static void ForLive(F&& f);
};

} // namespace engine
