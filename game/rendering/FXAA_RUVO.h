#pragma once
// Anti-aliasing of a drawn picture with our own FXAA shader (the published 3.11 "quality" algorithm): a
// full-screen copy through the shader, tuned by one of five presets. Its enabled state says whether the
// world drawing runs it; only the quality settings switch it.
// Layering: game/rendering builds on the engine and game/core.

#include "engine/core/Reflect.h"
#include "game/core/StonBase.h"

#include <array>
#include <memory>

namespace engine {
class Material;
class RenderTarget;
class Texture;
} // namespace engine

enum class FxaaPreset {
    E_ExtremePerformance = 0,
    D_Performance = 1,
    C_Default = 2,
    B_Quality = 3,
    A_ExtremeQuality = 4
};

class FXAA_RUVO : public StonComponent<FXAA_RUVO> {
public:
    struct FxaaQualitySettings {
        float subpixelAliasingRemovalAmount;
        float edgeDetectionThreshold;
        float minimumRequiredLuminance;
        static const std::array<FxaaQualitySettings, 5> presets;
    };
    struct FxaaConsoleSettings {
        float subpixelSpreadAmount;
        float edgeSharpnessAmount;
        float edgeDetectionThreshold;
        float minimumRequiredLuminance;
        static const std::array<FxaaConsoleSettings, 5> presets;
    };

    engine::AssetRef FxaaShader;
    FxaaPreset Preset = FxaaPreset::B_Quality;

    // On an OpenGL ES 2 device: preset 0 and off. Otherwise that preset, on exactly when q is not 0.
    void SetQuality(int q);
    // Anti-aliases src into dest (null: the screen) with Preset or the given preset. Does nothing
    // without a usable shader.
    void MakeEffect(const std::shared_ptr<engine::RenderTarget>& src, engine::RenderTarget* dest);
    void MakeEffect(const std::shared_ptr<engine::RenderTarget>& src, engine::RenderTarget* dest,
                    FxaaPreset preset);

    static void Reflect(engine::TypeBuilder<FXAA_RUVO>& b);

protected:
    void initedSton() override;
    void readySton() override {}
    void releaseSton() override { m_mat.reset(); }

private:
    int uid_QualitySettings = -1;
    int uid_ConsoleSettings = -1;
    std::shared_ptr<engine::Material> m_mat;
};
