/*
 * Shows the goal item at a marker, draws the ball in and then plays the leaping exit. StartAppear
 * reveals the figure that OnEnable hid; FixedUpdate pulls the ball until arrive reports the hit,
 * and JumpAndDive then moves the item and switches it off. _isHitBall divides the two phases: once
 * it is set, the pull stops and the position no longer follows the marker. HitWithStar runs beside
 * this and touches only award, sound and colours. Tweens and delays share the instance id, so
 * OnDisable ends them together.
 */
#include "game/gameplay/ItemGoalCtrler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/PointLight.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/core/EffectLoaderM.h"
#include "game/core/Markers.h"
#include "game/core/RuvoExtensions.h"
#include "game/core/TwHelper.h"
#include "game/gameplay/ItemGoalSound.h"
#include "game/gameplay/PlayerBallM.h"
#include "game/persistence/AwardM.h"
#include "game/services/HapticM.h"
#include "game/services/SoundM.h"

#include <algorithm>
#include <cassert>

using namespace engine;
using Ruvo::Sound::SoundM;

namespace {
const bool s_registered = RegisterComponent<ItemGoalCtrler>("ItemGoalCtrler");

// The figure shader's tint.
constexpr const char* FIG_COLOR = "_Color";

void playSE(const char* name, glm::vec3 pos) {
    if (auto* se = SoundM::AuCon(name)) se->PlaySE_LV(pos, 1.0f, 1.0f, 0.0f);
}
} // namespace

void ItemGoalCtrler::Reflect(TypeBuilder<ItemGoalCtrler>& b) {
    b.Field("FigTra", &ItemGoalCtrler::FigTra);
    b.Field("Lit", &ItemGoalCtrler::Lit);
    b.Field("SoundCtrler", &ItemGoalCtrler::SoundCtrler);
    b.Field("AppearLitTpl", &ItemGoalCtrler::AppearLitTpl);
    b.Field("FigColYellow", &ItemGoalCtrler::FigColYellow);
    b.Field("LitColYellow", &ItemGoalCtrler::LitColYellow);
    b.Field("FigColHit", &ItemGoalCtrler::FigColHit);
    b.Field("LitColHit", &ItemGoalCtrler::LitColHit);
}

bool ItemGoalCtrler::CanUseAsTar() const {
    return gameObject()->ActiveInHierarchy();
}

// The rigidbody handle is filled together with the ball, so FixedUpdate has to call this before it
// uses _ballRig.
PlayerBallM* ItemGoalCtrler::ball() {
    // The ball lives in the main scene; an item made before it (tests, tools) finds it on first need.
    if (!_ball) {
        _ball = PlayerBallM::ST();
        if (PlayerBallM* b = _ball.Get()) _ballRig = b->Rigid;
    }
    return _ball.Get();
}

void ItemGoalCtrler::OnCreate() {
    _tra = transform();
    ball();
    // Every renderer of the figure (the crystal and its halo) takes the tints and the hide.
    _figParts.clear();
    if (Transform* fig = FigTra.Get()) {
        std::vector<MeshRenderer*> renders;
        fig->gameObject()->GetComponentsInChildren<MeshRenderer>(renders, true);
        for (MeshRenderer* r : renders) {
            FigPart part;
            part.render = r;
            // A copy of its own, so that tinting one item never tints another.
            if (const std::shared_ptr<Material>& shared = r->GetMaterial()) {
                part.mat = std::make_shared<Material>(*shared);
                r->SetMaterial(part.mat);
                part.colDefault = part.mat->GetColor(FIG_COLOR);
            }
            // A renderer without a material is still listed: it can be hidden and shown, while the
            // tint code skips it.
            _figParts.push_back(std::move(part));
        }
    }
    // Has to be read before OnEnable sets the light to black, or black would be taken as the
    // colour to restore.
    if (PointLight* lit = Lit.Get()) _litColDefault = lit->color;
}

void ItemGoalCtrler::setFigEnabled(bool on) {
    for (FigPart& p : _figParts)
        if (MeshRenderer* r = p.render.Get()) r->SetEnabled(on);
}

