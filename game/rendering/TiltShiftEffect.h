#pragma once
// The tilt-shift blur: the top and bottom of the world picture are blurred by amounts read from a mask
// texture, the band in the middle stays sharp, so the small patch of ground reads like a miniature. One blur
// level at half size, or two (half and quarter) for large pictures at full strength. Its enabled state says
// whether the world drawing runs it; only the quality settings switch it.
// Layering: game/rendering builds on the engine and game/core.

#include "engine/core/Reflect.h"
#include "game/core/StonBase.h"

#include <glm/glm.hpp>
#include <memory>

namespace engine {
class Material;
class RenderTarget;
class Texture2D;
} // namespace engine

class TiltShiftEffect : public StonComponent<TiltShiftEffect> {
public:
    engine::AssetRef MultiSampleShader;    // pass 0: four-tap blur at "_Offset" texels
    engine::AssetRef TiltShiftMergeShader; // pass 0: sharp + one blur level; pass 1: sharp + two levels
    engine::AssetRef BlurAmountTex;        // PNG: how much blur each part of the screen gets (red, 0..1)

    // Strength: 0 off, 1 one blur level, 2 two levels. The component is enabled exactly when p is not 0.
    void Power(int p);
    int PowerValue() const { return _power; }
    // Tilt-shifts src into dest (null: the screen). sizeAdjust: rounded target size over the exact
    // scaled size, per axis.
    void MakeEffect(const std::shared_ptr<engine::RenderTarget>& src, engine::RenderTarget* dest,
                    glm::vec2 sizeAdjust);
    // Blur levels the last MakeEffect used: 0 (plain copy), 1 or 2 (tests, statistics).
    int LastLevels() const { return _lastLevels; }
    // The mask placement the last MakeEffect used.
    glm::vec4 CurMaskUvOffset() const { return maskUvOffset_; }
    // Scale and offset of the mask coordinates for a picture of width / height r (square mask, centred).
    static glm::vec4 MaskUvOffset(float r);

    static void Reflect(engine::TypeBuilder<TiltShiftEffect>& b);

protected:
    void initedSton() override;
    void readySton() override {}
    void releaseSton() override;

private:
    bool EnsureMaterials();
    void MultiSample(const std::shared_ptr<engine::RenderTarget>& src, engine::RenderTarget* dest);

    int uid_Offset = -1, uid_SizeRate = -1, uid_MargeAmountTex = -1, uid_MargeTex0 = -1, uid_MargeTex1 = -1,
        uid_MaskUvOffset = -1;
    int _power = 2;
    int _lastLevels = 0;
    std::shared_ptr<engine::Material> mt_mSample;
    std::shared_ptr<engine::Material> mt_Merge;
    std::shared_ptr<engine::Texture2D> _mask;
    bool _maskTried = false;
    float preWH = -1.0f;
    glm::vec4 maskUvOffset_{1.0f, 1.0f, 0.0f, 0.0f};
};
