#pragma once
// The resampling and blur passes of the ground height chain, on encoded height targets (e = h + 0.05 over red
// and green). Intermediates are temporaries of the destination's width, returned at once.

#include "engine/core/Reflect.h"
#include "game/core/StonBase.h"

#include <memory>

namespace engine {
class Material;
class RenderTarget;
} // namespace engine

class BlurDTex : public StonComponent<BlurDTex> {
public:
    engine::AssetRef BlurShader;       // passes: 0 whole offset, 1 fraction < 1, 2 base + fraction
    engine::AssetRef UpDnSampleShader; // passes: 0 double, 2 float first drawing halved, 3 to the 64 map

    using RT = std::shared_ptr<engine::RenderTarget>;

    // The float first drawing (256) halved and encoded into dest (128), then blurred by one texel.
    void FirstDrawSizeDownHalfAndBlur(const RT& first, const RT& dest);
    // Blurs src into dest at offset texels.
    void OffsetBlurRG8(const RT& src, const RT& dest, float offset);
    // src doubled into dest, then blurred by one texel.
    void UpSample2XAndSmooth(const RT& src, const RT& dest);
    // src (128) reduced into the 64 x 64 height texture dest.
    void SizeDown8bitWithUVOffset(const RT& src, const RT& dest);

    // The blur pass for an offset and its "_OffsetBase" / "_Offset" values (base < 0: left unchanged).
    struct BlurPass {
        int pass;
        float base;
        float offset;
    };
    static BlurPass ChooseBlurPass(float offset);

    static void Reflect(engine::TypeBuilder<BlurDTex>& b);

protected:
    void initedSton() override;
    void readySton() override {}
    void releaseSton() override;

private:
    bool EnsureMaterials();
    RT Temporary(const RT& like);

    int uid_Offset = 0;
    int uid_OffsetBase = 0;
    std::shared_ptr<engine::Material> mt_BlurMat;
    std::shared_ptr<engine::Material> mt_UpDown;
};
