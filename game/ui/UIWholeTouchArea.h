#pragma once
// The full-screen touch area behind the in-play UI: a first touch on it takes the focus, and while focused
// the drags of a single finger steer the thumb; lifting that finger ends the thumb's touch. The thumb
// listens to the area's drag and end events, so the toolkit never includes gameplay.

#include "engine/ui/PointerEvents.h"
#include "game/core/HCallback.h"
#include "game/core/StonBase.h"
#include "game/ui/TchHandlers.h"

class UIHideWhileMainScTch;

class UIWholeTouchArea : public StonComponent<UIWholeTouchArea>,
                         public IFirstTchHandler,
                         public ITchDragHandler,
                         public ITchResetForError,
                         public engine::IPointerUpHandler {
public:
    engine::Ref<UIHideWhileMainScTch> HideWhenTch; // in-play UI that fades out while the area is focused

    bool IsFocused() const { return _isFocused; }
    void SetIsFocused(bool v);
    // Game seconds since the focus last changed.
    float TimeSinceFocusChanged() const;
    // Takes a dragging finger handed over by another control.
    void ReceivePassTch(engine::PointerEventData& p);

    using TchEvt = HCallback<const engine::PointerEventData&>;
    // A steering drag step (a single finger, after its drag's first frame, while focused).
    static void AddEvtTchDrag(const TchEvt::Entry& h) { s_evtTchDrag.AddUnique(h); }
    static void RemEvtTchDrag(const TchEvt::Entry& h) { s_evtTchDrag.Remove(h); }
    // The steering finger lifted or its touch was reset.
    static void AddEvtTchEnd(const TchEvt::Entry& h) { s_evtTchEnd.AddUnique(h); }
    static void RemEvtTchEnd(const TchEvt::Entry& h) { s_evtTchEnd.Remove(h); }

    void OnFirstTchDown(engine::PointerEventData& p) override;
    void OnFirstTchUp(engine::PointerEventData&) override {}
    void OnFirstTchCancel(engine::PointerEventData&) override {}
    void OnTchDrag(engine::PointerEventData& p, bool isBegin) override;
    void OnTchReset(engine::PointerEventData& p) override;
    void OnPointerUp(engine::PointerEventData& p) override;

    static void Reflect(engine::TypeBuilder<UIWholeTouchArea>& b);

protected:
    void initedSton() override {}
    void readySton() override {}
    void releaseSton() override {}

private:
    bool _isFocused = false;
    double focusedChangeTime_ = 0.0;
    static inline TchEvt s_evtTchDrag = TchEvt::WithEmptyEntry();
    static inline TchEvt s_evtTchEnd = TchEvt::WithEmptyEntry();
};
