/*
 * Turns the frame's touches, or the mouse when there are none, into press, drag, stay and release
 * calls on interface objects. Process fetches or creates a record for each pointer,
 * ProcessTouchPress decides what happened to it, and ReleasePointer ends it before the record is
 * removed. The object found at the press receives the later calls, wherever the pointer moves. One
 * pointer at a time can be the first touch, held in the static s_validP, and it gets additional
 * calls of its own. Handlers may destroy objects, so targets are kept as handles.
 */
#include "game/ui/HInputModule.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "game/ui/TchHandlers.h"

#include <algorithm>
#include <cstdio>

using engine::ExecuteEvents;
using engine::GameObject;
using engine::PointerEventData;

engine::Ref<HInputModule> HInputModule::s_st;

namespace {

const bool s_registered = engine::RegisterComponent<HInputModule>("HInputModule");

// Calls call(handler) on every enabled component of target implementing I, like ExecuteEvents::Execute but
// for the game's interfaces, some of which take more than the record. Components disabled or destroyed by
// an earlier handler of the same delivery are skipped.
template <class I, class F>
void Deliver(GameObject* target, F&& call) {
    if (!target) return;
    // All matching components are collected before the first call, because a handler may add or
    // remove components on the target while the loop runs.
    std::vector<engine::Ref<engine::Component>> found;
    for (auto& c : target->Components())
        if (dynamic_cast<I*>(c.get()) && c->IsActiveAndEnabled()) found.emplace_back(c.get());
    for (auto& ref : found) {
        engine::Component* c = ref.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        call(*dynamic_cast<I*>(c));
    }
}

// One enabled handler of these three kinds is enough; an object that handles only pointer up, for
// example, does not count.
bool IsReactTarget(const GameObject* g) {
    return ExecuteEvents::HasEnabledHandler<IRuvoTchBaseHandler>(g) ||
           ExecuteEvents::HasEnabledHandler<engine::IPointerDownHandler>(g) ||
           ExecuteEvents::HasEnabledHandler<engine::IDragHandler>(g);
}

const char* NameOf(const GameObject* g) {
    return g ? g->name.c_str() : "-";
}

} // namespace

// ---- lifecycle and queries -------------------------------------------------------------------------------

void HInputModule::OnCreate() {
    // The first module keeps the place; a later one takes it only when the handle has become
    // empty.
    if (!s_st) s_st = this;
}

HInputModule::ValidPointer HInputModule::s_validP;

// Looks the record up by module and id each time instead of keeping a pointer, so the answer is
// null once the module or the record is gone.
PointerEventData* HInputModule::GetValidP() {
    HInputModule* m = s_validP.module.Get();
    return m ? m->_pointerData.Find(s_validP.pointerId) : nullptr;
}

// Clears the first touch only when it belongs to this module, so that another module's touch
// survives.
void HInputModule::OnDestroy() {
    if (s_validP.module == this) s_validP = {};
}

void HInputModule::ResetStatics() {
    s_validP = {};
    s_wholeTchCnt = s_beganCnt = s_endCnt = 0;
    s_isDT = false;
}

void HInputModule::DeactivateModule() {
    if (engine::EventSystem* es = eventSystem()) es->ClearSelection();
}

// With exactly two records they come back in the container's order; only with more are they
// sorted, so that the two earliest presses win. The pointers belong to the records and must not be
// kept after a release.
bool HInputModule::GetOldTwoTch(PointerEventData*& p0, PointerEventData*& p1) {
    p0 = p1 = nullptr;
    if (_pointerData.Count() < 2) return false;
    std::vector<PointerEventData*> records;
    records.reserve(static_cast<size_t>(_pointerData.Count()));
    for (auto& [id, rec] : _pointerData.Records()) records.push_back(_pointerData.Find(id));
    if (records.size() > 2)
        std::stable_sort(
            records.begin(), records.end(),
            [](const PointerEventData* a, const PointerEventData* b) { return a->clickTime < b->clickTime; });
    p0 = records[0];
    p1 = records[1];
    return true;
}

