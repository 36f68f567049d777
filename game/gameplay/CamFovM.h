#pragma once
// The cameras' field of view from the screen's shape: a 35-degree view taken across the short side in
// portrait (so a phone held upright sees the same width of ground as one held sideways), adjusted a little
// for long screens; the play camera also widens while fast-forward runs.

#include "engine/core/Reflect.h"
#include "game/core/StonBase.h"

namespace engine {
class Camera;
}

// The field of view for a base angle on a screen: landscapeWiden is 0.2 for the play camera, 0.6 for the
// UI's.
float FovForScreen(float baseDeg, bool landscape, float aspectWH, float aspectHW, float landscapeWiden);

class CamFovM : public StonComponent<CamFovM> {
public:
    static constexpr float FIELD_OF_VIEW = 35.0f;

    void ResetFov();
    // Widens the view over 7 s while fast-forward runs; RestoreFov narrows it back over 0.8 s.
    void ExtendFOV();
    void RestoreFov();
    float CoefFF() const { return _coef_FF; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    void initedSton() override {}
    void readySton() override;
    void releaseSton() override {}

private:
    void TweenCoef(float to, float dur);

    engine::Ref<engine::Camera> _cam;
    float _coef_FF = 1.0f;
};

class UICamFovM : public engine::Component {
public:
    static constexpr float FIELD_OF_VIEW = 35.0f;

    void ResetFov();
    void OnEnable() override;
    void OnDisable() override;
};
