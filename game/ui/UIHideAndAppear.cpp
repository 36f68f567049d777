/*
 * Fades a canvas group between two opacities and ties touch blocking and the active state to the
 * result. Creation and the button actions both go through SetShow, which obtains the group,
 * cancels the previous fade, then either applies the end state at once or tweens to it first. Both
 * paths share one closing step, so they end alike.
 */
#include "game/ui/UIHideAndAppear.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "game/core/TwHelper.h"
#include "game/ui/LayoutHelpers.h"
#include "game/ui/UIButtons.h"

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<UIHideAndAppear>("UIHideAndAppear") &&
                          RegisterComponent<UIHideWhileMainScTch, UIHideAndAppear>("UIHideWhileMainScTch");
// Content writes these by name.
const bool s_enumNames =
    RegisterEnum<UIHideAndAppear::DefaultState>({{"NotSet", UIHideAndAppear::DefaultState::NotSet},
                                                 {"Show", UIHideAndAppear::DefaultState::Show},
                                                 {"Hide", UIHideAndAppear::DefaultState::Hide}});
} // namespace

namespace {
// Buttons can fade a part in or out: "Show" and "Hide" (animated) on a UIHideAndAppear or its object.
const bool s_actions = [] {
    for (bool show : {true, false})
        UIActions::Register(show ? "Show" : "Hide", [show](Component& c, const std::string&) {
            // The action may name the component itself or another one on its object; returning
            // false makes UIActions::Run report and skip it.
            auto* h = dynamic_cast<UIHideAndAppear*>(&c);
            if (!h) h = c.gameObject()->GetComponent<UIHideAndAppear>();
            if (h) h->SetShow(show, true);
            return h != nullptr;
        });
    return true;
}();
} // namespace

void UIHideAndAppear::Reflect(TypeBuilder<UIHideAndAppear>& b) {
    b.Field("Target", &UIHideAndAppear::Target);
    b.Field("HideAlpha", &UIHideAndAppear::HideAlpha);
    b.Field("DurHide", &UIHideAndAppear::DurHide);
    b.Field("DurShow", &UIHideAndAppear::DurShow);
    b.Field("DelayHide", &UIHideAndAppear::DelayHide);
    b.Field("DelayShow", &UIHideAndAppear::DelayShow);
    b.Field("EaseHide", &UIHideAndAppear::EaseHide);
    b.Field("EaseShow", &UIHideAndAppear::EaseShow);
    b.Field("DefaultVal", &UIHideAndAppear::DefaultVal);
    b.Field("CanTchWhile", &UIHideAndAppear::CanTchWhile);
}

bool UIHideAndAppear::Init() {
    // Found on first use, so SetShow works even when OnCreate returned early without touching the
    // group.
    if (_cg) return true;
    GameObject* g = Target ? Target->gameObject() : gameObject();
    CanvasGroup* cg = g->GetComponent<CanvasGroup>();
    if (!cg) cg = g->AddComponent<CanvasGroup>();
    _cg = cg;
    return _cg != nullptr;
}

void UIHideAndAppear::OnCreate() {
    if (DefaultVal == DefaultState::NotSet) return;
    // A group whose visibility another component owns keeps what that one sets.
    if (HasCanvGrpVisibleSetter(Target ? Target->gameObject() : gameObject())) return;
    SetShow(DefaultVal == DefaultState::Show, false);
}

void UIHideAndAppear::OnDestroy() {
    TwHelper::AllKillByID(InstanceId());
}

void UIHideAndAppear::SetShow(bool isShow, bool isAnim) {
    if (!Init()) return;
    // A fade still running under this id would keep writing alpha and could later apply the
    // opposite end state.
    TwHelper::AllKillByID(InstanceId());
    _shown = isShow;
    const float to = isShow ? 1.0f : HideAlpha;
    GameObject* g = _cg->gameObject();
    // A full hide leaves the object inactive, so it has to be on again before a new fade.
    g->SetActive(true);
    auto finish = [this, to, isShow] {
        CanvasGroup* cg = _cg.Get();
        if (!cg) return;
        cg->alpha = to;
        cg->blocksRaycasts = isShow;
        // Only an exact zero switches the object off; at the default 0.1 it stays active and
        // faintly visible, but no longer blocks raycasts.
        if (!isShow && HideAlpha == 0.0f) cg->gameObject()->SetActive(false);
    };
    if (!isAnim) {
        finish();
        return;
    }
    _cg->blocksRaycasts = CanTchWhile;
    Ref<CanvasGroup> cg = _cg;
    Ref<UIHideAndAppear> self = this;
    // Starts from the present alpha, so a hide interrupted at 0.4 is reversed from 0.4 rather than
    // from HideAlpha.
    Tweens::To([cg] { return cg ? cg->alpha : 0.0f; },
               [cg](float v) {
                   if (cg) cg->alpha = v;
               },
               to, isShow ? DurShow : DurHide)
        .SetEase(isShow ? EaseShow : EaseHide)
        .SetDelay(isShow ? DelayShow : DelayHide)
        .SetUpdate(true)
        .SetId(InstanceId())
        .SetTarget(_cg.Get())
        .SetLink(Handle())
        .OnComplete([self, finish] {
            // finish uses this directly, so it may run only while the component still exists.
            if (self) finish();
        });
}
