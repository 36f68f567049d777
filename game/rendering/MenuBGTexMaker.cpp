/*
 * Captures the world into a screen-sized texture and shrinks it through a chain of temporary
 * targets into a small blurred one. DrawRTs does both steps, while ForceRedrawNonBlurRT renews
 * only the sharp capture. Both textures are created on first use and bound to their global shader
 * names at that moment, so the property ids have to be resolved before either is requested.
 * Without a WorldDrawM nothing is captured, and without a usable blur shader nothing is blurred.
 */
#include "game/rendering/MenuBGTexMaker.h"

#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/gfx/Shader.h"
#include "game/ground/GenDTex.h"
#include "game/rendering/GShaderM.h"
#include "game/rendering/WorldDrawM.h"

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<MenuBGTexMaker>("MenuBGTexMaker");

using RT = std::shared_ptr<RenderTarget>;

RT Temp(int size) {
    RenderTargetDesc d;
    d.width = d.height = size;
    d.filter = FilterMode::Point;
    d.name = "MenuBGBlurTemp";
    return RenderTarget::GetTemporary(d);
}
} // namespace

void MenuBGTexMaker::initedSton() {
    uid_Offset = Shader::PropertyToID("_Offset");
    uid_Mul = Shader::PropertyToID("_Mul");
    uid_Add = Shader::PropertyToID("_Add");
    uid_MenuBGNonBlur = Shader::PropertyToID("_MenuBGNonBlur");
    uid_MenuBGBlur = Shader::PropertyToID("_MenuBGBlur");
}

void MenuBGTexMaker::releaseSton() {
    rt_NonBlur.reset();
    rt_Blur.reset();
    _mtBlur.reset();
}

const RT& MenuBGTexMaker::nonBlurRT() {
    WorldDrawM* w = WorldDrawM::ST();
    glm::ivec2 size = w ? w->CalcDestStockSize() : glm::ivec2(0);
    // With no known size the current texture is returned as it is; it may be null, which is why
    // callers test it.
    if (size.x <= 0 || size.y <= 0) return rt_NonBlur;
    // A changed size drops the texture, and the block below makes another and rebinds the global,
    // which would otherwise still refer to the old one.
    if (rt_NonBlur && (rt_NonBlur->Width() != size.x || rt_NonBlur->Height() != size.y)) rt_NonBlur.reset();
    if (!rt_NonBlur) {
        RenderTargetDesc d;
        d.width = size.x;
        d.height = size.y;
        d.depthBits = 24;
        d.filter = FilterMode::Point;
        d.name = "_MenuBGNonBlur";
        rt_NonBlur = RenderTarget::Create(d);
        Shader::SetGlobalTexture(uid_MenuBGNonBlur, rt_NonBlur);
    }
    return rt_NonBlur;
}

const RT& MenuBGTexMaker::blurRT() {
    if (!rt_Blur) {
        RenderTargetDesc d;
        d.width = d.height = BLUR_RT_WIDE;
        d.filter = FilterMode::Bilinear;
        d.name = "_MenuBGBlur";
        rt_Blur = RenderTarget::Create(d);
        Shader::SetGlobalTexture(uid_MenuBGBlur, rt_Blur);
    }
    return rt_Blur;
}

void MenuBGTexMaker::DrawRTs() {
    if (uid_Offset < 0) initedSton();
    WorldDrawM* w = WorldDrawM::ST();
    const RT& sharp = nonBlurRT();
    if (!w || !sharp) return;
    w->ForceRenderToRT(sharp);
    MakeBlurImage(sharp, blurRT());
}

void MenuBGTexMaker::ForceRedrawNonBlurRT() {
    if (uid_Offset < 0) initedSton();
    if (GenDTex* g = GenDTex::ST()) g->ForceRenewDTex();
    WorldDrawM* w = WorldDrawM::ST();
    const RT& sharp = nonBlurRT();
    if (w && sharp) w->ForceRenderToRT(sharp);
}

void MenuBGTexMaker::ReleaseNonBlurRT() {
    // The global keeps pointing at it until the next capture makes a new one; drop both.
    if (rt_NonBlur) Shader::SetGlobalTexture(uid_MenuBGNonBlur, nullptr);
    rt_NonBlur.reset();
}

void MenuBGTexMaker::FourTap(const RT& src, RenderTarget* dest, float offset, bool adjust) {
    // Any offset other than 1.0, or an enlarging draw, samples bilinearly: at 1.0, going from 128
    // to 64 uses point and going from 32 to 64 uses bilinear.
    bool bilinear = offset != 1.0f || src->Width() < dest->Width();
    src->SetFilter(bilinear ? FilterMode::Bilinear : FilterMode::Point);
    _mtBlur->SetFloat(uid_Offset, offset);
    if (adjust) {
        // On a 0..1 channel this darkens and adds contrast: 1.0 becomes 0.85, 0.5 becomes 0.275,
        // and values below about 0.26 fall under zero.
        _mtBlur->SetFloat(uid_Mul, 1.15f);
        _mtBlur->SetFloat(uid_Add, -0.3f);
    }
    Graphics::Blit(src, dest, _mtBlur.get(), adjust ? 1 : 0);
}

void MenuBGTexMaker::MakeBlurImage(const RT& src, const RT& dest) {
    if (uid_Offset < 0) initedSton();
    if (!src || !dest) return;
    if (!_mtBlur) _mtBlur = GShaderM::MakeMat(blurShader.path);
    if (!_mtBlur) return;
    _lastSizes.clear();
    // For the 64-wide target w is 32: the draws are 128, 64, 32, then two at 32 with offsets 0.5
    // and 1.0, and last the 64 of dest itself.
    const int w = dest->Width() / 2;
    RT cur = src;
    bool curIsTemp = false;
    auto step = [&](int size, float offset) {
        RT next = Temp(size);
        next->DiscardContents();
        FourTap(cur, next.get(), offset, false);
        // A temporary goes back to the pool only after the draw that reads it. The first source is
        // skipped because it is the caller's src, not a temporary.
        if (curIsTemp) RenderTarget::ReleaseTemporary(cur);
        cur = next;
        curIsTemp = true;
        _lastSizes.push_back(size);
    };
    step(4 * w, 1.0f);
    step(2 * w, 1.0f);
    step(w, 1.0f);
    for (int i = 0; i < iterations; ++i) step(w, 0.5f + static_cast<float>(i) * blurSpread);
    dest->DiscardContents();
    FourTap(cur, dest.get(), 1.0f, true);
    _lastSizes.push_back(dest->Width());
    RenderTarget::ReleaseTemporary(cur);
}
