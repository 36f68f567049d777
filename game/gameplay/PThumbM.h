#pragma once
// The thumb: the player's only control. A soft cursor over the ground, pushed with momentum by drags on the
// whole-screen touch area; the faster it moves the more active it gets, and its activity sets how deep the
// dent is that its figure presses into the ground (drawn by the sculpt camera). Runs on real time, so it
// moves the same whatever the game's time scale, and freezes while the game is paused.
//
// The thumb's object lives under a frame at sculpt space's origin: its local position is in game space.

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "game/core/StonBase.h"
#include "game/gameplay/ITarget.h"

namespace engine {
class ParticleSystem;
struct PointerEventData;
} // namespace engine
class PThumRay;

class PThumbM : public StonComponent<PThumbM>, public ITarget {
public:
    static constexpr float MAX_VELOCITY = 6.0f;           // game units per second
    static constexpr float SQR_DIST_TAP_RIPPLE = 0.0004f; // squared tap travel, in short screen sides

    engine::Ref<engine::ParticleSystem> Bubble; // bubbles at the ground point while no finger is down
    engine::Ref<PThumRay> Ray;                  // the ray of light below the thumb
    float TILT_DAMP = 20.0f;                    // per second

    // A drag step: the pointer's movement since the last event, in pixels.
    void TchDrag(const engine::PointerEventData& p);
    // The finger lifted (or the touch was reset); a short, small touch makes a ripple.
    void TchEnd(const engine::PointerEventData& p);
    void ForceActivityZero();
    void ForceBubbleClear();
    void BeforeRedrawSetting();
    float GetSliderVal(int id) const;
    void SetSliderVal(int id, float v);

    glm::vec3 SurfacePos() const { return _landPos; }
    glm::vec3 CorePos() const { return _corePos; }
    float Activity() const { return _activity; }
    glm::vec3 Velocity() const { return _velocity; }
    // As a target of region switches.
    bool CanUseAsTar() const override { return true; }
    glm::vec3 GmSpcPos() const override { return _corePos; }

    void LateUpdate() override;
    // One figure update of dt real seconds (0 freezes the thumb where it is).
    void UpdateFigure(float dt);

    static void Reflect(engine::TypeBuilder<PThumbM>& b);

protected:
    // The registered thumb listens to the touch area's steering and to the ground's redraws.
    void initedSton() override;
    void readySton() override;
    void releaseSton() override;

private:
    void Ripple();
    float MvSpd() const;
    float MvAcc() const;

    engine::Ref<engine::Transform> tra;
    glm::vec3 _landPos{0.0f};
    glm::vec3 _corePos{0.0f};
    glm::vec3 _tiltVDamped{0.0f};
    float _activity = 0.0f;
    glm::vec3 _velocity{0.0f};
    double _lastRippleTime = -1e9;
};
