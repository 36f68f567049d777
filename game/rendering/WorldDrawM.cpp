/*
 * The camera hooks frame each drawing: OnBeforeCull picks the target and OnAfterRender carries the
 * picture on to its destination. _dest is that destination, null for the screen, and is set only
 * while ForceRenderToRT runs. rt_First is dropped as soon as its size is wrong and made again only
 * when a frame needs it.
 */
#include "game/rendering/WorldDrawM.h"

#include "engine/core/Layers.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/gfx/Shader.h"
#include "engine/time/Time.h"
#include "game/core/TimeM.h"
#include "game/persistence/PrefsM.h"
#include "game/rendering/FXAA_RUVO.h"
#include "game/rendering/ScSizeM.h"
#include "game/rendering/TiltShiftEffect.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<WorldDrawM>("WorldDrawM");
constexpr const char* GND_FOR_EDITOR = "GND_FOR_EDITOR";
} // namespace

void WorldDrawM::Reflect(TypeBuilder<WorldDrawM>& b) {
    b.Field("Cam", &WorldDrawM::Cam);
    b.Field("TiltShift", &WorldDrawM::TiltShift);
    b.Field("Fxaa", &WorldDrawM::Fxaa);
}

void WorldDrawM::readySton() {
    _cullMask = static_cast<int>(Layers::Mask({"CamBG", "Ground", "PlayerBall", "Items", "Effects"}));
    if (Camera* c = Cam.Get()) {
        c->cullingMask = _cullMask;
        // NaN marks a field of view that was not set; 30 degrees is then used.
        if (std::isnan(c->fieldOfView)) c->fieldOfView = 30.0f;
    }
    TimeM::AddEvtTimeScaleChanged(TimeM::Evt::Make(this, &WorldDrawM::OnTimeScaleChanged));
    ScSizeM::AddEventSizeChanged1(ScSizeM::Evt::Make(this, &WorldDrawM::OnScreenSizeChanged));
}

void WorldDrawM::releaseSton() {
    TimeM::RemEvtTimeScaleChanged(TimeM::Evt::Make(this, &WorldDrawM::OnTimeScaleChanged));
    ScSizeM::RemEventSizeChanged1(ScSizeM::Evt::Make(this, &WorldDrawM::OnScreenSizeChanged));
    if (Camera* c = Cam.Get()) c->targetTexture.reset();
    rt_First.reset();
    _dest.reset();
}

void WorldDrawM::OnEnable() {
    if (ScSizeM::OK())
        if (Camera* c = Cam.Get()) c->SetAspect(ScSizeM::AspectWH());
}

// At time scale 0 the camera is switched off and the world is no longer drawn each frame;
// ForceRenderToRT still works.
void WorldDrawM::OnTimeScaleChanged(float, float cur) {
    if (Camera* c = Cam.Get()) c->SetEnabled(cur != 0.0f);
}

void WorldDrawM::OnScreenSizeChanged() {
    CheckFirstRTSize();
}

bool WorldDrawM::FxaaOn() const {
    const FXAA_RUVO* f = Fxaa.Get();
    return f && f->Enabled();
}

bool WorldDrawM::TiltOn() const {
    const TiltShiftEffect* t = TiltShift.Get();
    return t && t->Enabled();
}

bool WorldDrawM::PowSaveOn() const {
    PrefsM* p = PrefsM::IsExistSton() ? PrefsM::ST() : nullptr;
    return p && p->Dat && p->Dat->dvc.PowSave;
}

void WorldDrawM::SetMulDrawSizeAndCheckFirstRTSize(float mulSize) {
    _mulDrawSize = std::clamp(mulSize, 0.05f, 1.0f);
    CheckFirstRTSize();
}

// 1334 x 750 at 0.5 gives 667 x 375. With tilt-shift that becomes 668 x 376, whose quarter is 167
// x 94, and sizeAdjust is about (1.0015, 1.0027).
glm::ivec2 WorldDrawM::FirstRTSize(int scrnW, int scrnH, float mulSize, bool tiltShift,
                                   glm::vec2* sizeAdjust) {
    int w = std::max(1, static_cast<int>(static_cast<float>(scrnW) * mulSize));
    int h = std::max(1, static_cast<int>(static_cast<float>(scrnH) * mulSize));
    glm::ivec2 size(w, h);
    // Halved and quartered blur levels stay whole.
    if (tiltShift) size = {(w + 3) / 4 * 4, (h + 3) / 4 * 4};
    if (sizeAdjust)
        *sizeAdjust = {static_cast<float>(size.x) / static_cast<float>(w),
                       static_cast<float>(size.y) / static_cast<float>(h)};
    return size;
}

// With an effect on, the chain writes its result at full screen size. Without one, a destination
// larger than the scaled picture would add no detail. This size has no floor of 1, so callers must
// check for zero.
glm::ivec2 WorldDrawM::CalcDestStockSize() const {
    if (FxaaOn() || TiltOn()) return {ScSizeM::ScrnW_I(), ScSizeM::ScrnH_I()};
    return {static_cast<int>(ScSizeM::ScrnW() * _mulDrawSize),
            static_cast<int>(ScSizeM::ScrnH() * _mulDrawSize)};
}

void WorldDrawM::CheckFirstRTSize() {
    if (!ScSizeM::OK()) return;
    // The aspect comes from the screen, not from the rounded target, so rounding does not change
    // the camera's view.
    if (Camera* c = Cam.Get()) c->SetAspect(ScSizeM::AspectWH());
    glm::ivec2 size =
        FirstRTSize(ScSizeM::ScrnW_I(), ScSizeM::ScrnH_I(), _mulDrawSize, TiltOn(), &_sizeAdjust);
    // A target of the wrong size is released; the next frame that needs one makes it anew.
    if (rt_First && (rt_First->Width() != size.x || rt_First->Height() != size.y)) {
        // The camera is detached first, or it would go on holding the old target.
        if (Camera* c = Cam.Get())
            if (c->targetTexture == rt_First) c->targetTexture.reset();
        rt_First.reset();
    }
}

