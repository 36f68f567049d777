#pragma once
// A full-size capture of the world for UI that shows the game ("_CapCamTex"): taken when the component is
// enabled and again after every screen-size change; its memory is freed when the component is disabled.
// Layering: game/rendering builds on the engine and game/core.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

#include <memory>

namespace engine {
class RenderTarget;
}

class UIMainCamCapture : public engine::Component {
public:
    static inline std::shared_ptr<engine::RenderTarget> s_capRT;

    void OnEnable() override;
    void OnDisable() override;
    // Resizes the capture to the drawing destination size and draws the world into it.
    void Capture();

    static void Reflect(engine::TypeBuilder<UIMainCamCapture>&) {}
};
