/*
 * Draws a source picture through the FXAA shader into a target or the screen. SetQuality picks the
 * preset and the enabled state; MakeEffect uses the preset as a row number in two constant tables,
 * passes both rows to the material and blits. MakeEffect does not look at the enabled state, so
 * the caller decides whether to run it. The material is made on first use and kept until
 * releaseSton drops it.
 */
#include "game/rendering/FXAA_RUVO.h"

#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/gfx/Shader.h"
#include "game/rendering/GShaderM.h"

#include <algorithm>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<FXAA_RUVO>("FXAA_RUVO");
// Content writes presets by name.
const bool s_enumNames = RegisterEnum<FxaaPreset>({{"E_ExtremePerformance", FxaaPreset::E_ExtremePerformance},
                                                   {"D_Performance", FxaaPreset::D_Performance},
                                                   {"C_Default", FxaaPreset::C_Default},
                                                   {"B_Quality", FxaaPreset::B_Quality},
                                                   {"A_ExtremeQuality", FxaaPreset::A_ExtremeQuality}});
} // namespace

// Subpixel removal, edge threshold, darkest edge that still counts; from fastest to best.
const std::array<FXAA_RUVO::FxaaQualitySettings, 5> FXAA_RUVO::FxaaQualitySettings::presets = {{
    {0.0f, 0.333f, 0.0833f},
    {0.25f, 0.25f, 0.0833f},
    {0.75f, 0.166f, 0.0833f},
    {1.0f, 0.125f, 0.0625f},
    {1.0f, 0.063f, 0.0312f},
}};

// Columns are spread, sharpness, edge threshold and minimum luminance. Rows follow the order of
// FxaaPreset, as in the quality table, because one index serves both.
const std::array<FXAA_RUVO::FxaaConsoleSettings, 5> FXAA_RUVO::FxaaConsoleSettings::presets = {{
    {0.33f, 8.0f, 0.25f, 0.06f},
    {0.33f, 8.0f, 0.125f, 0.06f},
    {0.5f, 8.0f, 0.125f, 0.05f},
    {0.5f, 4.0f, 0.125f, 0.04f},
    {0.5f, 2.0f, 0.125f, 0.04f},
}};

void FXAA_RUVO::Reflect(TypeBuilder<FXAA_RUVO>& b) {
    b.Field("FxaaShader", &FXAA_RUVO::FxaaShader);
    b.Field("Preset", &FXAA_RUVO::Preset);
}

void FXAA_RUVO::initedSton() {
    uid_QualitySettings = Shader::PropertyToID("_QualitySettings");
    uid_ConsoleSettings = Shader::PropertyToID("_ConsoleSettings");
}

void FXAA_RUVO::SetQuality(int q) {
    // On these devices the requested q is ignored altogether.
    if (GShaderM::isGLES2()) {
        Preset = FxaaPreset::E_ExtremePerformance;
        SetEnabled(false);
        return;
    }
    // Clamping keeps the cast within the enumerators: q = 7 gives preset 4, switched on.
    Preset = static_cast<FxaaPreset>(std::clamp(q, 0, 4));
    SetEnabled(q != 0);
}

void FXAA_RUVO::MakeEffect(const std::shared_ptr<RenderTarget>& src, RenderTarget* dest) {
    MakeEffect(src, dest, Preset);
}

void FXAA_RUVO::MakeEffect(const std::shared_ptr<RenderTarget>& src, RenderTarget* dest, FxaaPreset preset) {
    if (!src) return;
    // A failed creation leaves m_mat null, so the next call tries again.
    if (!m_mat) m_mat = GShaderM::MakeMat(FxaaShader.path);
    if (!m_mat) return;
    // -1 means the ids were not looked up yet, which happens when drawing comes before initedSton.
    if (uid_QualitySettings < 0) initedSton();
    // Keeps the index inside both tables whatever value was cast to the enum. C_Default gives row
    // 2: quality {0.75, 0.166, 0.0833} and console {0.5, 8, 0.125, 0.05}.
    size_t i = static_cast<size_t>(std::clamp(static_cast<int>(preset), 0, 4));
    const FxaaQualitySettings& q = FxaaQualitySettings::presets[i];
    const FxaaConsoleSettings& c = FxaaConsoleSettings::presets[i];
    m_mat->SetVector(uid_QualitySettings, {q.subpixelAliasingRemovalAmount, q.edgeDetectionThreshold,
                                           q.minimumRequiredLuminance, 0});
    m_mat->SetVector(uid_ConsoleSettings, {c.subpixelSpreadAmount, c.edgeSharpnessAmount,
                                           c.edgeDetectionThreshold, c.minimumRequiredLuminance});
    // FXAA samples between texel centres and needs the hardware to blend neighbours. The filter is
    // not restored, so src stays bilinear after the call.
    if (src->Filter() != FilterMode::Bilinear) src->SetFilter(FilterMode::Bilinear);
    if (!dest) Camera::BindScreen();
    Graphics::Blit(src, dest, m_mat.get(), 0);
}