void ItemGoalCtrler::resetFigCols() {
    for (FigPart& p : _figParts)
        if (p.mat) p.mat->SetColor(FIG_COLOR, p.colDefault);
}

// Hides the item through its renderers and a black light while the object stays active, so that
// the delays and tweens of StartAppear can run before anything is seen.
void ItemGoalCtrler::OnEnable() {
    _distSqr = std::numeric_limits<float>::max();
    _isHitBall = false;
    _rotSpeed = ROTATE_SPEED;
    _timeHitConsider = 0.0f;
    resetFigCols();
    if (PointLight* lit = Lit.Get()) lit->color = Color::Black();
    setFigEnabled(false);
    RuvoExtensions::ResetTra(_tra);
    RuvoExtensions::ResetTra(FigTra.Get());
}

void ItemGoalCtrler::OnDisable() {
    TwHelper::AllKillByID(InstanceId());
    _refMarker = nullptr;
}

void ItemGoalCtrler::Update() {
    frameStep(Time::DeltaTime());
}

void ItemGoalCtrler::frameStep(float dt) {
    // The yaw is applied to the root, while the appearance animates the figure below it, so the
    // two turns add up without overwriting each other.
    _tra->Rotate(glm::vec3(0.0f, _rotSpeed * dt, 0.0f), Space::World);
    // Rides the ground as it deforms, until the ball has arrived.
    if (MarkerRef* m = _refMarker.Get(); m && !_isHitBall) _tra->SetLocalPosition(m->GmSpcPos());
}

void ItemGoalCtrler::StartAppear(HCallback<> callback, HCallback<> hitCallback, MarkerRef* marker) {
    assert(marker && "StartAppear needs the marker the goal item appears at");
    _refMarker = marker;
    // A step of zero time moves the item to the marker without turning it, so the appearance does
    // not begin at the old place.
    frameStep(0.0f);
    glm::vec3 at = marker->GmSpcPos();
    if (EffectLoaderM* fx = EffectLoaderM::ST()) fx->MakeObj(AppearLitTpl, at);

    const int id = InstanceId();
    Ref<ItemGoalCtrler> self = this;
    Ref<Transform> fig = FigTra;
    // The resting pose and the marker's height are read now and captured by value: the figure is
    // about to be displaced, and the marker may be gone when the delays fire.
    const float restY = fig ? fig->LocalPosition().y : 0.0f;
    const glm::vec3 restEuler = fig ? QuatToEuler(fig->LocalRotation()) : glm::vec3(0.0f);
    const float markerH = marker->HeightFromLand;
    // From the call, the figure shows at 0.35 s, the puff follows at 0.65 s and the callback at
    // 1.8 s. The rise ends at 1.35 s, but the figure goes on settling its turn until 5.35 s, well
    // after the callback.
    TwHelper::DelayActGT(id, 0.35f, [self, fig, id, restY, restEuler, markerH] {
        ItemGoalCtrler* me = self.Get();
        Transform* f = fig.Get();
        if (!me || !f) return;
        // The figure rises out of the ground...
        glm::vec3 p = f->LocalPosition();
        f->SetLocalPosition({p.x, -0.1f, p.z});
        Tweens::To([fig] { return fig ? fig->LocalPosition().y : 0.0f; },
                   [fig](float y) {
                       if (!fig) return;
                       glm::vec3 q = fig->LocalPosition();
                       fig->SetLocalPosition({q.x, y, q.z});
                   },
                   restY, 1.0f)
            .SetEase(Ease::OutCubic)
            .SetTarget(f)
            .SetId(id)
            .SetLink(me->Handle());
        // ...spinning down from a fast turn; the shortest-path mode settles it through a short turn.
        f->SetLocalRotation(EulerToQuat({0.0f, -1400.0f, 0.0f}));
        Tweens::Rotate([fig] { return fig ? fig->LocalRotation() : QUAT_IDENTITY; },
                       [fig](glm::quat q) {
                           if (fig) fig->SetLocalRotation(q);
                       },
                       restEuler, 5.0f, RotateMode::Fast)
            .SetEase(Ease::OutCubic)
            .SetTarget(f)
            .SetId(id)
            .SetLink(me->Handle());

        me->setFigEnabled(true);
        if (PointLight* lit = me->Lit.Get()) lit->color = me->_litColDefault;
        glm::vec3 pos = me->GmSpcPos();
        if (EffectLoaderM* fx = EffectLoaderM::ST()) fx->MakeRippleWithSize(pos, 0.3f);
        playSE("SE_RippleItemAppear", pos);
        TwHelper::DelayActGT(id, 0.3f, [self, markerH] {
            ItemGoalCtrler* it = self.Get();
            if (!it) return;
            glm::vec3 q = it->GmSpcPos();
            // The puff starts just above the ground, whatever the marker's height.
            if (EffectLoaderM* fx = EffectLoaderM::ST())
                fx->MakeItemAppearParticle(q + glm::vec3(0.0f, 0.02f - markerH, 0.0f));
            playSE("SE_ItemAppearSoda", q);
            HapticM::ImpactGmWeak(0.1f);
        });
    });
    TwHelper::DelayActGT(id, 1.8f, [callback] { HCallbackExtensions::NullSafe(callback); });
    _ballHitCallback = hitCallback;
}