void WorldDrawM::EnsureFirstRT() {
    // Drops a target of the wrong size first, so that one still present below is known to fit.
    CheckFirstRTSize();
    if (rt_First || !ScSizeM::OK()) return;
    glm::ivec2 size =
        FirstRTSize(ScSizeM::ScrnW_I(), ScSizeM::ScrnH_I(), _mulDrawSize, TiltOn(), &_sizeAdjust);
    RenderTargetDesc d;
    d.width = size.x;
    d.height = size.y;
    d.depthBits = 24;
    d.format = RenderFormat::RGBA8;
    d.filter = FilterMode::Point;
    d.wrap = WrapMode::Clamp;
    d.name = "WorldDrawFirst";
    rt_First = RenderTarget::Create(d);
}

void WorldDrawM::ForceRenderToRT(const std::shared_ptr<RenderTarget>& rt) {
    Camera* c = Cam.Get();
    // A call made while this camera is drawing is refused, since it would overwrite the state the
    // hooks share.
    if (!rt || !c || _drawing) return;
    rt->DiscardContents();
    _dest = rt;
    // Render runs both hooks before it returns. They read _dest and _isForce, so both must be set
    // before it and cleared after it.
    _isForce = true;
    int mask = c->cullingMask;
    c->cullingMask = _cullMask; // a disabled camera (time stopped) still draws this once
    c->Render();
    c->cullingMask = mask;
    _isForce = false;
    _dest.reset();
}

void WorldDrawM::OnBeforeCull(Component& camera) {
    Camera* c = Cam.Get();
    if (c != &camera) return;
    _drawing = true;
    _isPowSaveFrame = false;
    // Skipping needs a kept picture, so without rt_First odd frames are drawn as usual. A forced
    // drawing is never skipped, as its target would stay without a picture.
    if (!_isForce && rt_First && PowSaveOn() && (Time::FrameCount() & 1) != 0) {
        _isPowSaveFrame = true;
        c->cullingMask = 0;
        return;
    }
    if (!ScSizeM::OK()) {
        // Sizes unknown yet: draw plainly where asked.
        _isDirectDraw = true;
        c->targetTexture = _dest;
    } else {
        // The exact comparison works because the clamp turns every scale of 1 or more into exactly
        // 1.
        _isDirectDraw = !FxaaOn() && !TiltOn() && _mulDrawSize == 1.0f;
        if (!_isDirectDraw) EnsureFirstRT();
        // If the target could not be made, the world is drawn without effects rather than not at
        // all.
        if (!rt_First) _isDirectDraw = true;
        if (_isDirectDraw) {
            c->targetTexture = _dest;
        } else {
            rt_First->DiscardContents();
            c->targetTexture = rt_First;
        }
    }
    // The authoring look of the ground never reaches the game's picture; other cameras keep theirs.
    _gndForEditorWas = Shader::IsKeywordEnabled(GND_FOR_EDITOR);
    // The earlier state is kept above so that OnAfterRender can restore it for other cameras.
    Shader::DisableKeyword(GND_FOR_EDITOR);
    ++_drawCnt;
}

void WorldDrawM::OnAfterRender(Component& camera) {
    Camera* c = Cam.Get();
    if (c != &camera) return;
    _drawing = false;
    if (_isPowSaveFrame) {
        // Undoes the empty mask of the skipped frame. The keyword needs no restoring here, because
        // OnBeforeCull returned before touching it.
        c->cullingMask = _cullMask;
        ++_reshowCnt;
        if (rt_First) {
            rt_First->SetFilter(FilterMode::Point);
            Camera::BindScreen();
            Graphics::Blit(rt_First, nullptr);
        }
        return;
    }
    if (_gndForEditorWas) Shader::EnableKeyword(GND_FOR_EDITOR);
    // Released before the chain, which reads rt_First as a source. A direct drawing is already in
    // its destination and needs no chain.
    c->targetTexture.reset();
    if (!_isDirectDraw) RunChain();
}

void WorldDrawM::RunChain() {
    RenderTarget* dest = _dest.get();
    FXAA_RUVO* fxaa = FxaaOn() ? Fxaa.Get() : nullptr;
    TiltShiftEffect* tilt = TiltOn() ? TiltShift.Get() : nullptr;
    if (fxaa && tilt) {
        RenderTargetDesc d = rt_First->Desc();
        // The temporary copies rt_First's size and format but needs no depth, as it only receives
        // a full-screen pass.
        d.depthBits = 0;
        d.name = "WorldDrawFxaa";
        std::shared_ptr<RenderTarget> t = RenderTarget::GetTemporary(d);
        t->DiscardContents();
        // Anti-aliasing comes first, on the still sharp picture, and tilt-shift then blurs its
        // result. Only the last step writes to dest.
        fxaa->MakeEffect(rt_First, t.get());
        tilt->MakeEffect(t, dest, _sizeAdjust);
        RenderTarget::ReleaseTemporary(t);
    } else if (fxaa) {
        fxaa->MakeEffect(rt_First, dest);
    } else if (tilt) {
        tilt->MakeEffect(rt_First, dest, _sizeAdjust);
    } else {
        // Reached when the scale alone ruled out direct drawing; the copy just stretches the
        // picture to the destination.
        rt_First->SetFilter(FilterMode::Point);
        if (!dest) Camera::BindScreen();
        Graphics::Blit(rt_First, dest);
    }
}
