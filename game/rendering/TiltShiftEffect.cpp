/*
 * Each picture is blurred into half-size temporaries and, when large enough, again into
 * quarter-size ones, then merged with the sharp source by mask. MakeEffect drives everything and
 * creates materials and mask on first use, so no setup call has to come before it. MultiSample
 * changes its source's filter to Point, so a blur level is set back to Bilinear before the merge
 * reads it.
 */
#include "game/rendering/TiltShiftEffect.h"

#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"
#include "game/rendering/GShaderM.h"

#include <algorithm>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<TiltShiftEffect>("TiltShiftEffect");

using RT = std::shared_ptr<RenderTarget>;

// The floor of 1 keeps a halved or quartered side from reaching zero.
RT Temp(int w, int h) {
    RenderTargetDesc d;
    d.width = std::max(w, 1);
    d.height = std::max(h, 1);
    d.format = RenderFormat::RGBA8;
    d.filter = FilterMode::Point;
    d.name = "TiltShiftTemp";
    return RenderTarget::GetTemporary(d);
}
} // namespace

void TiltShiftEffect::Reflect(TypeBuilder<TiltShiftEffect>& b) {
    b.Field("MultiSampleShader", &TiltShiftEffect::MultiSampleShader);
    b.Field("TiltShiftMergeShader", &TiltShiftEffect::TiltShiftMergeShader);
    b.Field("BlurAmountTex", &TiltShiftEffect::BlurAmountTex);
}

void TiltShiftEffect::initedSton() {
    uid_Offset = Shader::PropertyToID("_Offset");
    uid_SizeRate = Shader::PropertyToID("_SizeRate");
    uid_MargeAmountTex = Shader::PropertyToID("_MargeAmountTex");
    uid_MargeTex0 = Shader::PropertyToID("_MargeTex0");
    uid_MargeTex1 = Shader::PropertyToID("_MargeTex1");
    uid_MaskUvOffset = Shader::PropertyToID("_MaskUvOffset");
}

void TiltShiftEffect::releaseSton() {
    mt_mSample.reset();
    mt_Merge.reset();
}

void TiltShiftEffect::Power(int p) {
    _power = p;
    SetEnabled(p != 0);
}

// Ids are looked up here too if initedSton has not run yet. A material that could not be made is
// tried again on the next call, and until both exist MakeEffect only copies.
bool TiltShiftEffect::EnsureMaterials() {
    if (uid_Offset < 0) initedSton();
    if (!mt_mSample) mt_mSample = GShaderM::MakeMat(MultiSampleShader.path);
    if (!mt_Merge) mt_Merge = GShaderM::MakeMat(TiltShiftMergeShader.path);
    return mt_mSample && mt_Merge;
}

// The longer axis gets the larger scale and an offset that keeps the mask centred. r = 2 gives {2,
// 1, -0.5, 0}, so u runs from -0.5 to 1.5; r = 0.5 gives {1, 2, 0, -0.5}.
glm::vec4 TiltShiftEffect::MaskUvOffset(float r) {
    if (r >= 1.0f) return {r, 1.0f, (r - 1.0f) * -0.5f, 0.0f};
    float inv = 1.0f / r;
    return {1.0f, inv, 0.0f, (inv - 1.0f) * -0.5f};
}

void TiltShiftEffect::MultiSample(const RT& src, RenderTarget* dest) {
    src->SetFilter(FilterMode::Point);
    mt_mSample->SetFloat(uid_Offset, 1.0f);
    dest->DiscardContents();
    Graphics::Blit(src, dest, mt_mSample.get(), 0);
}

void TiltShiftEffect::MakeEffect(const RT& src, RenderTarget* dest, glm::vec2 sizeAdjust) {
    if (!src) return;
    const int w = src->Width(), h = src->Height(), m = std::min(w, h);
    if (!EnsureMaterials() || m < 280 || _power <= 0) {
        _lastLevels = 0;
        src->SetFilter(FilterMode::Point);
        if (!dest) Camera::BindScreen();
        Graphics::Blit(src, dest);
        return;
    }
    float r = static_cast<float>(w) / static_cast<float>(h);
    // preWH starts at -1, which no picture has, so the first call computes the placement.
    if (r != preWH) {
        preWH = r;
        maskUvOffset_ = MaskUvOffset(r);
    }
    // The flag is set before loading, so a mask that fails to load is not read again every frame.
    if (!_maskTried) {
        _maskTried = true;
        // Without its mask the merge reads white: the whole picture blurred, which shows the fault at once.
        if (!BlurAmountTex.Empty()) _mask = Texture2D::Load(BlurAmountTex.path);
    }
    if (_mask) mt_Merge->SetTexture(uid_MargeAmountTex, _mask);
    mt_Merge->SetVector(uid_MaskUvOffset, maskUvOffset_);
    mt_Merge->SetVector(uid_SizeRate, {sizeAdjust.x, sizeAdjust.y, 0.0f, 0.0f});

    // A 1280 x 720 source gives 640 x 360 here and 320 x 180 for the second level.
    RT a = Temp(w >> 1, h >> 1), b = Temp(w >> 1, h >> 1);
    MultiSample(src, a.get());
    MultiSample(a, b.get());
    b->SetFilter(FilterMode::Bilinear);
    mt_Merge->SetTexture(uid_MargeTex0, b);
    // A short side of 639 stays at one level even at power 2; 640 gets two.
    if (m < 640 || _power < 2) {
        _lastLevels = 1;
        src->SetFilter(FilterMode::Point);
        if (!dest) Camera::BindScreen();
        Graphics::Blit(src, dest, mt_Merge.get(), 0);
        RenderTarget::ReleaseTemporary(a);
        RenderTarget::ReleaseTemporary(b);
        return;
    }
    _lastLevels = 2;
    RT c = Temp(w >> 2, h >> 2), d = Temp(w >> 2, h >> 2);
    MultiSample(b, c.get());
    MultiSample(c, d.get());
    // Needed again, because blurring b into c switched b to Point.
    b->SetFilter(FilterMode::Bilinear);
    d->SetFilter(FilterMode::Bilinear);
    mt_Merge->SetTexture(uid_MargeTex1, d);
    src->SetFilter(FilterMode::Point);
    if (!dest) Camera::BindScreen();
    Graphics::Blit(src, dest, mt_Merge.get(), 1);
    for (const RT& t : {a, b, c, d}) RenderTarget::ReleaseTemporary(t);
}