std::string HInputModule::ToString() const {
    std::string out;
    char line[256];
    for (auto& [id, p] : _pointerData.Records()) {
        std::snprintf(line, sizeof line,
                      "<pointer %d> pos (%.1f, %.1f) delta (%.1f, %.1f) press %s drag %s over %s dragging %d "
                      "clickTime %.3f%s\n",
                      id, p.position.x, p.position.y, p.delta.x, p.delta.y, NameOf(p.pointerPress.Get()),
                      NameOf(p.pointerDrag.Get()), NameOf(p.pointerCurrentRaycast.gameObject.Get()),
                      p.dragging ? 1 : 0, p.clickTime, &p == GetValidP() ? " first" : "");
        out += line;
    }
    return out;
}

// ---- react targets ---------------------------------------------------------------------------------------

GameObject* HInputModule::searchReactTarget(GameObject* obj) {
    for (GameObject* g = obj; g; g = g->Parent())
        if (IsReactTarget(g)) return g;
    return nullptr;
}

// Used for presses only: while s_isDT is set, a new touch gets no target and its calls go nowhere,
// but touches that already have a target go on.
GameObject* HInputModule::searchReactTargetThinkDisTch(GameObject* obj) {
    return s_isDT ? nullptr : searchReactTarget(obj);
}

// ---- records ---------------------------------------------------------------------------------------------

engine::RaycastResult HInputModule::FirstHit(glm::vec2 screenPos) {
    engine::UiRaycast::RaycastAll(screenPos, _hits);
    return _hits.empty() ? engine::RaycastResult{} : _hits.front();
}

// A finger without a record counts as pressed even if its Began phase was not seen, so every
// record starts with a press. The delta is taken before the position is replaced: from (100, 50)
// to (104, 50) it is (4, 0). UpdateVelocity follows once both are set.
PointerEventData& HInputModule::GetTouchPointerEventData(const engine::Touch& t, bool& pressed,
                                                         bool& released) {
    bool created = false;
    PointerEventData& p = _pointerData.GetOrCreate(t.fingerId, created);
    pressed = created || t.phase == engine::TouchPhase::Began;
    released = t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled;
    if (created) p.position = t.position;
    p.delta = pressed ? glm::vec2(0.0f) : t.position - p.position;
    p.position = t.position;
    p.UpdateVelocity(engine::Time::UnscaledDeltaTime());
    p.button = engine::InputButton::Left;
    // A cancelled touch is over nothing, so its release is never "inside".
    if (t.phase == engine::TouchPhase::Canceled)
        p.pointerCurrentRaycast.Clear();
    else
        p.pointerCurrentRaycast = FirstHit(p.position);
    return p;
}

// The id is offset by MOUSE_POINTER_ID to keep the mouse record apart from finger ids. A new
// record counts as pressed here too, even when the button went down in an earlier frame.
PointerEventData& HInputModule::GetMousePointerEventData(int idx, bool& pressed, bool& released) {
    bool created = false;
    PointerEventData& p = _pointerData.GetOrCreate(idx + MOUSE_POINTER_ID, created);
    const glm::vec2 pos = engine::Input::MousePosition();
    if (created) p.position = pos; // so that its first delta is zero
    p.delta = pos - p.position;
    p.position = pos;
    p.UpdateVelocity(engine::Time::UnscaledDeltaTime());
    p.scrollDelta = engine::Input::MouseScrollDelta();
    p.button = engine::InputButton::Left;
    p.pointerCurrentRaycast = FirstHit(pos);
    pressed = created || engine::Input::GetMouseButtonDown(0);
    released = engine::Input::GetMouseButtonUp(0);
    return p;
}

// The first touch is cleared before the record goes, as the comparison needs the record. The
// reference p must not be used after this call.
void HInputModule::removeP(PointerEventData& p) {
    if (&p == GetValidP()) s_validP = {};
    _pointerData.Remove(p.pointerId);
}

// ---- the frame's pass ------------------------------------------------------------------------------------

