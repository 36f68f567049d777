/*
 * Flies a star by adding an acceleration to a damped velocity in every LateUpdate, with the
 * acceleration blending from a random upward push to a pull toward the goal item. OnEnable sets up
 * the whole flight and subscribes to game state changes; OnDisable undoes both. A flight ends in
 * arrive, reached either by coming close enough or by the switch to Goal, or it ends silently when
 * the goal item is gone.
 */
#include "game/gameplay/ItemStarCtrler.h"

#include "engine/app/Trace.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/math/Math.h"
#include "engine/time/Time.h"
#include "game/core/EffectLoaderM.h"
#include "game/core/GLevelM.h"
#include "game/core/LevelM.h"
#include "game/core/MathH.h"
#include "game/gameplay/ItemGoalCtrler.h"
#include "game/gameplay/ItemGoalSound.h"

#include <cmath>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<ItemStarCtrler>("ItemStarCtrler");

glm::vec3 lerp3(glm::vec3 a, glm::vec3 b, float t) {
    return a + (b - a) * t;
}

// A vector of almost no length gives zero instead of a division that would yield NaN.
glm::vec3 normalised(glm::vec3 v) {
    const float l = glm::length(v);
    return l > 1e-8f ? v / l : glm::vec3(0.0f);
}

glm::quat lookAlong(glm::vec3 dir) {
    const glm::vec3 d = normalised(dir);
    if (d == glm::vec3(0.0f)) return QUAT_IDENTITY;
    // The up vector must not be parallel to the direction, so within about 8 degrees of vertical
    // the z axis takes over from y.
    return LookRotation(d, std::abs(d.y) > 0.99f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f));
}

ItemGoalCtrler* currentGoalItem() {
    GLevelM* g = GLevelM::ST();
    LevelM* lv = g ? g->CurLvMger() : nullptr;
    ItemGoalCtrler* goal = lv ? lv->GoalItem() : nullptr;
    return goal && goal->CanUseAsTar() ? goal : nullptr;
}
} // namespace

void ItemStarCtrler::Reflect(TypeBuilder<ItemStarCtrler>& b) {
    b.Field("PtclHit", &ItemStarCtrler::PtclHit);
    b.Field("UpPow", &ItemStarCtrler::UpPow);
    b.Field("UpPowRand", &ItemStarCtrler::UpPowRand);
    b.Field("UpTimeMin", &ItemStarCtrler::UpTimeMin);
    b.Field("UpTimeMax", &ItemStarCtrler::UpTimeMax);
    b.Field("UpTimeRand", &ItemStarCtrler::UpTimeRand);
    b.Field("ToGoalPowFur", &ItemStarCtrler::ToGoalPowFur);
    b.Field("ToGoalPowNear", &ItemStarCtrler::ToGoalPowNear);
    b.Field("FarDistance", &ItemStarCtrler::FarDistance);
    b.Field("NearDistance", &ItemStarCtrler::NearDistance);
    b.Field("HitDistance", &ItemStarCtrler::HitDistance);
    b.Field("VeloReduce", &ItemStarCtrler::VeloReduce);
    b.Field("SizeMin", &ItemStarCtrler::SizeMin);
    b.Field("SizeMax", &ItemStarCtrler::SizeMax);
}

void ItemStarCtrler::OnEnable() {
    // Stored before the goal check because OnDisable writes it back; on the early exit below it
    // would otherwise restore a position from an earlier flight.
    _testPos = transform()->Position();
    _goalItem = currentGoalItem();
    if (!_goalItem) {
        // Nothing to fly to.
        _isAlive = false;
        gameObject()->SetActive(false);
        return;
    }
    _isAlive = true;
    _velocity = glm::vec3(0.0f);
    const glm::quat heading = AngleAxisDeg(Random::Range(0.0f, 360.0f), {0.0f, 1.0f, 0.0f});
    // With the defaults this is 0.00006 to 0.00008 upward and at most 0.00002 sideways. The
    // heading turns about y, so it changes only the sideways direction.
    const glm::vec3 push = glm::vec3(0.0f, 1.0f, 0.0f) * (UpPow + Random::Range(0.0f, UpPowRand)) * 0.01f +
                           glm::vec3(0.0f, 0.0f, 1.0f) * Random::Range(0.0f, 0.00002f);
    _veloUp = heading * push;
    _dF = FarDistance * FarDistance;
    _dN = NearDistance * NearDistance;
    _dH = HitDistance * HitDistance;
    _time = 0.0f;
    // One delay shifts both ends, so the blend keeps its length, 1.1 s by default.
    const float t = Random::Range(0.0f, UpTimeRand);
    _upTimeMin = UpTimeMin + t;
    _upTimeMax = UpTimeMax + t;
    GmStateM::AddEventStateChanged(GmStateM::Evt::Make(this, &ItemStarCtrler::onStateChanged));
}

