#pragma once
// The menu background: the world drawn once into a screen-sized texture ("_MenuBGNonBlur") and a 64 x 64
// blurred, darkened copy of it ("_MenuBGBlur"), both published to the UI shaders, so that menus show the
// game frozen behind them, sharp or blurred.
// Layering: game/rendering builds on the engine and game/core; it asks the ground (game/ground) for a fresh
// height texture before a capture while time is stopped.

#include "engine/core/Reflect.h"
#include "game/core/StonBase.h"

#include <memory>
#include <vector>

namespace engine {
class Material;
class RenderTarget;
} // namespace engine

class MenuBGTexMaker : public StonComponent<MenuBGTexMaker> {
public:
    static constexpr int iterations = 2;      // extra blur passes at the small size
    static constexpr float blurSpread = 0.5f; // step of their offsets
    static constexpr int BLUR_RT_WIDE = 64;   // size of the blurred texture

    engine::AssetRef
        blurShader; // pass 0: four-tap blur at "_Offset"; pass 1: the same, then * "_Mul" + "_Add"

    // Renders the world into "_MenuBGNonBlur", then makes "_MenuBGBlur" from it.
    void DrawRTs();
    // A fresh height texture first (the ground is current even while time is stopped), then the world into
    // "_MenuBGNonBlur".
    void ForceRedrawNonBlurRT();
    // Frees the sharp capture's memory; it is made again on next use.
    void ReleaseNonBlurRT();
    // The blurred copy of src in dest: 4w, 2w, w, then the extra passes at w and a darkening pass into dest
    // (w = dest width / 2).
    void MakeBlurImage(const std::shared_ptr<engine::RenderTarget>& src,
                       const std::shared_ptr<engine::RenderTarget>& dest);

    const std::shared_ptr<engine::RenderTarget>& NonBlurRT() const { return rt_NonBlur; }
    const std::shared_ptr<engine::RenderTarget>& BlurRT() const { return rt_Blur; }
    // Sizes of the temporaries the last MakeBlurImage drew into, in order (tests).
    const std::vector<int>& LastBlurSizes() const { return _lastSizes; }

    static void Reflect(engine::TypeBuilder<MenuBGTexMaker>& b) {
        b.Field("blurShader", &MenuBGTexMaker::blurShader);
    }

protected:
    void initedSton() override;
    void readySton() override {}
    void releaseSton() override;

private:
    const std::shared_ptr<engine::RenderTarget>& nonBlurRT();
    const std::shared_ptr<engine::RenderTarget>& blurRT();
    void FourTap(const std::shared_ptr<engine::RenderTarget>& src, engine::RenderTarget* dest, float offset,
                 bool adjust);

    int uid_Offset = -1, uid_Mul = -1, uid_Add = -1, uid_MenuBGNonBlur = -1, uid_MenuBGBlur = -1;
    std::shared_ptr<engine::RenderTarget> rt_NonBlur;
    std::shared_ptr<engine::RenderTarget> rt_Blur;
    std::shared_ptr<engine::Material> _mtBlur;
    std::vector<int> _lastSizes;
};
