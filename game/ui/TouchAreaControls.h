#pragma once
// Small touch controls of the play area: a tap guard that hands a dragging finger to the whole-screen area, a
// button part that hands a dragging finger to its scroll view, and two touch blockers.

#include "engine/core/Reflect.h"
#include "engine/ui/PointerEvents.h"
#include "game/ui/TchHandlers.h"

#include <cstdint>
#include <vector>

enum class AxisType : int32_t { X_Holizontal = 0, Y_Vertical = 1 };

// A tappable spot in the play area: a tap does nothing, a drag past 2 % of the short screen side steers.
class UITapGuard : public engine::Component, public IFirstTchHandler, public IFirstTchDragHandler {
public:
    static constexpr float SQR_DIST_PASS = 0.0004f;

    void OnFirstTchDown(engine::PointerEventData&) override {}
    void OnFirstTchUp(engine::PointerEventData&) override {}
    void OnFirstTchCancel(engine::PointerEventData&) override {}
    void OnFirstTchBeginDrag(engine::PointerEventData&) override {}
    void OnFirstTchDrag(engine::PointerEventData& p, bool isBegin) override;
    void OnFirstTchEndDrag(engine::PointerEventData&) override {}
    void OnFirstTchCancelDrag(engine::PointerEventData&) override {}
};

// A button inside a scroll view: a drag along the view's axis past a threshold gives the finger to the view.
class UIPassTchDragEvent : public engine::Component, public IFirstTchHandler, public IFirstTchDragHandler {
public:
    float ThretholdDragPass = 0.15f; // fraction of the short screen side
    AxisType Axis = AxisType::X_Holizontal;
    engine::Ref<engine::Component> _targetRef; // the catcher, when set in the scene

    void OnCreate() override;
    // A button hidden under a finger hands that finger on to its catcher.
    void OnDisable() override;
    void OnFirstTchDown(engine::PointerEventData& p) override;
    void OnFirstTchUp(engine::PointerEventData& p) override;
    void OnFirstTchCancel(engine::PointerEventData& p) override;
    void OnFirstTchBeginDrag(engine::PointerEventData& p) override;
    void OnFirstTchDrag(engine::PointerEventData& p, bool isBegin) override;
    void OnFirstTchEndDrag(engine::PointerEventData& p) override;
    void OnFirstTchCancelDrag(engine::PointerEventData& p) override;
    bool IsTouching() const { return _isTching; }

    static void Reflect(engine::TypeBuilder<UIPassTchDragEvent>& b);

private:
    void CompletePass(engine::PointerEventData& p);

    engine::RefAs<ITchDragEventPassCatcher> _target; // the catcher the drag goes to
    std::vector<engine::Ref<engine::Component>> _cancelAry;
    std::vector<engine::Ref<engine::Component>> _cancelDragAry;
    int _x = 0;
    bool _isTching = false;
};

// Touch blockers: first-touch handlers that do nothing, so a touch on them (or their children) stops there.
class UITchCatcher : public engine::Component, public IFirstTchHandler {
public:
    void OnFirstTchDown(engine::PointerEventData&) override {}
    void OnFirstTchUp(engine::PointerEventData&) override {}
    void OnFirstTchCancel(engine::PointerEventData&) override {}
};
class UITchCatcherForRoot : public UITchCatcher {};