void ItemGoalCtrler::FixedUpdate() {
    PlayerBallM* b = ball();
    if (_isHitBall || !b || !b->CanUseAsTar()) return;
    // Points from the ball to the item and is not normalised. Multiplied by VACUUM_POW over the
    // squared distance, it gives a pull that grows as one over the distance; once k reaches its
    // cap, the pull shrinks with the distance instead.
    glm::vec3 v = GmSpcPos() - b->GmSpcPos();
    _distSqr = glm::dot(v, v);
    if (_distSqr > VACUUM_DIST_SQR) return;
    // At exactly zero distance v is zero too, so the ball gets no push; the replacement keeps the
    // division below finite.
    if (_distSqr == 0.0f) _distSqr = VACUUM_MIN_DIST_SQR;

    float k = std::min(VACUUM_POW / _distSqr, VACUUM_MAX);
    // Game space is the world frame of the main scene, so v is also the world direction.
    if (Rigidbody* rig = _ballRig.Get()) rig->AddForce(v * k, ForceMode::Acceleration);
    _tra->Rotate(glm::vec3(0.0f, k * 0.1f, 0.0f), Space::World);

    // Besides a close touch, a ball that stays near for long enough also counts as arrived. Moving
    // back out into the outer pull range restarts the count.
    if (_distSqr > HIT_CONSIDER_DIST_SQR)
        _timeHitConsider = 0.0f;
    else
        _timeHitConsider += Time::FixedDeltaTime();
    if (_distSqr < HIT_DIST_SQR || _timeHitConsider > HIT_CONSIDER_SEC) arrive();
}

void ItemGoalCtrler::arrive() {
    // Set before the callback, so whatever the callback starts already finds the item released
    // from its marker and the pull ended.
    _isHitBall = true;
    HCallbackExtensions::NullSafe(_ballHitCallback);
    // Four to five turns per second, that is 1440 to 1800 degrees; OnEnable puts the normal speed
    // back.
    _rotSpeed = Random::Range(4.0f, 5.0f) * 360.0f;
    playSE("SE_HitItem", GmSpcPos());
    playSE("SE_HitItemSoda", GmSpcPos());
}

