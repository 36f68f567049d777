#pragma once
// The game's input module: the event system calls Process once per frame (input phase) to turn the frame's
// touches, or the left mouse button when there are none, into pointer events. Only the first touch (a press
// made while no other pointer is tracked) gets the first-touch events of TchHandlers.h, so a second finger
// never presses a button or steers. It also raises the engine's pointer down, begin drag, drag, end drag and
// pointer up events, keeps per-frame counters, and carries the touch-disabled flag.
// Layering: game/ui builds on the engine, game/core, game/rendering, game/persistence and game/services.
// It never includes gameplay (steering leaves the toolkit as the touch area's events), scripting or screens.

#include "engine/ui/EventSystem.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiRaycast.h"

#include <string>
#include <vector>

namespace engine {
struct Touch;
}

class HInputModule : public engine::BaseInputModule {
public:
    // Pointer id of the left mouse button's record.
    static constexpr int MOUSE_POINTER_ID = 100;

    // The first instance created; later ones do not replace it while it lives.
    static HInputModule* ST() { return s_st.Get(); }

    // The current first touch, or null. Valid until its pointer is removed (at its release or a reset).
    static engine::PointerEventData* GetValidP();

    // This frame's counts: pointers handled (held, pressed or released), presses, releases.
    static int WholeTchCnt() { return s_wholeTchCnt; }
    static int BeganCnt() { return s_beganCnt; }
    static int EndCnt() { return s_endCnt; }

    // Touch disabled: while set, new presses find no target. Lasts until the end of the next processing
    // pass, so callers that want a span disabled set it every frame.
    static bool IsDT() { return s_isDT; }
    static void SetDT() { s_isDT = true; }
    static void ResetFlagDT() { s_isDT = false; }
    // The frame's end-of-input-pass clear, for frames that run without a module.
    static void ClearDT() { ResetFlagDT(); }

    // Pointer records currently tracked: touches down plus the mouse while held.
    int TchPCnt() const { return _pointerData.Count(); }
    // The two oldest pointers: false (both null) with fewer than two; with exactly two, in table order;
    // with more, the two earliest presses in press order.
    bool GetOldTwoTch(engine::PointerEventData*& p0, engine::PointerEventData*& p1);

    // One line per tracked record, for debugging.
    std::string ToString() const;

    void Process() override;
    void UpdateModule() override {}
    bool IsModuleSupported() const override { return true; }
    // Clears the event system's selection.
    void DeactivateModule() override;

    void OnCreate() override;
    void OnDestroy() override;

    // Back to the process-start values (tests).
    static void ResetStatics();

private:
    // One pointer's step: iDragBegin is true only in the frame its drag began.
    struct TchContext {
        engine::PointerEventData& p;
        bool iDragBegin = false;
    };

    engine::PointerEventData& GetTouchPointerEventData(const engine::Touch& t, bool& pressed, bool& released);
    engine::PointerEventData& GetMousePointerEventData(int idx, bool& pressed, bool& released);
    engine::RaycastResult FirstHit(glm::vec2 screenPos);
    void ProcessTouchPress(engine::PointerEventData& p, bool pressed, bool released);
    void ReleasePointer(TchContext& ctx);
    void removeP(engine::PointerEventData& p);
    void ResetDatabaseForError();
    bool IsValid(const engine::PointerEventData& p) const { return &p == GetValidP(); }

    static engine::GameObject* searchReactTarget(engine::GameObject* obj);
    static engine::GameObject* searchReactTargetThinkDisTch(engine::GameObject* obj);

    bool _isMouseTch = false;
    engine::PointerEventTable _pointerData;
    std::vector<engine::RaycastResult> _hits; // reused by every ray cast

    static engine::Ref<HInputModule> s_st;
    // The first touch, by its module and pointer id: looked up on each use, so it never outlives its record.
    struct ValidPointer {
        engine::Ref<HInputModule> module;
        int pointerId = 0;
    };
    static ValidPointer s_validP;
    static inline int s_wholeTchCnt = 0;
    static inline int s_beganCnt = 0;
    static inline int s_endCnt = 0;
    static inline bool s_isDT = false;
};