void HInputModule::Process() {
    s_wholeTchCnt = s_beganCnt = s_endCnt = 0;
    const int touchCount = engine::Input::TouchCount();
    if (touchCount > 0) {
        for (int i = 0; i < touchCount; ++i) {
            bool pressed = false, released = false;
            PointerEventData& p = GetTouchPointerEventData(engine::Input::GetTouch(i), pressed, released);
            ProcessTouchPress(p, pressed, released);
            // Removal waits until ProcessTouchPress has delivered the release, since the handlers
            // are given this very record.
            if (released) removeP(p);
        }
    } else {
        _isMouseTch = false;
        // The button is no longer held in the frame it goes up, so the second test is needed for
        // the release to be delivered.
        if (engine::Input::GetMouseButton(0) || engine::Input::GetMouseButtonUp(0)) {
            bool pressed = false, released = false;
            PointerEventData& p = GetMousePointerEventData(0, pressed, released);
            ProcessTouchPress(p, pressed, released);
            if (released) removeP(p);
            _isMouseTch = true;
        }
    }
    // Records that remain without any touch or mouse input belong to pointers that vanished
    // without a release; they are cancelled here, or they would block the next first touch.
    if (touchCount == 0 && !_isMouseTch && _pointerData.Count() > 0) ResetDatabaseForError();
    // The flag lasts for one pass, so whoever wants touches disabled has to set it again before
    // each one.
    s_isDT = false;
}

// Handles exactly one of four cases per pointer and frame: pressed, released, moved or held still.
// Only a press can be joined by a release in the same call.
void HInputModule::ProcessTouchPress(PointerEventData& p, bool pressed, bool released) {
    TchContext ctx{p};
    // A handle, as handlers called on the way may destroy the object at once.
    const engine::Ref<GameObject> hit = p.pointerCurrentRaycast.gameObject;
    ++s_wholeTchCnt;

    if (pressed) {
        ++s_beganCnt;
        p.delta = glm::vec2(0.0f);
        p.velocity = glm::vec2(0.0f);
        p.dragging = false;
        p.useDragThreshold = true;
        p.pressPosition = p.position;
        p.pointerPressRaycast = p.pointerCurrentRaycast;
        // A press anywhere but on the selected object itself drops the selection. The comparison
        // uses the object hit, not the react target above it.
        if (engine::EventSystem* es = eventSystem(); es && es->CurrentSelectedGameObject() != hit.Get())
            es->ClearSelection();
        GameObject* target = searchReactTargetThinkDisTch(hit.Get());
        p.rawPointerPress = hit.Get();
        p.pointerPress = target;
        // The drag target is fixed here as well, so drag and stay calls keep going to the pressed
        // object after the pointer has left it.
        p.pointerDrag = target;
        p.pointerEnter = hit.Get();
        p.clickTime = static_cast<float>(engine::Time::RealtimeSinceStartup());
        ExecuteEvents::Execute<engine::IPointerDownHandler>(p.pointerPress, p,
                                                            &engine::IPointerDownHandler::OnPointerDown);
        // Count includes this pointer, so it becomes the first touch only when no other is down.
        // If A is down and B follows, B stays an ordinary touch even after A lifts, and the next
        // first touch must wait until all are gone. During OnPointerDown above, GetValidP does not
        // yet return this pointer.
        if (_pointerData.Count() == 1) {
            s_validP = {this, p.pointerId};
            Deliver<IFirstTchHandler>(p.pointerPress, [&](auto& h) { h.OnFirstTchDown(p); });
        }
        // A tap that begins and ends within one frame still gets its full pair of down and up
        // calls.
        if (released) ReleasePointer(ctx);
        return;
    }
    if (released) {
        ReleasePointer(ctx);
        return;
    }

    const bool first = IsValid(p);
    if (p.delta != glm::vec2(0.0f)) {
        GameObject* hover = p.pointerEnter.Get();
        // Compares react targets, not the raw hits: moving from a button's label to its icon
        // changes the hit but sends neither call. Enter and exit concern the pressed object alone.
        if (first && hit.Get() != hover) {
            GameObject* press = p.pointerPress.Get();
            GameObject* before = searchReactTarget(hover);
            GameObject* now = searchReactTarget(hit.Get());
            if (before != press && now == press)
                Deliver<IFirstTchEnterExitHandler>(press, [&](auto& h) { h.OnFirstTchEnter(p); });
            else if (before == press && now != press)
                Deliver<IFirstTchEnterExitHandler>(press, [&](auto& h) { h.OnFirstTchExit(p); });
            p.pointerEnter = hit.Get();
        }
        // Any movement at all starts the drag, with no threshold tested here. The begin calls are
        // followed by the ordinary drag calls in the same frame, marked by iDragBegin.
        if (!p.dragging) {
            p.dragging = true;
            ctx.iDragBegin = true;
            ExecuteEvents::Execute<engine::IBeginDragHandler>(p.pointerDrag, p,
                                                              &engine::IBeginDragHandler::OnBeginDrag);
            if (first)
                Deliver<IFirstTchDragHandler>(p.pointerDrag, [&](auto& h) { h.OnFirstTchBeginDrag(p); });
        }
        ExecuteEvents::Execute<engine::IDragHandler>(p.pointerDrag, p, &engine::IDragHandler::OnDrag);
        Deliver<ITchDragHandler>(p.pointerDrag, [&](auto& h) { h.OnTchDrag(p, ctx.iDragBegin); });
        if (first)
            Deliver<IFirstTchDragHandler>(p.pointerDrag,
                                          [&](auto& h) { h.OnFirstTchDrag(p, ctx.iDragBegin); });
        return;
    }
    // Held still, dragging or not.
    Deliver<ITchStayHandler>(p.pointerDrag, [&](auto& h) { h.OnTchStay(p); });
    if (first) Deliver<IFirstTchStayHandler>(p.pointerDrag, [&](auto& h) { h.OnFirstTchStay(p); });
}