// Expects the ball to have arrived: before that, frameStep would write the marker's position over
// the jump each frame.
void ItemGoalCtrler::JumpAndDive(HCallback<> callback) {
    const int id = InstanceId();
    _jmpStY = _tra->LocalPosition().y;
    _jmpT = -1.0f;
    Ref<ItemGoalCtrler> self = this;
    // Rises JUMP_H at mid-time and ends 0.1 below where it started: a parabola, steeper on the way down.
    Tweens::To([self] { return self ? self->_jmpT : 1.0f; },
               [self](float t) {
                   ItemGoalCtrler* me = self.Get();
                   if (!me) return;
                   me->_jmpT = t;
                   glm::vec3 p = me->_tra->LocalPosition();
                   // Time runs evenly from -1 to 1. At -1 the offset is 0, at -0.5 it is 0.75 of
                   // JUMP_H, at 0 the full JUMP_H, and at 1 it is JUMP_H - 0.5. Both branches give
                   // zero at t = 0, so the curve has no step at the top.
                   p.y = me->_jmpStY + JUMP_H - t * t * (t < 0.0f ? JUMP_H : 0.5f);
                   me->_tra->SetLocalPosition(p);
               },
               1.0f, JUMP_TIME)
        .SetEase(Ease::Linear)
        .SetTarget(this)
        .SetId(id)
        .SetLink(Handle());
    TwHelper::DelayActGT(id, 0.88f, [self] {
        if (self) playSE("SE_ItemDive", self->GmSpcPos());
    });
    TwHelper::DelayActGT(id, 0.867f, [self] {
        if (EffectLoaderM* fx = EffectLoaderM::ST(); fx && self) fx->MakeGoalDiveRipple(self->GmSpcPos());
    });
    TwHelper::DelayActGT(id, JUMP_TIME, [self, callback] {
        HapticM::ImpactGmWeak(0.0f);
        HapticM::ImpactGmLight(0.2f);
        // The callback runs even if the item is gone, and before the item is switched off, since
        // that ends its remaining tweens and delays.
        HCallbackExtensions::NullSafe(callback);
        if (self) self->gameObject()->SetActive(false);
    });
    if (ItemGoalSound* s = SoundCtrler.Get()) s->HitWithBall();
}

void ItemGoalCtrler::tweenCols(std::optional<Color> fig, Color lit, float dur, Ease ease, float delay) {
    for (FigPart& p : _figParts) {
        if (!p.mat) continue;
        // A weak pointer, so that a running tween does not keep the material alive; once it is
        // gone the setter does nothing.
        std::weak_ptr<Material> weak = p.mat;
        // Without a figure colour each part goes back to its own default, which may differ from
        // part to part; with one, all parts take the same colour.
        const glm::vec4 to = (fig ? *fig : p.colDefault).ToVec4();
        Tweens::To<glm::vec4>(
            [weak] {
                std::shared_ptr<Material> m = weak.lock();
                return m ? m->GetColor(FIG_COLOR).ToVec4() : glm::vec4(0.0f);
            },
            [weak](glm::vec4 c) {
                if (std::shared_ptr<Material> m = weak.lock()) m->SetColor(FIG_COLOR, Color(c));
            },
            to, dur)
            .SetEase(ease)
            .SetDelay(delay)
            .SetTarget(p.mat.get())
            .SetId(InstanceId())
            .SetLink(Handle());
    }
    if (PointLight* l = Lit.Get()) {
        Ref<PointLight> light = l;
        Tweens::To<glm::vec4>([light] { return light ? light->color.ToVec4() : glm::vec4(0.0f); },
                              [light](glm::vec4 c) {
                                  if (light) light->color = Color(c);
                              },
                              lit.ToVec4(), dur)
            .SetEase(ease)
            .SetDelay(delay)
            .SetTarget(l)
            .SetId(InstanceId())
            .SetLink(Handle());
    }
}

void ItemGoalCtrler::HitWithStar() {
    AwardM* award = AwardM::ST();
    // Counted first, so that the completeness test below includes this star.
    if (award) award->StarHitGoal();
    // Stops the colour tweens of an earlier star, whose fade back would fight the new flash. They
    // are killed by target, not by id, because the id would also stop the jump and its delays.
    for (FigPart& p : _figParts)
        if (p.mat) Tweens::Kill(static_cast<const void*>(p.mat.get()));
    if (PointLight* l = Lit.Get()) Tweens::Kill(static_cast<const void*>(l));
    playSE("SE_HitStarWithGoal", GmSpcPos());
    if (award && award->IsCompStar()) {
        playSE("SE_CorrectedAllGems", GmSpcPos());
        tweenCols(FigColYellow, LitColYellow, 0.8f, Ease::OutBack, 0.0f);
    } else {
        // A flash: 0.1 s to the hit colours, then, delayed by that same 0.1 s, 0.5 s back to the
        // defaults. The completed case above has no way back, so the yellow stays.
        tweenCols(FigColHit, LitColHit, 0.1f, Ease::OutQuad, 0.0f);
        tweenCols(std::nullopt, _litColDefault, 0.5f, Ease::OutQuad, 0.1f);
    }
}
