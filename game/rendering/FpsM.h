#pragma once
// The smoothed frame rate: rises are followed fast, drops slowly, stalls (0.1 s or more) ignored. After
// creation, a resume and a screen-size change a few frames are skipped and the rate starts again from the
// target frame rate.
// Layering: game/rendering builds on the engine and game/core.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

class FpsM : public engine::Component {
public:
    static constexpr int SAMPLE_CNT = 15;
    static constexpr float REV_SAMPLE_CNT = 0.06666667f;

    static float FPS() { return _fps; }
    static int FpsInt() { return static_cast<int>(_fps); }
    // FPS over the application's target frame rate.
    static float FPS01();
    // One frame of dt unscaled seconds (the per-frame step; tests drive it directly).
    static void Sample(float dt);
    static void Ignore(int frames);
    static void ResetStatics();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnAppPause(bool paused) override;

    static void Reflect(engine::TypeBuilder<FpsM>&) {}

private:
    void OnScreenSizeChanged() { Ignore(5); }

    static inline float _fps = 60.0f;
    static inline int _ignoreCnt = 0;
};
