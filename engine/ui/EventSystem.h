#pragma once
// The event system: the selected object and the input module that turns the frame's pointers into handler
// calls. The current event system is the first enabled one; its module is the first enabled input module on
// the same object. EventSystem::ProcessAll runs in the frame's input phase.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class EventSystem;

// Base of input modules: Process reads the frame's input and sends the events.
class BaseInputModule : public Component {
public:
    // Once a frame, in the input phase, while this is the current event system's module.
    virtual void Process() = 0;
    // Before Process every frame, for every module on the event system's object (the current one or not).
    virtual void UpdateModule() {}
    // Whether this module can run on this platform at all.
    virtual bool IsModuleSupported() const { return true; }
    // Whether the event system should take this module up now: enabled on an active object.
    virtual bool ShouldActivateModule() const { return IsActiveAndEnabled(); }
    // When the event system takes this module up or lets it go (its pointer records may be dropped then).
    virtual void ActivateModule() {}
    virtual void DeactivateModule() {}

    // The event system on this module's object, if any.
    EventSystem* eventSystem() const;
};

class EventSystem : public Component {
public:
    int pixelDragThreshold = 10; // screen pixels a press must move before it drags

    // The first enabled event system, or null.
    static EventSystem* Current();

    GameObject* CurrentSelectedGameObject() const { return _selected.Get(); }
    // Null clears the selection.
    void SetSelectedGameObject(GameObject* g) { _selected = g; }
    void ClearSelection() { _selected = nullptr; }

    BaseInputModule* CurrentInputModule() const { return _module.Get(); }
    // Takes up the first enabled module on this object, telling the old and the new one.
    void UpdateModules();

    // The frame's input phase: the current event system's module processes.
    static void ProcessAll();

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<EventSystem>& b);

private:
    Ref<GameObject> _selected;
    Ref<BaseInputModule> _module;
};

} // namespace engine
