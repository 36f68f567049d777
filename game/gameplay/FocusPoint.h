#pragma once
// A fixed focus target: the point of its own object (game space), or the ground below it raised a little.
// The main scene puts one at the ground's centre as the camera's target before any level sets one.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "game/gameplay/IFocus.h"

class FocusPoint : public engine::Component, public IFocus {
public:
    bool _isLanding = true;      // focus on the ground below the point instead of the point itself
    float _landH = 0.05f;        // height above the ground when landing, world units
    float _fcusPw = 0.5f;        // 0..1, see IFocus::FocusPower
    bool _isSetCamPos = false;   // prescribe the camera position below
    float _camAngRate = 0.3248f; // 0..1, the camera's angle rate for that position (1: straight down)
    float _camDist = 1.0f;       // times the camera's base distance
    float _camDir = 0.0f;        // degrees about the up axis, added to the camera's base heading

    bool UsePeek() const override { return false; }
    glm::vec3 FocusPos() override;
    float FocusPower() const override { return _fcusPw; }
    bool UseUniqueCamPos() const override { return _isSetCamPos; }
    glm::vec3 UniqueCamPos() override;

    // The point's game-space position (its world position here; level markers convert from sculpt space).
    virtual glm::vec3 GmSpcPos() const;

    static void Reflect(engine::TypeBuilder<FocusPoint>& b);

private:
    int _lastFrm = -1; // frame of _lastFPos, so the ground is read at most once a frame
    glm::vec3 _lastFPos{0.0f};
    glm::vec3 _offsetV{0.0f}; // camera offset from the focus, made on first use and then kept
};
