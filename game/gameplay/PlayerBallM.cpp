/*
 * Takes the ball from hidden, to appearing at a marker, to play, and hides it again when it dies,
 * bursts or is cleared. StartAppear leads to appearNow after a delay; Update then watches the
 * height each frame and calls Dead once the ball has sunk far enough. Delays and position tweens
 * carry the instance id, while the presence fade has a key of its own, so a full stop has to kill
 * both. StartAppear cancels nothing itself, so the six-second drift begun by Dead must be over or
 * cleared before it.
 */
#include "game/gameplay/PlayerBallM.h"

#include "engine/app/Trace.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/ads/AdIStitialM.h"
#include "game/core/EffectLoaderM.h"
#include "game/core/GLevelM.h"
#include "game/core/GmStateM.h"
#include "game/core/LevelM.h"
#include "game/core/MainCamM.h"
#include "game/core/Markers.h"
#include "game/core/TwHelper.h"
#include "game/gameplay/BallBoundSound.h"
#include "game/persistence/LifeM.h"
#include "game/services/AnalyticM.h"
#include "game/services/AppSettingM.h"
#include "game/services/HapticM.h"
#include "game/services/SoundM.h"

using namespace engine;
using Ruvo::Sound::SoundM;

namespace {
const bool s_registered = RegisterComponent<PlayerBallM>("PlayerBallM");

void playSE(const char* name, glm::vec3 pos) {
    if (auto* se = SoundM::AuCon(name)) se->PlaySE_LV(pos, 1.0f, 1.0f, 0.0f);
}
} // namespace

void PlayerBallM::Reflect(TypeBuilder<PlayerBallM>& b) {
    b.Field("Rigid", &PlayerBallM::Rigid);
    b.Field("Col", &PlayerBallM::Col);
    b.Field("BoundSE", &PlayerBallM::BoundSE);
    b.Field("AppearLitTpl", &PlayerBallM::AppearLitTpl);
}

void PlayerBallM::readySton() {
    _tra = transform();
    // The body never sleeps (the physics layer keeps every body awake), so a resting ball follows a dent.
    ForceClearBall();
}

void PlayerBallM::releaseSton() {
    TwHelper::AllKillByID(InstanceId());
    Tweens::Kill(&_twtar_pv);
}

void PlayerBallM::SetRefMarker(MarkerRef* m) {
    _refMarker = m;
}

// False as soon as the ball is hidden, although GmSpcPos keeps changing for six seconds after a
// death, because the tweens go on moving the hidden transform.
bool PlayerBallM::CanUseAsTar() const {
    return gameObject()->ActiveSelf();
}

glm::vec3 PlayerBallM::GmSpcPos() const {
    return transform()->LocalPosition();
}

void PlayerBallM::setColliderEnabled(bool on) {
    if (SphereCollider* c = Col.Get()) c->SetEnabled(on);
}

// The kill comes first, or a fade still running would overwrite v on its next step.
void PlayerBallM::SetPresentVal(float v) {
    Tweens::Kill(&_twtar_pv);
    _presentVal = v;
}

// Stops the ball for the moment only: physics stays on, so gravity and contacts can move it again
// from the next step.
void PlayerBallM::ForceFreeze() {
    if (Rigidbody* r = Rigid.Get()) {
        r->SetVelocity(glm::vec3(0.0f));
        r->SetAngularVelocity(glm::vec3(0.0f));
    }
}

void PlayerBallM::ForceClearBall() {
    TwHelper::AllKillByID(InstanceId());
    // Clearing a ball that is in play costs a life, so this is tested before the object is
    // deactivated. Dead changes the state and hides the ball itself, so a clear after a death
    // takes no second life.
    if (gameObject()->ActiveSelf() && GmStateM::Cur() == GmState::Play)
        if (LifeM* l = LifeM::ST()) l->LoseLife(1);
    gameObject()->SetActive(false);
    _presentVal = 0.0f;
    Tweens::Kill(&_twtar_pv);
    transform()->SetLocalPosition(glm::vec3(0.0f, 2.0f, 0.0f));
}

