#pragma once
// The ball: the piece the player steers without touching it. A rigid body with a sphere collider under the
// world's gravity, resting on a ground-contact plate (GndColliderForParent) that follows it over the
// height field, so a dent pressed by the thumb tilts the plate and the ball rolls into it. One ball for the
// whole game, in the main scene, reused by every level; its local position is in game space.
//
// Physical settings live in its scene object (content/templates/gameplay/Ball.json): radius 0.02 (a
// marble of 4 cm on the 1 x 1 ground patch), mass 0.05 kg, drag 0.25 /s (the rolling resistance of soft
// clay), angular drag 0.6; the main scene's gravity is (0, -5, 0), about half of earth's: the appearance
// hop (0.8 m/s up, collider off for 0.25 s) must not come down through the ground before the collider is
// back, and the ball reads as a small heavy marble that a player can still catch with a dent. Layering:
// game/gameplay builds on game/core, game/ground, game/rendering, game/persistence, game/services,
// game/ads and game/ui.

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "game/core/HCallback.h"
#include "game/core/StonBase.h"
#include "game/gameplay/IFocus.h"
#include "game/gameplay/ITarget.h"

#include <array>

namespace engine {
class Rigidbody;
class SphereCollider;
} // namespace engine
class MarkerRef;
class BallBoundSound;

class PlayerBallM : public StonComponent<PlayerBallM>, public IFocus, public ITarget {
public:
    engine::Ref<engine::Rigidbody> Rigid;
    engine::Ref<engine::SphereCollider> Col;
    engine::Ref<BallBoundSound> BoundSE;
    engine::TemplateRef AppearLitTpl; // the light where the ball is about to appear

    void SetRefMarker(MarkerRef* m);
    // Appears at the marker; callback runs once the ball may be played (2.5 s later).
    void StartAppear(HCallback<> callback);
    void Dead();
    void Explosion();
    void ForceClearBall();
    void ForceFreeze();

    // The ball's presence: 1 in play, fading to 0 after it has gone. Setting it cancels the fade.
    float PresentVal() const { return _presentVal; }
    void SetPresentVal(float v);

    bool CanUseAsTar() const override;
    glm::vec3 GmSpcPos() const override;
    engine::Transform* Tra() const { return _tra; }
    float BornTime() const { return bornTime; }

    bool UsePeek() const override { return true; }
    glm::vec3 FocusPos() override { return GmSpcPos(); }
    float FocusPower() const override { return 0.5f; }
    bool UseUniqueCamPos() const override { return false; }
    glm::vec3 UniqueCamPos() override { return glm::vec3(1.0f); }

    void Update() override;

    static void Reflect(engine::TypeBuilder<PlayerBallM>& b);

protected:
    void initedSton() override {}
    void readySton() override;
    void releaseSton() override;

private:
    void appearNow(HCallback<> callback);
    void setColliderEnabled(bool on);
    void tweenPresentTo0();

    engine::Ref<engine::Transform> _tra;
    engine::Ref<MarkerRef> _refMarker;
    float _presentVal = 0.0f;
    std::array<int, 1> _twtar_pv{}; // key object of the presence tweens
    float bornTime = 0.0f;
    float _preY = 0.1f;
};
