#pragma once
// The world camera's drawing: straight to the screen, or into "WorldDrawFirst", a target scaled down from
// the screen, and from there through anti-aliasing and tilt-shift (each when enabled) onto the screen. With
// power saving on, odd frames draw nothing and show the last picture again. The world can also be drawn once
// into any target (menu backgrounds, captures).
//
// The component sits on the world camera's object, so that the camera's before-cull and after-render hooks
// reach it. Quality settings choose the scale and switch the effect components; nothing else does.
// Layering: game/rendering builds on the engine and game/core (and reads the save data's settings).

#include "engine/core/Reflect.h"
#include "engine/gfx/Camera.h"
#include "game/core/StonBase.h"

#include <glm/glm.hpp>
#include <memory>

namespace engine {
class RenderTarget;
}
class FXAA_RUVO;
class TiltShiftEffect;

class WorldDrawM : public StonComponent<WorldDrawM> {
public:
    engine::Ref<engine::Camera> Cam;
    engine::Ref<TiltShiftEffect> TiltShift;
    engine::Ref<FXAA_RUVO> Fxaa;

    // Drawing scale relative to the screen, clamped to 0.05..1; then the target's size is checked.
    void SetMulDrawSizeAndCheckFirstRTSize(float mulSize);
    float MulDrawSize() const { return _mulDrawSize; }
    // Draws the world once into rt (through the whole effect chain), now.
    void ForceRenderToRT(const std::shared_ptr<engine::RenderTarget>& rt);
    // The size a destination of ForceRenderToRT should have: the screen's with an effect on, else the
    // scaled size.
    glm::ivec2 CalcDestStockSize() const;

    // "WorldDrawFirst" (null until first needed), the rounding ratio, and counts of the frames the world was
    // really drawn and re-shown (tests, statistics).
    const std::shared_ptr<engine::RenderTarget>& FirstRT() const { return rt_First; }
    glm::vec2 SizeAdjust() const { return _sizeAdjust; }
    int DrawCnt() const { return _drawCnt; }
    int ReshowCnt() const { return _reshowCnt; }
    bool LastWasDirect() const { return _isDirectDraw; }
    // The target size for a scale and screen: truncated, rounded up to a multiple of 4 with tilt-shift.
    static glm::ivec2 FirstRTSize(int scrnW, int scrnH, float mulSize, bool tiltShift, glm::vec2* sizeAdjust);

    void OnEnable() override;
    void OnBeforeCull(engine::Component& camera) override;
    void OnAfterRender(engine::Component& camera) override;

    static void Reflect(engine::TypeBuilder<WorldDrawM>& b);

protected:
    void initedSton() override {}
    void readySton() override;
    void releaseSton() override;

private:
    bool FxaaOn() const;
    bool TiltOn() const;
    bool PowSaveOn() const;
    void CheckFirstRTSize();
    void EnsureFirstRT();
    void OnTimeScaleChanged(float pre, float cur);
    void OnScreenSizeChanged();
    void RunChain();

    float _mulDrawSize = 1.0f;
    int _cullMask = 0;
    std::shared_ptr<engine::RenderTarget> rt_First;
    glm::vec2 _sizeAdjust{1.0f, 1.0f};
    std::shared_ptr<engine::RenderTarget> _dest;
    bool _isForce = false;
    bool _isDirectDraw = false;
    bool _isPowSaveFrame = false;
    bool _gndForEditorWas = false;
    bool _drawing = false; // between this camera's before-cull and after-render
    int _drawCnt = 0;
    int _reshowCnt = 0;
};
