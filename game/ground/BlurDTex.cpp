/*
 * Runs shader passes that halve, double, reduce and blur the ground's height targets. The halving
 * and doubling steps draw into a temporary first and let OffsetBlurRG8 write the destination,
 * while the final reduction writes it directly. Both materials are made on first use and shared by
 * all passes.
 */
#include "game/ground/BlurDTex.h"

#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/gfx/Shader.h"
#include "game/rendering/GShaderM.h"

#include <cmath>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<BlurDTex>("BlurDTex");
}

void BlurDTex::Reflect(TypeBuilder<BlurDTex>& b) {
    b.Field("BlurShader", &BlurDTex::BlurShader);
    b.Field("UpDnSampleShader", &BlurDTex::UpDnSampleShader);
}

void BlurDTex::initedSton() {
    uid_Offset = Shader::PropertyToID("_Offset");
    uid_OffsetBase = Shader::PropertyToID("_OffsetBase");
}

void BlurDTex::releaseSton() {
    mt_BlurMat.reset();
    mt_UpDown.reset();
}

// A material that could not be made is tried again on the next call; until both exist, the passes
// return before touching their destination.
bool BlurDTex::EnsureMaterials() {
    if (!mt_BlurMat) mt_BlurMat = GShaderM::MakeMat(BlurShader.path);
    if (!mt_UpDown) mt_UpDown = GShaderM::MakeMat(UpDnSampleShader.path);
    return mt_BlurMat && mt_UpDown;
}

// A whole offset such as 2.0 gives pass 0, 0.4 gives pass 1, and 2.25 gives pass 2 with base 2 and
// offset 0.25.
BlurDTex::BlurPass BlurDTex::ChooseBlurPass(float offset) {
    float f = std::floor(offset);
    if (offset == f) return {0, -1.0f, offset};
    if (offset < 1.0f) return {1, -1.0f, offset};
    return {2, f, offset - f};
}

// Keeps the format of the target it is modelled on but is always square, without depth. The caller
// must release it.
BlurDTex::RT BlurDTex::Temporary(const RT& like) {
    RenderTargetDesc d = like->Desc();
    d.height = d.width;
    d.depthBits = 0;
    d.filter = FilterMode::Point;
    d.wrap = WrapMode::Clamp;
    d.name = "BlurDTexTemp";
    return RenderTarget::GetTemporary(d);
}

void BlurDTex::FirstDrawSizeDownHalfAndBlur(const RT& first, const RT& dest) {
    if (!EnsureMaterials() || !first || !dest) return;
    RT t = Temporary(dest);
    t->DiscardContents();
    Graphics::Blit(first, t.get(), mt_UpDown.get(), 2);
    OffsetBlurRG8(t, dest, 1.0f);
    RenderTarget::ReleaseTemporary(t);
}

void BlurDTex::OffsetBlurRG8(const RT& src, const RT& dest, float offset) {
    if (!EnsureMaterials() || !src || !dest) return;
    // The old contents are dropped before src is read, so src and dest must be different targets.
    dest->DiscardContents();
    BlurPass p = ChooseBlurPass(offset);
    if (p.base >= 0.0f) mt_BlurMat->SetFloat(uid_OffsetBase, p.base);
    mt_BlurMat->SetFloat(uid_Offset, p.offset);
    Graphics::Blit(src, dest.get(), mt_BlurMat.get(), p.pass);
}

void BlurDTex::UpSample2XAndSmooth(const RT& src, const RT& dest) {
    if (!EnsureMaterials() || !src || !dest) return;
    RT t = Temporary(dest);
    t->DiscardContents();
    Graphics::Blit(src, t.get(), mt_UpDown.get(), 0);
    OffsetBlurRG8(t, dest, 1.0f);
    RenderTarget::ReleaseTemporary(t);
}

void BlurDTex::SizeDown8bitWithUVOffset(const RT& src, const RT& dest) {
    if (!EnsureMaterials() || !src || !dest) return;
    dest->DiscardContents();
    Graphics::Blit(src, dest.get(), mt_UpDown.get(), 3);
}
