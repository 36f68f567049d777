/*
 * Keeps one focus flag for a touch area and passes drag and end events on only while it is set. A
 * touch down sets it, a single-pointer release or a reset clears it, and each change records the
 * game time and fades the linked UI the opposite way.
 */
#include "game/ui/UIWholeTouchArea.h"

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "game/ui/HInputModule.h"
#include "game/ui/UIHideAndAppear.h"

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<UIWholeTouchArea>("UIWholeTouchArea");
}

void UIWholeTouchArea::Reflect(TypeBuilder<UIWholeTouchArea>& b) {
    b.Field("HideWhenTch", &UIWholeTouchArea::HideWhenTch);
}

void UIWholeTouchArea::SetIsFocused(bool v) {
    // Repeated downs stop here, so they restart neither the clock nor the fade.
    if (_isFocused == v) return;
    _isFocused = v;
    focusedChangeTime_ = Time::GameTime();
    if (UIHideWhileMainScTch* h = HideWhenTch.Get()) h->SetShow(!v, true);
}

float UIWholeTouchArea::TimeSinceFocusChanged() const {
    return static_cast<float>(Time::GameTime() - focusedChangeTime_);
}

void UIWholeTouchArea::ReceivePassTch(PointerEventData& p) {
    p.Capture(gameObject());
    SetIsFocused(true);
}

void UIWholeTouchArea::OnFirstTchDown(PointerEventData&) {
    SetIsFocused(true);
}

namespace {
bool OnePointer() {
    HInputModule* m = HInputModule::ST();
    return m && m->TchPCnt() == 1;
}
} // namespace

void UIWholeTouchArea::OnTchDrag(PointerEventData& p, bool isBegin) {
    // Two fingers belong to the camera's gesture; a finger left alone after it steers again.
    if (isBegin || !_isFocused || !OnePointer()) return;
    HCallbackExtensions::NullSafe(s_evtTchDrag, p);
}

void UIWholeTouchArea::OnPointerUp(PointerEventData& p) {
    // A release while the count is not one keeps the focus, so later drags can still be passed on.
    if (!_isFocused || !OnePointer()) return;
    HCallbackExtensions::NullSafe(s_evtTchEnd, p);
    SetIsFocused(false);
}

void UIWholeTouchArea::OnTchReset(PointerEventData& p) {
    // The pointer count is not asked here: a reset ends the focus however many fingers are down.
    if (!_isFocused) return;
    HCallbackExtensions::NullSafe(s_evtTchEnd, p);
    SetIsFocused(false);
}