// The order is fixed: end of drag, first touch up, up inside, then pointer up. The targets are
// cleared last, because each of these calls still reads them from the record.
void HInputModule::ReleasePointer(TchContext& ctx) {
    PointerEventData& p = ctx.p;
    ++s_endCnt;
    const bool first = IsValid(p);
    if (p.dragging) {
        ExecuteEvents::Execute<engine::IEndDragHandler>(p.pointerDrag, p,
                                                        &engine::IEndDragHandler::OnEndDrag);
        if (first) Deliver<IFirstTchDragHandler>(p.pointerDrag, [&](auto& h) { h.OnFirstTchEndDrag(p); });
    }
    if (first) {
        Deliver<IFirstTchHandler>(p.pointerPress, [&](auto& h) { h.OnFirstTchUp(p); });
        // Tested after the up call, against the hit as it stands then; the touch-disabled flag is ignored.
        GameObject* press = p.pointerPress.Get();
        if (press && searchReactTarget(p.pointerCurrentRaycast.gameObject.Get()) == press)
            Deliver<IFirstTchUpInsideHandler>(press, [&](auto& h) { h.OnFirstTchUpInside(p); });
    }
    ExecuteEvents::Execute<engine::IPointerUpHandler>(p.pointerPress, p,
                                                      &engine::IPointerUpHandler::OnPointerUp);
    p.rawPointerPress = nullptr;
    p.pointerPress = nullptr;
    p.pointerDrag = nullptr;
    p.pointerEnter = nullptr;
}

// Sends cancel calls in place of the usual up and end-drag calls, so that a lost touch does not
// act as a click. The first touch is told before the reset goes to every record's target, and the
// records are cleared only afterwards, since the handlers receive references to them.
void HInputModule::ResetDatabaseForError() {
    if (PointerEventData* v = GetValidP()) {
        Deliver<IFirstTchCancelHandler>(v->pointerPress, [&](auto& h) { h.OnFirstTchCancel(*v); });
        if (v->dragging)
            Deliver<IFirstTchDragHandler>(v->pointerDrag, [&](auto& h) { h.OnFirstTchCancelDrag(*v); });
        s_validP = {};
    }
    for (auto& [id, rec] : _pointerData.Records()) {
        PointerEventData* p = _pointerData.Find(id);
        Deliver<ITchResetForError>(p->pointerPress, [&](auto& h) { h.OnTchReset(*p); });
    }
    _pointerData.Clear();
}
