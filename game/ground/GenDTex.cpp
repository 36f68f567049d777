/*
 * Turns the sculpt camera's drawing into encoded height textures. OnBeforeCull gives the camera
 * its float target, and OnAfterRender runs the chain from that drawing through the blurs to the
 * 128, 256 and 64 texel textures, telling the height map reader last. The lasting targets are made
 * on first use and kept until releaseSton, while the work textures are borrowed for one run. A
 * signature of the targets and settings, stored after a run, decides with the camera's own skip
 * result whether the next run can be left out.
 */
#include "game/ground/GenDTex.h"

#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/gfx/Shader.h"
#include "game/core/TimeM.h"
#include "game/ground/BlurDTex.h"
#include "game/ground/DTexWaterEffect.h"
#include "game/ground/HMapReaderM.h"

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<GenDTex>("GenDTex");

} // namespace

void GenDTex::Reflect(TypeBuilder<GenDTex>& b) {
    b.Field("ReplaceShader", &GenDTex::ReplaceShader);
    b.Field("WaterEffect", &GenDTex::WaterEffect);
    b.Field("BlurSpread", &GenDTex::BlurSpread);
}

void GenDTex::initedSton() {
    uid_DTexForRender = Shader::PropertyToID("_DTexForRender");
    uid_DTexForData = Shader::PropertyToID("_DTexForData");
    _cam = gameObject()->GetComponent<Camera>();
    if (_cam) {
        // The view spans the height map's UV 0..1 from straight above sculpt space.
        _cam->SetAspect(1.0f);
        _cam->clearFlags = CameraClear::Color;
        // Red 0.05 is height 0 in the stored form e = h + 0.05, so pixels that no object covers
        // read as flat ground.
        _cam->backgroundColor = Color(0.05f, 0.0f, 0.0f, 1.0f);
        _cam->nearClip = 0.1f;
        _cam->farClip = 2.6f;
        _cam->orthographic = true;
        // Half the view's height: the view is 2 * 0.55172414 = 1.1034483 across, so one unit
        // covers 0.90625 of it, or 58 of the height map's 64 texels.
        _cam->orthographicSize = 0.55172414f;
        _cam->skipWhenUnchanged = _skipUnchanged;
    }
    // Two channels are enough for a height; RGBA8 stands in where RG8 cannot be rendered to. A
    // target keeps the format it was created with, so the choice comes before the first render.
    _destFormat = Graphics::SupportsRenderFormat(RenderFormat::RG8) ? DTFmat::RG : DTFmat::RGBA;
    TimeM::AddEvtTimeScaleChanged(TimeM::Evt::Make(this, &GenDTex::timeScaleChanged));
}

void GenDTex::releaseSton() {
    TimeM::RemEvtTimeScaleChanged(TimeM::Evt::Make(this, &GenDTex::timeScaleChanged));
    if (_cam) {
        // The camera was handed the first drawing's target in OnBeforeCull, so its hold is dropped
        // along with ours.
        _cam->targetTexture.reset();
        _cam->ResetReplacementShader();
    }
    _chainValid = false;
    rt_first.reset();
    rt_DTex1X.reset();
    rt_DTex2X.reset();
    rt_HMap.reset();
}

void GenDTex::timeScaleChanged(float, float cur) {
    // A paused game does no height work; the textures and the CPU map keep their last contents.
    if (_cam) _cam->SetEnabled(cur > 0.0f);
}

GenDTex::RT GenDTex::MakeTarget(int size, const char* name, bool firstDrawing) const {
    RenderTargetDesc d;
    d.width = d.height = size;
    d.filter = FilterMode::Point;
    d.wrap = WrapMode::Clamp;
    d.name = name;
    if (firstDrawing) {
        // Full float is used only if the device can also blend into it; otherwise, or when the
        // test flag is set, the drawing falls back to half float.
        bool floatOk = Graphics::SupportsRenderFormat(RenderFormat::RFloat) &&
                       Graphics::SupportsBlending(RenderFormat::RFloat);
        d.format = floatOk && !TEST_First16bit_ ? RenderFormat::RFloat : RenderFormat::RHalf;
        d.depthBits = 16;
    } else {
        d.format = ToRenderFormat(_destFormat);
    }
    return RenderTarget::Create(d);
}

// The result is borrowed from a pool: the caller must give it back with ReleaseTemporary after the
// last pass that reads it.
GenDTex::RT GenDTex::Temporary() const {
    RenderTargetDesc d;
    d.width = d.height = TEX_WIDTH;
    d.format = ToRenderFormat(_destFormat);
    d.filter = FilterMode::Point;
    d.wrap = WrapMode::Clamp;
    d.name = "DTexWork";
    return RenderTarget::GetTemporary(d);
}

// The replacement shader is installed together with the target, so this happens once and again
// only after releaseSton has cleared both.
const GenDTex::RT& GenDTex::FirstDraw() {
    if (!rt_first) {
        rt_first = MakeTarget(256, "DTexFirstDraw", true);
        // Only objects whose shaders carry the tag are drawn, each with the replacement's sub-shader for it.
        if (_cam) _cam->SetReplacementShader(Shader::Load(ReplaceShader.path), "SculptTypeFloat");
    }
    return rt_first;
}

const GenDTex::RT& GenDTex::DTex1X() {
    if (!rt_DTex1X) {
        rt_DTex1X = MakeTarget(TEX_WIDTH, "DTexForData", false);
        Shader::SetGlobalTexture(uid_DTexForData, rt_DTex1X);
    }
    return rt_DTex1X;
}

const GenDTex::RT& GenDTex::DTex2X() {
    if (!rt_DTex2X) rt_DTex2X = MakeTarget(256, "DTexForRender2X", false);
    return rt_DTex2X;
}

