#pragma once
// The ground height field, made on the GPU every frame. The sculpt camera (on this object) draws the thumb
// and the sculpt objects as heights into a float target; after it renders, the drawing is halved, blurred
// four times, optionally merged with the flush effect, published to every shader as "_DTexForRender" and
// "_DTexForData", and reduced to the 64 x 64 height texture that the read-back copies to the CPU.
//
// Heights are stored as e = h + 0.05: directly in the float first drawing (cleared to 0.05), and in every
// later target over two 8-bit channels (e = red + green / 255).

#include "engine/core/Reflect.h"
#include "engine/gfx/RenderTarget.h"
#include "game/core/HCallback.h"
#include "game/core/StonBase.h"

#include <cstdint>
#include <memory>

namespace engine {
class Camera;
class RenderTarget;
} // namespace engine
class DTexWaterEffect;

// Formats of the encoded height targets, by the engine's render-target format codes.
enum class DTFmat : int32_t { RFloat = 14, RHalf = 15, RGBA = 7, RG = 25 };
// The render target format that stores a height texture of that kind.
engine::RenderFormat ToRenderFormat(DTFmat f);

class GenDTex : public StonComponent<GenDTex> {
public:
    using RT = std::shared_ptr<engine::RenderTarget>;

    static constexpr int TEX_WIDTH = 128;

    engine::AssetRef ReplaceShader;           // the sculpt camera's replacement shader
    engine::Ref<DTexWaterEffect> WaterEffect; // the flush effect
    float BlurSpread = 0.36f;                 // base spread of the three offset blurs, texels

    // Publish the 256 x 256 up-sampled texture for drawing (else the 128 x 128 one).
    bool Is2X() const { return _is2X; }
    void SetIs2X(bool v) { _is2X = v; }
    // Format of every encoded height target; chosen once at start.
    DTFmat DestFormat() const { return _destFormat; }
    void SetDestFormat(DTFmat f) { _destFormat = f; }

    // "DTexForData", the finished ground height texture (made on first use).
    const RT& DTex1X();
    // "DTexForHMap", the 64 x 64 height texture the read-back copies (made on first use).
    const RT& HMap();
    // "DTexFirstDraw", the sculpt camera's float drawing (made on first use).
    const RT& FirstDraw();
    const RT& DTex2X();

    // While stopped, the 64 x 64 texture is not refreshed and no read-back is asked for.
    void StopOutputHMap() { _stopOutputHmap = true; }
    void ResumeOutputHMap() { _stopOutputHmap = false; }
    bool OutputHMapStopped() const { return _stopOutputHmap; }
    // A fresh ground while time is stopped: announces the redraw (the thumb then drops its velocity and
    // tilt), then renders the sculpt camera once by hand when it is off.
    void ForceRenewDTex();
    // Listeners of that announcement, called before the field is rebuilt from scratch.
    static void AddEvtBeforeRedraw(const HCallback<>::Entry& h) { s_evtBeforeRedraw.AddUnique(h); }
    static void RemEvtBeforeRedraw(const HCallback<>::Entry& h) { s_evtBeforeRedraw.Remove(h); }

    void OnBeforeCull(engine::Component& camera) override;
    void OnAfterRender(engine::Component& camera) override;

    // On (the default): a frame whose sculpt drawing, settings and flush effect are all as last time
    // redraws nothing and keeps every output, which is then still exact. Off: the whole chain every frame.
    void SetSkipUnchanged(bool v);
    bool SkipUnchanged() const { return _skipUnchanged; }
    // Refreshes the readers still get after the last change: one per buffer of the longest reader ring.
    static constexpr int READS_TO_SETTLE = 4;

    // Forces the half-float first drawing (tests of the fallback).
    void SetTestFirst16bit(bool v) { TEST_First16bit_ = v; }

    static void Reflect(engine::TypeBuilder<GenDTex>& b);

protected:
    void initedSton() override;
    void readySton() override {}
    void releaseSton() override;

private:
    void timeScaleChanged(float pre, float cur);
    RT MakeTarget(int size, const char* name, bool firstDrawing) const;
    RT Temporary() const;
    void Publish(const RT& forRender);
    uint64_t ChainSignature() const;

    bool _is2X = true;
    DTFmat _destFormat = DTFmat::RGBA;
    int uid_DTexForRender = 0;
    int uid_DTexForData = 0;
    engine::Ref<engine::Camera> _cam;
    bool _stopOutputHmap = false;
    bool TEST_First16bit_ = false;
    bool _skipUnchanged = true;
    bool _chainValid = false; // the outputs match _chainSignature and the camera's last drawing
    uint64_t _chainSignature = 0;
    int _readsSinceChange = 0;
    RT rt_first, rt_DTex1X, rt_DTex2X, rt_HMap;
    static inline HCallback<> s_evtBeforeRedraw = HCallback<>::WithEmptyEntry();
};
