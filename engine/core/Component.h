#pragma once
// Components: behaviour attached to a scene object, called by the frame at fixed moments.
//
// Hooks, in the order an object meets them:
//   OnCreate     once, when the component exists on an object active in the hierarchy (at creation, or when
//                the object first becomes active)
//   OnEnable     each time it becomes enabled on an active object (right after OnCreate the first time)
//   Start        once, before its first physics step or its first Update, whichever comes first
//   FixedUpdate  each physics step;  Update  each frame;  LateUpdate  each frame after every Update
//   OnBeforeCull / OnAfterRender   around the drawing of a camera on the same object
//   OnDisable    when disabled, when its object is deactivated, and before OnDestroy
//   OnDestroy    once, when destroyed, if OnCreate ran
//   OnAppPause / OnAppFocus / OnAppQuit   application events, for enabled components on active objects
// Stepwise routines started by a component stop when it is disabled or destroyed.

#include "engine/core/Object.h"
#include "engine/time/Routine.h"

#include <string_view>

namespace engine {

class GameObject;
class Transform;
class World;
struct TypeInfo;

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return _go; }
    Transform* transform() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    // The registered type (null for a component type that was never registered).
    const TypeInfo* Type() const { return _type; }
    std::string_view TypeName() const;

    // Starts a routine owned by this component; it runs now up to its first wait.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id) { Routines::Stop(id); }
    void StopAllRoutines() { Routines::StopAll(this); }

    // Hooks (see the table at the top of this file). Public so that engine systems (cameras, the template
    // loader) can call them; game code never calls them directly.
    // After a template has set every field and resolved every reference, before any lifecycle hook.
    virtual void OnAfterLoad() {}
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnBeforeCull(Component& camera) { (void)camera; }
    virtual void OnAfterRender(Component& camera) { (void)camera; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnAppPause(bool paused) { (void)paused; }
    virtual void OnAppFocus(bool focused) { (void)focused; }
    virtual void OnAppQuit() {}

    bool WasCreated() const { return _created; }
    bool WasStarted() const { return _started; }

private:
    friend class World;
    friend class GameObject;
    friend class TypeRegistry;
    friend class TemplateLoader;

    GameObject* _go = nullptr;
    const TypeInfo* _type = nullptr;
    bool _enabled = true;
    bool _created = false;   // OnCreate ran
    bool _started = false;   // Start ran
    bool _hooked = false;    // OnEnable ran and OnDisable has not run since
    bool _destroyed = false; // OnDestroy ran (or is running)
    int _liveIndex = -1;     // slot in the world's list of enabled components
};

} // namespace engine
