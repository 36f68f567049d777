#pragma once
// The ball's bounce sound: each physics step it compares the ball's velocity with the previous step's and,
// while the ball lies on its ground contact, plays "SE_BallBounce" for a large enough change, louder and
// higher the harder the knock, with a small haptic pulse. A landing or a change above 0.45 re-arms it at
// once; otherwise it plays at most once per Interval frames. The goal item's tones lower ItemDistVol, so
// that bounces fade (and stop vibrating) as the ball nears the goal.

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

#include <glm/glm.hpp>

namespace engine {
class Rigidbody;
class SphereCollider;
} // namespace engine
namespace Ruvo::Sound {
class AuCon;
}

class BallBoundSound : public engine::Component {
public:
    // A velocity change above this (0.45 squared) re-arms the sound at once.
    static constexpr float REARM_CHANGE_SQR = 0.2025f;

    engine::Ref<engine::Transform> GndCollider; // the ground-contact plate
    engine::Ref<engine::Rigidbody> Rigid;
    engine::Ref<engine::SphereCollider> Col;
    float MinImp = 0.12f; // velocity change (m/s) below which nothing is heard
    float MaxImp = 1.6f;  // velocity change for full volume and pitch
    int Interval = 6;     // frames between two sounds at least
    float MinPit = 0.8f;
    float MaxPit = 1.1f;
    float MinVol = 0.1f;
    float MaxVol = 0.6f;

    // Volume factor 0..1 on every bounce; 1 on enable.
    float ItemDistVol() const { return _itemDistVol; }
    void SetItemDistVol(float v) { _itemDistVol = v; }

    void OnCreate() override;
    void OnEnable() override;
    void FixedUpdate() override;

    static void Reflect(engine::TypeBuilder<BallBoundSound>& b);

private:
    engine::Ref<engine::Transform> _tra;
    int _nextFrame = 0;   // frame from which the next sound may play
    float _sqrtTh = 0.0f; // MinImp squared
    float _landDistPow2 = 0.0f;
    glm::vec3 _preVel{0.0f};
    bool _isLand = false;
    glm::vec3 _velChange{0.0f};
    float _itemDistVol = 1.0f;
    engine::Ref<Ruvo::Sound::AuCon> _se; // the cue, in the sound manager's library
};
