/*
 * Renders a matcap look by converting its setting into shader values and blitting the source image
 * through a material into the caller's target. Merge blits one finished look while the second is
 * bound as an extra texture. Both materials are made on first use and kept until releaseSton, and
 * both calls rely on the property ids looked up in initedSton.
 */
#include "game/ground/MatcapDrawM.h"

#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"
#include "game/ground/MatcapSetting.h"
#include "game/rendering/GShaderM.h"

#include <cmath>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<MatcapDrawM>("MatcapDrawM");
}

void MatcapDrawM::Reflect(TypeBuilder<MatcapDrawM>& b) {
    b.Field("DrawShader", &MatcapDrawM::DrawShader);
    b.Field("MergeShader", &MatcapDrawM::MergeShader);
}

void MatcapDrawM::initedSton() {
    uid_SubTex = Shader::PropertyToID("_SubTex");
    uid_Lerp = Shader::PropertyToID("_Lerp");
    uid_RotSin = Shader::PropertyToID("_RotSin");
    uid_RotCos = Shader::PropertyToID("_RotCos");
    uid_MulX = Shader::PropertyToID("_MulX");
    uid_Gamma = Shader::PropertyToID("_Gamma");
    uid_LevelMul = Shader::PropertyToID("_LevelMul");
    uid_LevelAdd = Shader::PropertyToID("_LevelAdd");
    uid_Hue = Shader::PropertyToID("_Hue");
    uid_Saturation = Shader::PropertyToID("_Saturation");
    uid_Tint = Shader::PropertyToID("_Tint");
}

void MatcapDrawM::releaseSton() {
    mt_Draw.reset();
    mt_merge.reset();
}

MatcapDrawM::DrawParams MatcapDrawM::Params(const MatcapSetting& s) {
    DrawParams p{};
    p.rotSin = std::sin(s.Rot * 0.017453292f);
    p.rotCos = std::cos(s.Rot * 0.017453292f);
    p.mulX = s.Flip ? -1.0f : 1.0f;
    // The two branches meet at gamma 1 for a mid-tone of 0.5. A mid-tone of 0.25 gives 1 / 0.5 =
    // 2, and 0.75 gives 2 * 0.25 = 0.5.
    p.gamma = s.LvG > 0.5f ? 2.0f * (1.0f - s.LvG) : 1.0f / (2.0f * s.LvG);
    float span = s.LvW - s.LvB;
    // Slope of the line that takes LvB to OutB and LvW to OutW; levelAdd is its offset. Inputs 0.2
    // to 0.7 mapped onto 0 to 1 give slope 2 and offset -0.4. Equal input levels would divide by
    // zero, so the slope becomes 0 and the offset OutB.
    float q = span == 0.0f ? 0.0f : (s.OutW - s.OutB) / span;
    p.levelMul = q;
    p.levelAdd = s.OutB - q * s.LvB;
    p.hue = s.Hue * 3.1415927f;
    p.saturation = s.Sat;
    return p;
}

void MatcapDrawM::Draw(const MatcapSetting& s, const RT& dest) {
    std::shared_ptr<Texture2D> tex = s.SourceTexture();
    if (!tex || !dest) return;
    if (!mt_Draw) mt_Draw = GShaderM::MakeMat(DrawShader.path);
    if (!mt_Draw) return;
    DrawParams p = Params(s);
    mt_Draw->SetFloat(uid_RotSin, p.rotSin);
    mt_Draw->SetFloat(uid_RotCos, p.rotCos);
    mt_Draw->SetFloat(uid_MulX, p.mulX);
    mt_Draw->SetFloat(uid_Gamma, p.gamma);
    mt_Draw->SetFloat(uid_LevelMul, p.levelMul);
    mt_Draw->SetFloat(uid_LevelAdd, p.levelAdd);
    mt_Draw->SetFloat(uid_Hue, p.hue);
    mt_Draw->SetFloat(uid_Saturation, p.saturation);
    mt_Draw->SetColor(uid_Tint, s.Tint);
    // Discarded only after every early return, so a draw that cannot run leaves the previous
    // picture in dest.
    dest->DiscardContents();
    Graphics::Blit(tex, dest.get(), mt_Draw.get(), 0);
    ++_drawCount;
}

void MatcapDrawM::Merge(const RT& a, const RT& b, const RT& dest, float lerp) {
    if (!a || !b || !dest) return;
    if (!mt_merge) mt_merge = GShaderM::MakeMat(MergeShader.path);
    if (!mt_merge) return;
    // The material is shared by all merges, so the second look and the blend amount are set again
    // on each call.
    mt_merge->SetTexture(uid_SubTex, b);
    mt_merge->SetFloat(uid_Lerp, lerp);
    dest->DiscardContents();
    Graphics::Blit(a, dest.get(), mt_merge.get(), 0);
}