void ItemStarCtrler::OnDisable() {
    transform()->SetPosition(_testPos);
    _isAlive = false;
    GmStateM::RemEventStateChanged(GmStateM::Evt::Make(this, &ItemStarCtrler::onStateChanged));
}

void ItemStarCtrler::LateUpdate() {
    if (!_isAlive) return;
    ItemGoalCtrler* goal = _goalItem.Get();
    if (!goal) {
        // The goal item went away with its level: the star has nowhere to go.
        _isAlive = false;
        gameObject()->SetActive(false);
        return;
    }
    Transform* tra = transform();
    const float dt = Time::DeltaTime();
    // The star's clock runs at double speed with the ball within 0.12 of the goal and at normal
    // speed from 0.18. The blend is linear in the squared distance: 0.0234, about 0.153 away,
    // gives 1.5.
    const float k = MathH::LerpWithCrop(goal->DistBallSqr(), ItemGoalSound::DIST_SQR_NER,
                                        ItemGoalSound::DIST_SQR_MID, 2.0f, 1.0f);
    _time += k * dt;
    // Elapsed time in units of 1/60 s: 1 at 60 fps, 2 at 30 fps, doubled again when k is 2.
    const float p = k * dt * 60.0f;
    const glm::vec3 goalPos = goal->GmSpcPos();
    const glm::vec3 v = goalPos - tra->Position();
    // The power keeps the damping independent of frame rate: two units at once keep 0.96 * 0.96 =
    // 0.9216. Against the near pull of 0.0005, the speed settles around 0.0125 per unit.
    _velocity *= std::pow(VeloReduce, p);
    const glm::vec3 pull =
        normalised(v) * MathH::LerpWithCrop(glm::dot(v, v), _dN, _dF, ToGoalPowNear, ToGoalPowFur);
    // With no random delay the default blend is all push up to 0.9 s, half and half at 1.45 s and
    // all pull from 2 s.
    const float w = MathH::LerpWithCrop(_time, _upTimeMin, _upTimeMax, 0.0f, 1.0f);
    _velocity += lerp3(_veloUp, pull, w) * p;
    tra->SetPosition(tra->Position() + _velocity * p);
    // Measured after the move; its negative points from the goal back to the star, so the flash
    // faces outward.
    const glm::vec3 left = goalPos - tra->Position();
    if (glm::dot(left, left) < _dH) {
        arrive(tra->Position(), -left);
        return;
    }
    tra->SetLocalScale(glm::vec3(Random::Range(SizeMin, SizeMax)));
}

// The star may still be far off, so its flash is placed on the sphere of HitDistance around the
// goal, on the star's side.
void ItemStarCtrler::onStateChanged(GmState cur, GmState) {
    if (cur != GmState::Goal || !_isAlive) return;
    ItemGoalCtrler* goal = _goalItem.Get();
    if (!goal) return;
    const glm::vec3 g = goal->GmSpcPos();
    const glm::vec3 dir = normalised(transform()->Position() - g);
    arrive(g + dir * HitDistance, dir);
}

void ItemStarCtrler::arrive(glm::vec3 pos, glm::vec3 dir) {
    // Cleared first so that neither LateUpdate nor a state change can make the same star arrive
    // twice.
    _isAlive = false;
    if (EffectLoaderM* fx = EffectLoaderM::ST()) fx->MakeObj(PtclHit, pos, lookAlong(dir));
    Trace::Emit("star", "arrive");
    if (ItemGoalCtrler* goal = _goalItem.Get()) goal->HitWithStar();
    gameObject()->SetActive(false);
}