void PlayerBallM::StartAppear(HCallback<> callback) {
    MarkerRef* m = _refMarker.Get();
    glm::vec3 at = m ? m->GmSpcPos() : glm::vec3(0.0f, 0.1f, 0.0f);
    transform()->SetLocalPosition(at);
    setColliderEnabled(false);
    if (EffectLoaderM* fx = EffectLoaderM::ST()) fx->MakeObj(AppearLitTpl, at);
    Ref<PlayerBallM> self = this;
    TwHelper::DelayActGT(InstanceId(), 0.5f, [self, callback] {
        if (self) self->appearNow(callback);
    });
}

void PlayerBallM::appearNow(HCallback<> callback) {
    MarkerRef* m = _refMarker.Get();
    // The marker is read again because it may have moved or gone during the half-second wait;
    // without one the ball keeps the spot StartAppear chose.
    glm::vec3 at = m ? m->GmSpcPos() : transform()->LocalPosition();
    transform()->SetLocalPosition(at);
    gameObject()->SetActive(true);
    SetPresentVal(1.0f);
    if (Rigidbody* r = Rigid.Get()) {
        // With gravity at 5 and drag ignored, the ball peaks about 0.064 up after 0.16 s and is
        // still 0.8 * 0.25 - 2.5 * 0.0625 = 0.044 above its start when the collider returns.
        r->SetVelocity(glm::vec3(0.0f, 0.8f, 0.0f));
        r->SetAngularVelocity(glm::vec3(0.0f));
    }
    if (EffectLoaderM* fx = EffectLoaderM::ST()) {
        fx->MakeRippleWithSize(at, 0.4f);
        fx->MakeItemAppearParticle(at + glm::vec3(0.0f, 0.02f, 0.0f));
    }
    playSE("SE_ItemAppearSoda", at);
    playSE("SE_RippleBallAppear", at);
    Trace::Emit("ball", "appear", at.x, at.z);
    Ref<PlayerBallM> self = this;
    // The ball hops up through its ground contact, then lands on it.
    TwHelper::DelayActGT(InstanceId(), 0.25f, [self] {
        if (self) self->setColliderEnabled(true);
    });
    // These 2 s follow the 0.5 s wait in StartAppear, which makes the 2.5 s total. Clearing the
    // ball earlier drops the callback.
    TwHelper::DelayActGT(InstanceId(), 2.0f, [callback] { HCallbackExtensions::NullSafe(callback); });
    HapticM::ImpactGmWeak(0.1f);
    bornTime = static_cast<float>(Time::GameTime());
}

void PlayerBallM::Update() {
    float y = transform()->LocalPosition().y;
    // Comparing with the previous height makes each step fire once per downward crossing. Past
    // -0.001 the collider goes off, so the ground no longer holds the ball and it falls on toward
    // -0.1. A jump from 0.01 to -0.05 in one frame triggers both steps.
    if (y < -0.001f && _preY >= -0.001f) setColliderEnabled(false);
    if (y < -0.03f && _preY >= -0.03f) playSE("SE_DeadPasha", transform()->LocalPosition());
    _preY = y;
    if (Trace::IsEnabled() && Time::FrameCount() % 30 == 0) {
        glm::vec3 p = transform()->LocalPosition();
        // Then where the main camera shows it, as fractions of the screen from the top left.
        Camera* cam = MainCamM::ST() ? MainCamM::ST()->Cam.Get() : nullptr;
        if (cam && cam->PixelWidth() > 0 && cam->PixelHeight() > 0) {
            glm::vec3 s = cam->WorldToScreenPoint(transform()->Position());
            Trace::Emit("ball", p.x, p.y, p.z, s.x / static_cast<float>(cam->PixelWidth()),
                        1.0f - s.y / static_cast<float>(cam->PixelHeight()));
        } else {
            Trace::Emit("ball", p.x, p.y, p.z);
        }
    }
    if (y <= -0.1f) Dead();
}

