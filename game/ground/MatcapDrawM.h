#pragma once
// Draws matcap looks into textures on the GPU, and blends two looks for cross-fades.

#include "engine/core/Reflect.h"
#include "game/core/StonBase.h"

#include <memory>

namespace engine {
class Material;
class RenderTarget;
} // namespace engine
class MatcapSetting;

class MatcapDrawM : public StonComponent<MatcapDrawM> {
public:
    engine::AssetRef DrawShader;
    engine::AssetRef MergeShader;

    using RT = std::shared_ptr<engine::RenderTarget>;

    // The draw shader's values for a setting.
    struct DrawParams {
        float rotSin, rotCos, mulX, gamma, levelMul, levelAdd, hue, saturation;
    };
    static DrawParams Params(const MatcapSetting& s);

    // Renders s into dest; nothing when s has no source image.
    void Draw(const MatcapSetting& s, const RT& dest);
    // dest = a blended toward b by lerp (0: a, 1: b).
    void Merge(const RT& a, const RT& b, const RT& dest, float lerp);
    // Times Draw has drawn (tests: equal settings draw once).
    int DrawCount() const { return _drawCount; }

    static void Reflect(engine::TypeBuilder<MatcapDrawM>& b);

protected:
    void initedSton() override;
    void readySton() override {}
    void releaseSton() override;

private:
    std::shared_ptr<engine::Material> mt_Draw, mt_merge;
    int uid_SubTex = 0, uid_Lerp = 0, uid_RotSin = 0, uid_RotCos = 0, uid_MulX = 0, uid_Gamma = 0,
        uid_LevelMul = 0, uid_LevelAdd = 0, uid_Hue = 0, uid_Saturation = 0, uid_Tint = 0;
    int _drawCount = 0;
};
