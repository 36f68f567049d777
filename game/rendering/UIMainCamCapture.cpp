/*
 * Capture sizes one shared target, publishes it to shaders and has WorldDrawM draw into it.
 */
#include "game/rendering/UIMainCamCapture.h"

#include "engine/core/GameObject.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/gfx/Shader.h"
#include "game/rendering/ScSizeM.h"
#include "game/rendering/WorldDrawM.h"

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<UIMainCamCapture>("UIMainCamCapture");
}

void UIMainCamCapture::OnEnable() {
    // WorldDrawM listens in phase 1, so it has already checked its own target when this phase 2
    // call asks it to draw.
    ScSizeM::AddEventSizeChanged2(ScSizeM::Evt::Make(this, &UIMainCamCapture::Capture));
    Capture();
}

void UIMainCamCapture::OnDisable() {
    ScSizeM::RemEventSizeChanged2(ScSizeM::Evt::Make(this, &UIMainCamCapture::Capture));
    // The global binding is cleared along with the static reference, so that neither keeps the
    // target alive.
    if (s_capRT) Shader::SetGlobalTexture("_CapCamTex", nullptr);
    s_capRT.reset();
}

void UIMainCamCapture::Capture() {
    WorldDrawM* w = WorldDrawM::ST();
    if (!w) return;
    glm::ivec2 size = w->CalcDestStockSize();
    if (size.x <= 0 || size.y <= 0) return;
    // A target of the right size is reused and stays bound; only its picture is drawn anew.
    if (s_capRT && (s_capRT->Width() != size.x || s_capRT->Height() != size.y)) s_capRT.reset();
    if (!s_capRT) {
        RenderTargetDesc d;
        d.width = size.x;
        d.height = size.y;
        d.depthBits = 24;
        d.wrap = WrapMode::Clamp;
        d.name = gameObject()->name;
        s_capRT = RenderTarget::Create(d);
        Shader::SetGlobalTexture("_CapCamTex", s_capRT);
    }
    w->ForceRenderToRT(s_capRT);
}
