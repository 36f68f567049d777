/*
 * Keeps two cameras' vertical view angle matched to the screen. Both components subscribe to size
 * changes while enabled and recompute at once if the size is already known. The play camera also
 * scales its base angle by _coef_FF, which a tween moves while calling ResetFov at each step.
 */
#include "game/gameplay/CamFovM.h"

#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/tween/Tween.h"
#include "game/core/TwHelper.h"
#include "game/rendering/ScSizeM.h"

#include <cmath>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<CamFovM>("CamFovM") && RegisterComponent<UICamFovM>("UICamFovM");
constexpr float DEG = 3.14159265f / 180.0f;
} // namespace

float FovForScreen(float a, bool landscape, float aspectWH, float aspectHW, float landscapeWiden) {
    // With aspectHW 0.5625 and landscapeWiden 0.2 the factor is 0.9125, so 35 degrees become about
    // 31.9.
    if (landscape) return a * ((aspectHW - 1.0f) * landscapeWiden + 1.0f);
    // In portrait the angle is the horizontal one; the camera wants the vertical angle.
    float v = 2.0f * std::atan(std::tan(a * 0.5f * DEG) / aspectWH) / DEG;
    // With aspectWH 0.5625, 35 degrees across become about 58.5 upright, then 53.4 after this
    // factor; landscapeWiden plays no part here.
    return v * ((aspectWH - 1.0f) * 0.2f + 1.0f);
}

void CamFovM::readySton() {
    _cam = gameObject()->GetComponent<Camera>();
}

void CamFovM::OnEnable() {
    ScSizeM::AddEventSizeChanged1(HCallback<>::Make(this, &CamFovM::ResetFov));
    if (ScSizeM::OK()) ResetFov();
}

void CamFovM::OnDisable() {
    ScSizeM::RemEventSizeChanged1(HCallback<>::Make(this, &CamFovM::ResetFov));
    // The coefficient stays where the tween stopped, and the next enable applies it again.
    TwHelper::AllKillByID(InstanceId());
}

void CamFovM::ResetFov() {
    if (!_cam) _cam = gameObject()->GetComponent<Camera>();
    if (!_cam || !ScSizeM::OK()) return;
    _cam->fieldOfView = FovForScreen(FIELD_OF_VIEW * _coef_FF, ScSizeM::IsLandscape(), ScSizeM::AspectWH(),
                                     ScSizeM::AspectHW(), 0.2f);
}

void CamFovM::TweenCoef(float to, float dur) {
    // One tween at a time: each starts from the current coefficient, so restoring in mid-widening
    // turns back smoothly from there.
    TwHelper::AllKillByID(InstanceId());
    Tweens::To([this] { return _coef_FF; },
               [this](float v) {
                   _coef_FF = v;
                   ResetFov();
               },
               to, dur)
        .SetEase(Ease::OutCubic)
        .SetUpdate(true)
        .SetId(InstanceId())
        .SetLink(Handle());
}

void CamFovM::ExtendFOV() {
    TweenCoef(1.25f, 7.0f);
}
void CamFovM::RestoreFov() {
    TweenCoef(1.0f, 0.8f);
}

void UICamFovM::ResetFov() {
    auto* cam = gameObject()->GetComponent<Camera>();
    if (!cam || !ScSizeM::OK()) return;
    // The portrait branch uses the plain conversion, without the play camera's extra factor for
    // long screens.
    if (ScSizeM::IsLandscape())
        cam->fieldOfView = FIELD_OF_VIEW * ((ScSizeM::AspectHW() - 1.0f) * 0.6f + 1.0f);
    else
        cam->fieldOfView = 2.0f * std::atan(std::tan(FIELD_OF_VIEW * 0.5f * DEG) / ScSizeM::AspectWH()) / DEG;
}

void UICamFovM::OnEnable() {
    ScSizeM::AddEventSizeChanged1(HCallback<>::Make(this, &UICamFovM::ResetFov));
    if (ScSizeM::OK()) ResetFov();
}

void UICamFovM::OnDisable() {
    ScSizeM::RemEventSizeChanged1(HCallback<>::Make(this, &UICamFovM::ResetFov));
}
