/*
 * Turns jumps in the ball's velocity into bounce sounds. OnCreate prepares the squared limits and
 * the cue. FixedUpdate then refreshes the landing state and the stored velocity before it decides
 * whether to play, because the next step compares against both. _nextFrame holds repeats back and
 * is cleared by a landing or a hard knock.
 */
#include "game/gameplay/BallBoundSound.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"
#include "game/core/MathH.h"
#include "game/services/HapticM.h"
#include "game/services/SoundM.h"

#include <cmath>

using namespace engine;
using Ruvo::Sound::SoundM;

namespace {
const bool s_registered = RegisterComponent<BallBoundSound>("BallBoundSound");
} // namespace

void BallBoundSound::Reflect(TypeBuilder<BallBoundSound>& b) {
    b.Field("GndCollider", &BallBoundSound::GndCollider);
    b.Field("Rigid", &BallBoundSound::Rigid);
    b.Field("Col", &BallBoundSound::Col);
    b.Field("MinImp", &BallBoundSound::MinImp);
    b.Field("MaxImp", &BallBoundSound::MaxImp);
    b.Field("Interval", &BallBoundSound::Interval);
    b.Field("MinPit", &BallBoundSound::MinPit);
    b.Field("MaxPit", &BallBoundSound::MaxPit);
    b.Field("MinVol", &BallBoundSound::MinVol);
    b.Field("MaxVol", &BallBoundSound::MaxVol);
}

void BallBoundSound::OnCreate() {
    _tra = transform();
    // Squared once here, so a MinImp changed later moves the volume and pitch ranges but not this
    // threshold.
    _sqrtTh = MinImp * MinImp;
    // The ball counts as landed while its centre is within four radii of the contact plate.
    float r = Col ? Col->radius : 0.0f;
    _landDistPow2 = (4.0f * r) * (4.0f * r);
    _se = SoundM::AuCon("SE_BallBounce");
}

void BallBoundSound::OnEnable() {
    _itemDistVol = 1.0f;
}

void BallBoundSound::FixedUpdate() {
    Rigidbody* rig = Rigid.Get();
    Transform* gnd = GndCollider.Get();
    if (!rig || !gnd) return;
    const int frame = Time::FrameCount();

    glm::vec3 toGnd = gnd->Position() - _tra->Position();
    bool wasLand = _isLand;
    _isLand = glm::dot(toGnd, toGnd) <= _landDistPow2;
    if (_isLand && !wasLand) _nextFrame = 0;

    glm::vec3 vel = rig->Velocity();
    _velChange = vel - _preVel;
    // Stored in the air too, so that a landing is compared with the step just before it and not
    // with an old velocity.
    _preVel = vel;
    float changeSqr = glm::dot(_velChange, _velChange);
    if (changeSqr > REARM_CHANGE_SQR) _nextFrame = 0;

    SphereCollider* col = Col.Get();
    if (!_isLand || frame < _nextFrame || !col || !col->Enabled() || changeSqr <= _sqrtTh) return;

    float m = std::sqrt(changeSqr);
    // A change of 0.86 lies midway between 0.12 and 1.6, so with the default fields it gives
    // volume 0.35 and pitch 0.95.
    float vol = MathH::LerpWithCrop(m, MinImp, MaxImp, MinVol, MaxVol) * _itemDistVol;
    float pit = MathH::LerpWithCrop(m, MinImp, MaxImp, MinPit, MaxPit);
    if (!_se) _se = SoundM::AuCon("SE_BallBounce");
    if (Ruvo::Sound::AuCon* se = _se.Get()) se->PlaySE_LV(_tra->Position(), vol, pit, 0.0f);
    // After a sound in frame 100 with Interval 6, softer knocks wait until frame 106.
    _nextFrame = frame + Interval;
    // Near the goal the tones take over: no vibration for the faded bounces.
    if (_itemDistVol > 0.99f) HapticM::impactPw(MathH::LerpWithCrop(m, MinImp, 2.0f, 0.0f, 0.5f));
}
