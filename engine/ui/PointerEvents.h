#pragma once
// The pointer-event base: one record per pointer (a touch or the mouse) that an input module keeps from
// frame to frame, the handler interfaces components implement, and the delivery of one interface call to
// the components of one object.
//
//   struct Knob : Component, IPointerDownHandler {
//       void OnPointerDown(PointerEventData& e) override { ... }
//   };
//   ExecuteEvents::Execute<IPointerDownHandler>(hit, data, &IPointerDownHandler::OnPointerDown);

#include "engine/core/GameObject.h"
#include "engine/ui/UiRaycast.h"

#include <cmath>
#include <glm/glm.hpp>
#include <map>
#include <vector>

namespace engine {

enum class InputButton { Left = 0, Right = 1, Middle = 2 };

struct PointerEventData {
    int pointerId = 0;                   // touch finger id; the mouse has its own
    glm::vec2 position{0.0f};            // screen pixels, origin lower left
    glm::vec2 delta{0.0f};               // since the previous frame
    glm::vec2 velocity{0.0f};            // screen pixels per second, smoothed over about 50 ms; 0 at a press
    glm::vec2 scrollDelta{0.0f};         // the mouse wheel this frame (mouse records only)
    glm::vec2 pressPosition{0.0f};       // where the current press began
    RaycastResult pointerPressRaycast;   // the front hit when the press began
    RaycastResult pointerCurrentRaycast; // the front hit this frame
    Ref<GameObject> pointerPress;        // the object whose handler took the press
    Ref<GameObject> pointerDrag;         // the object being dragged
    Ref<GameObject> rawPointerPress;     // the object under the press, handler or not
    Ref<GameObject> pointerEnter;        // the object the pointer is over
    float clickTime = 0.0f;              // unscaled seconds since start at the last press
    bool dragging = false;
    bool useDragThreshold = true; // a drag begins only past the event system's threshold
    InputButton button = InputButton::Left;

    // Folds this frame's delta over dt seconds (real time) into the velocity.
    void UpdateVelocity(float dt) {
        if (!(dt > 0.0f)) return;
        const float keep = std::exp(-dt / VELOCITY_TIME);
        velocity = velocity * keep + (delta / dt) * (1.0f - keep);
    }
    // The capture rule: every event of a pointer goes to the press and drag targets chosen at its press,
    // whatever it moves over, until its release. A control hands a held pointer to another object (a
    // scroll view, the play area) by capturing it there.
    void Capture(GameObject* target) {
        pointerPress = target;
        pointerDrag = target;
    }

    static constexpr float VELOCITY_TIME = 0.05f; // seconds
};

// Records keyed by pointer id. References stay valid until their record is removed or the table cleared.
class PointerEventTable {
public:
    // The record of pointerId, made (with its id set) when there is none; created says which.
    PointerEventData& GetOrCreate(int pointerId, bool& created);
    // Null when there is none.
    PointerEventData* Find(int pointerId);
    // False when there was none.
    bool Remove(int pointerId);
    int Count() const { return static_cast<int>(_records.size()); }
    void Clear() { _records.clear(); }
    // In order of pointer id; remove while walking it only through a copy of the ids.
    const std::map<int, PointerEventData>& Records() const { return _records; }

private:
    std::map<int, PointerEventData> _records;
};

// ---- handler interfaces
// ------------------------------------------------------------------------------------

// The base of every event handler interface.
class IEventSystemHandler {
public:
    virtual ~IEventSystemHandler() = default;
};

class IPointerDownHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

class IPointerUpHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

class IBeginDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};

class IDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrag(PointerEventData& eventData) = 0;
};

class IEndDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

// ---- delivery
// ------------------------------------------------------------------------------------------------

class ExecuteEvents {
public:
    template <class I>
    using Function = void (I::*)(PointerEventData&);

    // Calls fn on every component of target (and of no other object) that implements I and is enabled on an
    // active object, in component order. Handlers may add, disable or destroy components meanwhile: the
    // ones found first are called if they are still alive and enabled. Returns whether any was called.
    template <class I>
    static bool Execute(GameObject* target, PointerEventData& data, Function<I> fn) {
        if (!target) return false;
        std::vector<Ref<Component>> found;
        for (auto& c : target->Components())
            if (dynamic_cast<I*>(c.get()) && c->IsActiveAndEnabled()) found.emplace_back(c.get());
        bool called = false;
        for (auto& ref : found) {
            Component* c = ref.Get();
            if (!c || !c->IsActiveAndEnabled()) continue;
            (dynamic_cast<I*>(c)->*fn)(data);
            called = true;
        }
        return called;
    }

    template <class I>
    static bool HasEnabledHandler(const GameObject* target) {
        if (!target) return false;
        for (auto& c : target->Components())
            if (dynamic_cast<I*>(c.get()) && c->IsActiveAndEnabled()) return true;
        return false;
    }

    // The nearest object from start upward (start included) with an enabled handler of I, or null.
    template <class I>
    static GameObject* GetEventHandler(GameObject* start) {
        for (GameObject* g = start; g; g = g->Parent())
            if (HasEnabledHandler<I>(g)) return g;
        return nullptr;
    }
};

} // namespace engine