const GenDTex::RT& GenDTex::HMap() {
    if (!rt_HMap) rt_HMap = MakeTarget(64, "DTexForHMap", false);
    return rt_HMap;
}

void GenDTex::Publish(const RT& forRender) {
    Shader::SetGlobalTexture(uid_DTexForRender, forRender);
}

void GenDTex::OnBeforeCull(Component& camera) {
    if (&camera != _cam) return;
    _cam->targetTexture = FirstDraw();
}

// Dropping _chainValid makes the next render of the sculpt camera run the whole chain, whichever
// way the switch goes.
void GenDTex::SetSkipUnchanged(bool v) {
    _skipUnchanged = v;
    if (_cam) _cam->skipWhenUnchanged = v;
    _chainValid = false;
}

// Hashes addresses and settings, not pixels; a changed drawing is noticed through
// LastRenderSkipped instead. Because the stop flag is included, resuming the output changes the
// signature, and the next run refreshes the 64 x 64 texture.
uint64_t GenDTex::ChainSignature() const {
    uint64_t h = HASH_SEED;
    const RenderTarget* targets[] = {rt_first.get(), rt_DTex1X.get(), rt_DTex2X.get(), rt_HMap.get()};
    FoldHash(h, targets, sizeof targets);
    FoldHash(h, &BlurSpread, sizeof BlurSpread);
    FoldHash(h, &_is2X, sizeof _is2X);
    FoldHash(h, &_destFormat, sizeof _destFormat);
    FoldHash(h, &_stopOutputHmap, sizeof _stopOutputHmap);
    const BlurDTex* blur = BlurDTex::ST();
    FoldHash(h, &blur, sizeof blur);
    return h;
}

void GenDTex::OnAfterRender(Component& camera) {
    if (&camera != _cam) return;
    BlurDTex* blur = BlurDTex::ST();
    if (!blur) return;
    // Same drawing, same settings, no flush effect: every output of the last run is still exact. The
    // readers keep reading for a few more refreshes, until each of their buffers holds the newest map.
    DTexWaterEffect* effect = WaterEffect.Get();
    bool effectOn = effect && effect->EffectEnabled();
    uint64_t signature = ChainSignature();
    if (_chainValid && !effectOn && _cam->LastRenderSkipped() && signature == _chainSignature) {
        // Nothing is redrawn here, but both global names are bound again in case something else
        // has used them since.
        Publish(_is2X ? DTex2X() : DTex1X());
        Shader::SetGlobalTexture(uid_DTexForData, DTex1X());
        HMapReaderM* r = HMapReaderM::ST();
        if (_stopOutputHmap || !r) return;
        // A fill asked for (a forced level change) still reaches the reader and its listeners.
        if (_readsSinceChange >= READS_TO_SETTLE && !r->NeedFillBuffers()) return;
        // The chain run itself notifies the reader once and the next four unchanged frames do so
        // again; from the fifth on, only a requested fill gets through.
        ++_readsSinceChange;
        r->OnHMapUpdated();
        return;
    }
    _readsSinceChange = 0;
    RT a = Temporary();
    blur->FirstDrawSizeDownHalfAndBlur(rt_first, a);
    RT b = Temporary();
    // The three offsets widen step by step: with a BlurSpread of 0.36 they are 0.86, 1.22 and
    // 1.58. An input is released as soon as the next pass has read it, so at most two work
    // textures are out at a time.
    blur->OffsetBlurRG8(a, b, BlurSpread + 0.5f);
    RenderTarget::ReleaseTemporary(a);
    RT c = Temporary();
    blur->OffsetBlurRG8(b, c, BlurSpread * 2.0f + 0.5f);
    RenderTarget::ReleaseTemporary(b);
    DTexWaterEffect* water = WaterEffect.Get();
    if (water && water->EffectEnabled()) {
        RT d = Temporary();
        blur->OffsetBlurRG8(c, d, BlurSpread * 3.0f + 0.5f);
        water->MergeEffect(d, "DTexForData");
        RenderTarget::ReleaseTemporary(d);
    } else {
        blur->OffsetBlurRG8(c, DTex1X(), BlurSpread * 3.0f + 0.5f);
    }
    RenderTarget::ReleaseTemporary(c);
    if (_is2X) {
        blur->UpSample2XAndSmooth(DTex1X(), DTex2X());
        Publish(DTex2X());
    } else {
        Publish(DTex1X());
    }
    _chainSignature = ChainSignature(); // after the targets above exist
    // A run with the effect on is not kept for reuse, so the first frame after the effect ends is
    // drawn again without it.
    _chainValid = _skipUnchanged && !effectOn;
    if (_stopOutputHmap) return;
    blur->SizeDown8bitWithUVOffset(DTex1X(), HMap());
    // HMap() may just have created its target, which changes the signature. Without this second
    // store the next frame would not match and would redraw everything once more.
    _chainSignature = ChainSignature();
    if (HMapReaderM* r = HMapReaderM::ST()) r->OnHMapUpdated();
}

void GenDTex::ForceRenewDTex() {
    HCallbackExtensions::NullSafe(s_evtBeforeRedraw);
    if (_cam && !_cam->Enabled()) _cam->Render();
}

engine::RenderFormat ToRenderFormat(DTFmat f) {
    switch (f) {
    case DTFmat::RFloat:
        return engine::RenderFormat::RFloat;
    case DTFmat::RHalf:
        return engine::RenderFormat::RHalf;
    case DTFmat::RG:
        return engine::RenderFormat::RG8;
    case DTFmat::RGBA:
        return engine::RenderFormat::RGBA8;
    }
    // Reached only by a value outside the enum, for instance one cast from an integer.
    return engine::RenderFormat::RGBA8;
}
