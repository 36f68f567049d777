/*
 * Around each render of Cam, the before-cull hook decides whether the camera draws into rt_RT, and
 * the after-render hook puts that target through FXAA_RUVO. A request lasts for one cull, so it
 * must be repeated before the next. The target is made on first need and then kept for later
 * requests.
 */
#include "game/rendering/UICamBG_FXAA.h"

#include "engine/gfx/RenderTarget.h"
#include "game/rendering/ScSizeM.h"

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<UICamBG_FXAA>("UICamBG_FXAA");
const bool s_registeredR = RegisterComponent<UICamBG_RequestAA>("UICamBG_RequestAA");
} // namespace

void UICamBG_FXAA::OnEnable() {
    ScSizeM::AddEventSizeChanged1(ScSizeM::Evt::Make(this, &UICamBG_FXAA::OnScreenSizeChanged));
}

void UICamBG_FXAA::OnDisable() {
    ScSizeM::RemEventSizeChanged1(ScSizeM::Evt::Make(this, &UICamBG_FXAA::OnScreenSizeChanged));
    if (Camera* c = Cam.Get())
        if (c->targetTexture == rt_RT) c->targetTexture.reset();
}

void UICamBG_FXAA::OnDestroy() {
    rt_RT.reset();
}

// Only a target already in use is rebuilt, so a camera that never needed one costs no memory.
void UICamBG_FXAA::OnScreenSizeChanged() {
    if (rt_RT) {
        rt_RT.reset();
        EnsureRT();
    }
}

void UICamBG_FXAA::EnsureRT() {
    if (rt_RT || !ScSizeM::OK()) return;
    RenderTargetDesc d;
    d.width = ScSizeM::ScrnW_I();
    d.height = ScSizeM::ScrnH_I();
    d.depthBits = 24;
    d.filter = FilterMode::Bilinear;
    d.wrap = WrapMode::Clamp;
    d.name = "RT_UICamA";
    rt_RT = RenderTarget::Create(d);
}

void UICamBG_FXAA::OnBeforeCull(Component& camera) {
    Camera* c = Cam.Get();
    if (c != &camera) return;
    _useAA = s_canAA && s_reqAA && FXAA_RUVO::ST();
    s_reqAA = false;
    if (_useAA) EnsureRT();
    // With no target, because the screen size is unknown or creation failed, the camera draws
    // plainly.
    if (!rt_RT) _useAA = false;
    c->targetTexture = _useAA ? rt_RT : nullptr;
}

void UICamBG_FXAA::OnAfterRender(Component& camera) {
    Camera* c = Cam.Get();
    if (c != &camera || !_useAA) return;
    // The camera lets go of the target before the effect reads it.
    c->targetTexture.reset();
    if (FXAA_RUVO* f = FXAA_RUVO::ST()) f->MakeEffect(rt_RT, nullptr, FxaaQuality);
}