void PlayerBallM::Dead() {
    GmStateM::SetState(GmState::Dead);
    glm::vec3 p = transform()->LocalPosition();
    Rigidbody* rig = Rigid.Get();
    glm::vec3 v = rig ? rig->Velocity() : glm::vec3(0.0f);
    const glm::vec3 fwd(0.0f, 0.0f, 1.0f);
    // The particles point halfway between straight back along the path and straight up. For a ball
    // falling straight down both are up; one with almost no speed uses up alone, since a zero
    // vector gives no direction.
    glm::quat along = glm::length(v) > 1e-6f ? LookRotation(-v, fwd) : LookRotation(glm::vec3(0, 1, 0), fwd);
    glm::quat r = Slerp(along, LookRotation(glm::vec3(0.0f, 1.0f, 0.0f), fwd), 0.5f);
    if (EffectLoaderM* fx = EffectLoaderM::ST()) fx->MakeBallDeadParticle(p, r);
    playSE("SE_DeadSoda", p);
    HapticM::ImpactGmLight(0.05f);
    LifeM* life = LifeM::ST();
    if (life) life->LoseLife(1);
    if (AnalyticM* a = AnalyticM::ST()) a->Dead(p.x, p.z, static_cast<float>(Time::GameTime()) - bornTime);
    Trace::Emit("ball", "dead", p.x, p.z);
    gameObject()->SetActive(false);
    tweenPresentTo0();
    // The camera follows the (hidden) ball: the view sinks with the fall, then drifts upward.
    Ref<PlayerBallM> self = this;
    auto get = [self] { return self ? self->transform()->LocalPosition() : glm::vec3(0.0f); };
    auto set = [self](glm::vec3 q) {
        if (self) self->transform()->SetLocalPosition(q);
    };
    glm::vec3 dir = glm::length(v) > 1e-6f ? glm::normalize(v) : glm::vec3(0.0f);
    // A ball falling straight down sinks 0.15 + 0.15 = 0.3 in the first second. The second tween
    // waits that second out, then rises 0.8 over five, ending at the 6 s mark when the level is
    // told.
    Tweens::To<glm::vec3>(get, set, dir * 0.15f + glm::vec3(0.0f, -0.15f, 0.0f), 1.0f)
        .SetRelative()
        .SetEase(Ease::OutCubic)
        .SetId(InstanceId());
    Tweens::To<glm::vec3>(get, set, glm::vec3(0.0f, 0.8f, 0.0f), 5.0f)
        .SetRelative()
        .SetDelay(1.0f)
        .SetEase(Ease::InOutSine)
        .SetId(InstanceId());
    TwHelper::DelayActGT(InstanceId(), 6.0f, [] {
        if (GLevelM* g = GLevelM::ST())
            if (LevelM* lv = g->CurLvMger()) lv->EndedDeadAnim();
    });
    AppSettingM* s = AppSettingM::ST();
    AdIStitialM* ad = AdIStitialM::ST();
    // The life count is read after the loss above, so a death that leaves no life asks for no ad.
    // The conditions are tested now; only the request waits 2 s, and clearing the ball cancels it.
    if (life && life->LifeCnt() >= 1 && s && ad && s->Dat.Ads.IsShowAtDead == 1 && ad->CanUseAd())
        TwHelper::DelayActGT(InstanceId(), 2.0f, [] {
            if (AdIStitialM* a = AdIStitialM::ST()) a->RequestIStitialAd();
        });
}

// Unlike Dead, this takes no life, leaves the game state alone and starts no drift, so the hidden
// ball stays where it was.
void PlayerBallM::Explosion() {
    glm::vec3 p = transform()->LocalPosition();
    if (EffectLoaderM* fx = EffectLoaderM::ST()) fx->MakeBallGoalParticle(p);
    HapticM::ImpactGmLight(0.1f);
    gameObject()->SetActive(false);
    tweenPresentTo0();
}

// Fades from whatever the presence is now. The tween is filed under _twtar_pv and not the instance
// id, which is why clearing and releasing kill that key as well.
void PlayerBallM::tweenPresentTo0() {
    Tweens::Kill(&_twtar_pv);
    Ref<PlayerBallM> self = this;
    Tweens::To([self] { return self ? self->_presentVal : 0.0f; },
               [self](float v) {
                   if (self) self->_presentVal = v;
               },
               0.0f, 2.0f)
        .SetEase(Ease::InOutSine)
        .SetTarget(&_twtar_pv);
}
