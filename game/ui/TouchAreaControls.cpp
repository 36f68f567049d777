/*
 * Hands a held finger from the control it was pressed on to another control once its drag has gone
 * far enough. Drag distances are scaled by ScSizeM::RevScrnShort() before they meet a threshold.
 * The pass part finds its catcher and its sibling handlers in OnCreate, mirrors its first-touch
 * events to the catcher, and finally captures the pointer for the catcher and cancels the
 * siblings.
 */
#include "game/ui/TouchAreaControls.h"

#include "engine/core/GameObject.h"
#include "game/rendering/ScSizeM.h"
#include "game/ui/HInputModule.h"
#include "game/ui/UIWholeTouchArea.h"

#include <cmath>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<UITapGuard>("UITapGuard") &&
                          RegisterComponent<UIPassTchDragEvent>("UIPassTchDragEvent") &&
                          RegisterComponent<UITchCatcher>("UITchCatcher") &&
                          RegisterComponent<UITchCatcherForRoot, UITchCatcher>("UITchCatcherForRoot");
// Content writes these by name.
const bool s_enumNames =
    RegisterEnum<AxisType>({{"X_Holizontal", AxisType::X_Holizontal}, {"Y_Vertical", AxisType::Y_Vertical}});
} // namespace

void UITapGuard::OnFirstTchDrag(PointerEventData& p, bool) {
    glm::vec2 d = (p.pressPosition - p.position) * ScSizeM::RevScrnShort();
    // Squared lengths are compared, which saves a square root: the limit is 0.02 squared, so on a
    // 1000-pixel short side 19 pixels stay a tap and 21 steer.
    if (glm::dot(d, d) <= SQR_DIST_PASS) return;
    if (UIWholeTouchArea* area = UIWholeTouchArea::ST()) area->ReceivePassTch(p);
}

void UIPassTchDragEvent::Reflect(TypeBuilder<UIPassTchDragEvent>& b) {
    b.Field("ThretholdDragPass", &UIPassTchDragEvent::ThretholdDragPass);
    b.Field("Axis", &UIPassTchDragEvent::Axis);
    b.Field("_target", &UIPassTchDragEvent::_targetRef);
}

void UIPassTchDragEvent::OnCreate() {
    // Index into the glm vectors in OnFirstTchDrag: 0 reads x, 1 reads y.
    _x = Axis == AxisType::X_Holizontal ? 0 : 1;
    // The catcher set in the scene, else the first one among the ancestors.
    if (Component* c = _targetRef.Get()) _target = dynamic_cast<ITchDragEventPassCatcher*>(c);
    // Starts at the parent, so a catcher on this very object is not found. It also runs when the
    // scene reference holds a component that is no catcher.
    for (GameObject* g = gameObject()->Parent(); !_target && g; g = g->Parent())
        for (auto& c : g->Components())
            if (auto* t = dynamic_cast<ITchDragEventPassCatcher*>(c.get())) {
                _target = t;
                break;
            }
    for (auto& c : gameObject()->Components()) {
        // This part is a cancel and drag handler too; listed here, it would forward its own cancel
        // to the catcher that had just taken the finger.
        if (c.get() == this) continue;
        if (dynamic_cast<IFirstTchCancelHandler*>(c.get())) _cancelAry.emplace_back(c.get());
        if (dynamic_cast<IFirstTchDragHandler*>(c.get())) _cancelDragAry.emplace_back(c.get());
    }
}

namespace {
// The catcher, only while its component still exists.
template <class F>
void Forward(const RefAs<ITchDragEventPassCatcher>& target, F&& f) {
    if (ITchDragEventPassCatcher* t = target.Get()) f(*t);
}
} // namespace

void UIPassTchDragEvent::OnFirstTchDown(PointerEventData& p) {
    _isTching = true;
    Forward(_target, [&](ITchDragEventPassCatcher& t) { t.OnFirstTchDown(p); });
}
void UIPassTchDragEvent::OnFirstTchUp(PointerEventData& p) {
    _isTching = false;
    Forward(_target, [&](ITchDragEventPassCatcher& t) { t.OnFirstTchUp(p); });
}
void UIPassTchDragEvent::OnFirstTchCancel(PointerEventData& p) {
    _isTching = false;
    Forward(_target, [&](ITchDragEventPassCatcher& t) { t.OnFirstTchCancel(p); });
}
void UIPassTchDragEvent::OnFirstTchBeginDrag(PointerEventData& p) {
    Forward(_target, [&](ITchDragEventPassCatcher& t) { t.OnFirstTchBeginDrag(p); });
}
void UIPassTchDragEvent::OnFirstTchEndDrag(PointerEventData& p) {
    Forward(_target, [&](ITchDragEventPassCatcher& t) { t.OnFirstTchEndDrag(p); });
}
void UIPassTchDragEvent::OnFirstTchCancelDrag(PointerEventData& p) {
    Forward(_target, [&](ITchDragEventPassCatcher& t) { t.OnFirstTchCancelDrag(p); });
}

void UIPassTchDragEvent::OnFirstTchDrag(PointerEventData& p, bool isBegin) {
    // Forwarded before the test, so the catcher has this move before it takes over.
    Forward(_target, [&](ITchDragEventPassCatcher& t) { t.OnFirstTchDrag(p, isBegin); });
    float along = std::abs(p.pressPosition[_x] - p.position[_x]) * ScSizeM::RevScrnShort();
    if (along > ThretholdDragPass) CompletePass(p);
}

void UIPassTchDragEvent::OnDisable() {
    if (!_isTching) return;
    _isTching = false;
    PointerEventData* p = HInputModule::GetValidP();
    // The pointer may by now belong to another press target, so the flag alone is not enough.
    if (p && p->pointerPress.Get() == gameObject()) CompletePass(*p);
}

void UIPassTchDragEvent::CompletePass(PointerEventData& p) {
    // A refusal changes nothing, so the next drag event past the threshold asks again.
    if (!_target || !_target->CanReceivePassTch()) return;
    p.Capture(_target->GameObj());
    // The button's own press look is cancelled; its up-inside cannot fire, since the press target changed.
    for (auto& c : _cancelAry)
        if (auto* h = dynamic_cast<IFirstTchCancelHandler*>(c.Get())) h->OnFirstTchCancel(p);
    for (auto& c : _cancelDragAry)
        if (auto* h = dynamic_cast<IFirstTchDragHandler*>(c.Get())) h->OnFirstTchCancelDrag(p);
}
