#pragma once
// Anti-aliasing of a UI background camera, only in frames where a visible control asks for it and the
// quality set uses anti-aliasing: the camera then draws into "RT_UICamA", which is anti-aliased onto the
// screen after it renders. UICamBG_RequestAA is the control's side: it asks every frame it is enabled.
// Layering: game/rendering builds on the engine and game/core.

#include "engine/core/Reflect.h"
#include "engine/gfx/Camera.h"
#include "game/rendering/FXAA_RUVO.h"

#include <memory>

namespace engine {
class RenderTarget;
}

class UICamBG_FXAA : public engine::Component {
public:
    FxaaPreset FxaaQuality = FxaaPreset::B_Quality;
    engine::Ref<engine::Camera> Cam;

    static void RequestAA() { s_reqAA = true; }
    static void SetCanAA(bool v) { s_canAA = v; }
    static bool CanAA() { return s_canAA; }
    bool UsedAA() const { return _useAA; }
    const std::shared_ptr<engine::RenderTarget>& RT() const { return rt_RT; }
    static void ResetStatics() { s_canAA = true, s_reqAA = false; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnBeforeCull(engine::Component& camera) override;
    void OnAfterRender(engine::Component& camera) override;

    static void Reflect(engine::TypeBuilder<UICamBG_FXAA>& b) {
        b.Field("FxaaQuality", &UICamBG_FXAA::FxaaQuality);
        b.Field("Cam", &UICamBG_FXAA::Cam);
    }

private:
    void OnScreenSizeChanged();
    void EnsureRT();

    static inline bool s_canAA = true;
    static inline bool s_reqAA = false;
    std::shared_ptr<engine::RenderTarget> rt_RT;
    bool _useAA = false;
};

class UICamBG_RequestAA : public engine::Component {
public:
    std::string CommentAttr;
    void LateUpdate() override { UICamBG_FXAA::RequestAA(); }
    static void Reflect(engine::TypeBuilder<UICamBG_RequestAA>& b) {
        b.Field("CommentAttr", &UICamBG_RequestAA::CommentAttr);
    }
};
