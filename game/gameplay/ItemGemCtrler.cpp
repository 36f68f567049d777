/*
 * Runs one gem as a small state machine driven from Update: waiting until items may be made, being
 * born, collectable, then hit or cleared. Each frame the gem first moves to its marker and works
 * out whether it is over the patch, because the later steps and the stacked gems read that flag.
 * State changes after OnEnable go through changeState, which passes them on to the stacked gems
 * made in SetMarker. Tweens and delays carry the instance id, so OnDisable can drop them together.
 * Both hit and clear end by switching the object off.
 */
#include "game/gameplay/ItemGemCtrler.h"

#include "engine/app/Trace.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/math/Math.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/core/EffectComponents.h"
#include "game/core/EffectLoaderM.h"
#include "game/core/RuvoExtensions.h"
#include "game/core/TwHelper.h"
#include "game/gameplay/ItemGemForAdd.h"
#include "game/gameplay/PlayerBallM.h"
#include "game/ground/DFolderM.h"
#include "game/ground/HMapM.h"
#include "game/persistence/AwardM.h"
#include "game/services/HapticM.h"
#include "game/services/SoundM.h"

#include <cmath>

using namespace engine;
using Ruvo::Sound::SoundM;

namespace {
const bool s_registered = RegisterComponent<ItemGemCtrler>("ItemGemCtrler");

constexpr glm::vec3 UP{0.0f, 1.0f, 0.0f};

// Turned so that its forward (z) axis points along n; ground normals never point along -z.
glm::quat lookAlong(glm::vec3 n) {
    // The second argument is the up hint and must not be parallel to n. For flat ground, n is
    // straight up and the hint lies at a right angle to it.
    return LookRotation(n, {0.0f, 0.0f, -1.0f});
}

// Scales t to s over dur seconds after delay, in-out-sine, tagged with id and t itself.
void tweenScale(int id, Transform* t, float s, float dur, float delay) {
    if (!t) return;
    // The lambdas hold a handle and test it on each call, as the transform may go away while the
    // tween runs. The target tag lets clear stop this one scale; the id lets OnDisable stop
    // everything the gem started.
    Ref<Transform> tra = t;
    Tweens::To<glm::vec3>([tra] { return tra ? tra->LocalScale() : glm::vec3(0.0f); },
                          [tra](glm::vec3 v) {
                              if (tra) tra->SetLocalScale(v);
                          },
                          glm::vec3(s), dur)
        .SetEase(Ease::InOutSine)
        .SetDelay(delay)
        .SetTarget(t)
        .SetId(id);
}

// Turns t by deg (Euler degrees about its own axes, added to where it starts) over dur after delay.
void tweenTurn(int id, Transform* t, glm::vec3 deg, float dur, float delay, Ease ease) {
    if (!t) return;
    Ref<Transform> tra = t;
    // What is tweened is a progress from 0 to 1 that scales the angle, because a quaternion cannot
    // hold more than a full turn. With 800 degrees, progress 0.25 gives 200 and 1 gives two turns
    // plus 80. The progress is shared because the getter and the setter both outlive this call.
    auto from = std::make_shared<glm::quat>(t->LocalRotation());
    auto turned = std::make_shared<float>(0.0f);
    Tweens::To([turned] { return *turned; },
               [tra, from, turned, deg](float k) {
                   *turned = k;
                   if (tra) tra->SetLocalRotation(*from * EulerToQuat(deg * k));
               },
               1.0f, dur)
        .SetEase(ease)
        .SetDelay(delay)
        .SetTarget(t)
        .SetId(id);
}
} // namespace

void ItemGemCtrler::Reflect(TypeBuilder<ItemGemCtrler>& b) {
    b.Field("GrpHTra", &ItemGemCtrler::GrpHTra);
    b.Field("GrpSubGO", &ItemGemCtrler::GrpSubGO);
    b.Field("GrpFigTra", &ItemGemCtrler::GrpFigTra);
    b.Field("GrpTwRot", &ItemGemCtrler::GrpTwRot);
    b.Field("GrpSelfRot", &ItemGemCtrler::GrpSelfRot);
    b.Field("GrpShdTra", &ItemGemCtrler::GrpShdTra);
    b.Field("ShdRender", &ItemGemCtrler::ShdRender);
    b.Field("PtclBirth", &ItemGemCtrler::PtclBirth);
    b.Field("PtclHitBall", &ItemGemCtrler::PtclHitBall);
    b.Field("PtclClear", &ItemGemCtrler::PtclClear);
    b.Field("TplStar", &ItemGemCtrler::TplStar);
    b.Field("TplGemForAdd", &ItemGemCtrler::TplGemForAdd);
}

PlayerBallM* ItemGemCtrler::ball() {
    // The ball lives in the main scene; a gem made before it finds it on first need.
    if (!_ball) _ball = PlayerBallM::ST();
    return _ball.Get();
}

void ItemGemCtrler::OnCreate() {
    _tra = transform();
    if (Transform* h = GrpHTra.Get()) _grpHGO = h->gameObject();
    ball();
    if (GameObject* sub = GrpSubGO.Get()) sub->SetActive(false);
}

// Puts the state, pose and flags back to the start, since an object switched off by hit or clear
// may be enabled again. The state is written directly, not through changeState, so gems still
// listed from an earlier stack are not notified.
void ItemGemCtrler::OnEnable() {
    if (MeshRenderer* shd = ShdRender.Get()) shd->SetEnabled(false);
    _state = ItemState::WaitBirth;
    _isHitted = false;
    if (Transform* h = GrpHTra.Get()) {
        // The group's z axis is turned to point up, so the figure's local z offset of 0.011
        // cancels the group's drop of 0.011 and the figure starts at the gem's own height.
        h->SetLocalPosition({0.0f, -GEM_LAND_H, 0.0f});
        h->SetRotation(lookAlong(UP));
    }
    if (Transform* f = GrpFigTra.Get()) {
        f->SetLocalPosition({0.0f, 0.0f, GEM_LAND_H});
        f->SetRotation(QUAT_IDENTITY);
        f->SetLocalScale(glm::vec3(1.0f));
    }
    if (Transform* r = GrpTwRot.Get()) r->SetLocalRotation(QUAT_IDENTITY);
    if (Transform* r = GrpSelfRot.Get()) r->SetLocalRotation(QUAT_IDENTITY);
    RuvoExtensions::ResetTra(GrpShdTra.Get());
    _isInside = false;
    _isEnterInside = false;
    _isLvGoaled = false;
    _preIsLand = false;
    GmStateM::AddEventStateChanged(GmStateM::Evt::Make(this, &ItemGemCtrler::onStateChanged));
}

// Forgets the marker as well as the running tweens. With _hasMarker false, a gem enabled again
// without SetMarker is not cleared for lacking a marker.
void ItemGemCtrler::OnDisable() {
    if (GameObject* sub = GrpSubGO.Get()) sub->SetActive(false);
    _ptclBirthSys = nullptr;
    _markerTra = nullptr;
    _markerGO = nullptr;
    _hasMarker = false;
    TwHelper::AllKillByID(InstanceId());
    GmStateM::RemEventStateChanged(GmStateM::Evt::Make(this, &ItemGemCtrler::onStateChanged));
}

// Only sets a flag; Update does the clearing, and only in the Valid state, so a gem still being
// born at Goal finishes its birth first. One Goal is enough, hence the early removal of the
// handler.
void ItemGemCtrler::onStateChanged(GmState cur, GmState) {
    if (cur != GmState::Goal) return;
    _isLvGoaled = true;
    GmStateM::RemEventStateChanged(GmStateM::Evt::Make(this, &ItemGemCtrler::onStateChanged));
}

// Needs OnCreate to have run, since _tra is set there. The gem is moved before the stack is built
// because SetBoss places each extra gem from the figure's current position.
void ItemGemCtrler::SetMarker(Transform* mkTra, int32_t posTyp, int worth) {
    _markerTra = mkTra;
    _markerGO = mkTra ? mkTra->gameObject() : nullptr;
    _hasMarker = mkTra != nullptr;
    _posTyp = static_cast<TypPos>(posTyp);
    _worth = worth;
    // At the marker at once, so that no frame shows the gem at the origin.
    if (mkTra) _tra->SetPosition(DFolderM::SubPos(mkTra->Position()));
    _addGemAry.clear();
    EffectLoaderM* fx = EffectLoaderM::ST();
    // The gem itself counts as the first, so a worth of 4 makes extras 1, 2 and 3, and a worth of
    // 1 or less makes none.
    for (int i = 1; i < worth && fx; ++i) {
        Transform* t = fx->MakeObj(TplGemForAdd);
        ItemGemForAdd* add = t ? t->gameObject()->GetComponent<ItemGemForAdd>() : nullptr;
        if (!add) continue;
        add->SetBoss(i, this, GrpFigTra.Get(), GrpSelfRot.Get());
        _addGemAry.emplace_back(add);
    }
}

// Setting the current state again does nothing, so the stacked gems hear of each change once. They
// are told synchronously, before the caller goes on, and can still read this gem's flags and
// templates.
void ItemGemCtrler::changeState(ItemState s) {
    if (s == _state) return;
    _state = s;
    for (Ref<ItemGemForAdd>& a : _addGemAry)
        if (ItemGemForAdd* add = a.Get()) add->BossStateChanged(s);
}

void ItemGemCtrler::Update() {
    if (Transform* mk = _markerTra.Get()) _tra->SetPosition(DFolderM::SubPos(mk->Position()));
    const glm::vec3 pos = _tra->Position();

    // Must come before the returns below: the stacked gems read both flags in LateUpdate, and
    // _isEnterInside has to fall back to false on the frame after entry.
    const bool wasInside = _isInside;
    _isInside = std::abs(pos.x) < 0.5f && std::abs(pos.z) < 0.5f;
    _isEnterInside = _isInside && !wasInside;

    if (_state == ItemState::Valid) {
        GameObject* mkGO = _markerGO.Get();
        // _hasMarker tells a marker that has gone away from one that was never set; only the first
        // clears the gem.
        if (_isLvGoaled || (_hasMarker && (!mkGO || !mkGO->ActiveInHierarchy()))) {
            clear();
            return;
        }
    }

    if (GameObject* h = _grpHGO.Get(); h && h->ActiveSelf() != _isInside) h->SetActive(_isInside);
    if (!_isInside) {
        // Over the edge of the patch: no birth animation, valid at once, never collected.
        if (_state == ItemState::WaitBirth && GmStateM::CanMakeItem()) {
            if (GameObject* sub = GrpSubGO.Get()) sub->SetActive(true);
            // Passes through Making although no birth is played, because that is the state in
            // which the stacked gems switch their renderers on.
            changeState(ItemState::Making);
            changeState(ItemState::Valid);
        }
        return;
    }

    if (Transform* r = GrpSelfRot.Get()) r->Rotate(UP * (ROT_SPEED * Time::DeltaTime()), Space::World);
    followGround(pos);

    switch (_state) {
    case ItemState::Valid: {
        PlayerBallM* b = ball();
        Transform* fig = GrpFigTra.Get();
        if (!b || !fig || !b->CanUseAsTar()) break;
        const glm::vec3 f = fig->Position();
        const glm::vec3 bp = b->GmSpcPos();
        // Starts at the limit, which fails the strict comparison below, so a ball outside the
        // height range of a stack is no hit.
        float d2 = HIT_DIST_SQR;
        if (_worth <= 1) {
            const glm::vec3 d = bp - f;
            d2 = glm::dot(d, d);
        } else {
            // A stack is a column: the ball's height must be within it, then only the horizontal distance
            // counts.
            const float dy = bp.y - f.y;
            // For a worth of 3 the ball may be from 0.04 below the bottom figure to 2 * 0.015 +
            // 0.04 = 0.07 above it.
            if (dy > -HIT_DIST && dy < static_cast<float>(_worth - 1) * DIST_ADD_GEM + HIT_DIST) {
                const glm::vec2 d{bp.x - f.x, bp.z - f.z};
                d2 = glm::dot(d, d);
            }
        }
        if (d2 < HIT_DIST_SQR) hit(f);
        break;
    }
    case ItemState::Making: {
        ParticleSystem* p = _ptclBirthSys.Get();
        // The birth effect sets the length of this state. If it could not be made or has been
        // switched off, the gem turns Valid on the next Update instead of waiting for ever.
        if (!p || !p->gameObject()->ActiveInHierarchy() || !p->IsAlive()) changeState(ItemState::Valid);
        break;
    }
    case ItemState::WaitBirth:
        if (GmStateM::CanMakeItem()) startBirth();
        break;
    default:
        break;
    }
}

void ItemGemCtrler::followGround(glm::vec3 pos) {
    Transform* h = GrpHTra.Get();
    Transform* fig = GrpFigTra.Get();
    Transform* shd = GrpShdTra.Get();
    MeshRenderer* shdR = ShdRender.Get();
    if (!h) return;
    const glm::vec4 nh = HMapM::GetNormAndH_Lite(pos);
    const glm::vec3 n{nh.x, nh.y, nh.z};
    const float gh = nh.w;
    // A floating gem is treated as a land gem while the ground would reach it: at a height of 0.1
    // that is any ground above 0.089.
    const bool land = _posTyp == TypPos::Land || (_posTyp == TypPos::Float && gh > pos.y - GEM_LAND_H);
    // On a switch between the two modes the pose is reset, as each mode moves different parts: the
    // land mode moves and tilts the whole group, the other only the shadow.
    if (land != _preIsLand) {
        h->SetLocalPosition({0.0f, -GEM_LAND_H, 0.0f});
        h->SetRotation(lookAlong(UP));
        if (fig) fig->SetRotation(QUAT_IDENTITY);
        if (shd) {
            shd->SetLocalRotation(QUAT_IDENTITY);
            shd->SetLocalPosition(glm::vec3(0.0f));
        }
        _preIsLand = land;
    }
    if (!land) {
        // Floating above the ground or fixed: the shadow shows only while the ground comes close.
        const float c = std::abs(gh - (pos.y - GEM_LAND_H));
        const bool show = c < 0.01f;
        if (shdR && shdR->Component::Enabled() != show) shdR->SetEnabled(show);
        if (show && shd) {
            glm::vec3 p = shd->Position();
            shd->SetPosition({p.x, gh, p.z});
            shd->SetRotation(lookAlong(n));
        }
        return;
    }
    // The group never goes below 0.011, so on ground at height 0 the gem stays just above it, with
    // the shadow off.
    const float y = std::max(gh, GEM_LAND_H);
    // Position, tilt and shadow are refreshed only when the height has changed. The figure is set
    // upright again after the group is tilted, so only the rest of the group leans with the
    // ground.
    if (h->Position().y != y) {
        h->SetPosition({pos.x, y, pos.z});
        h->SetRotation(lookAlong(n));
        if (shdR && shdR->Component::Enabled() != (gh > 0.0f)) shdR->SetEnabled(gh > 0.0f);
        if (fig) fig->SetRotation(QUAT_IDENTITY);
    }
}

void ItemGemCtrler::startBirth() {
    changeState(ItemState::Making);
    if (GameObject* sub = GrpSubGO.Get()) sub->SetActive(true);
    const int id = InstanceId();
    // One random factor scales both the twist and its duration, so gems differ in length of spin
    // but share a mean speed of 400 degrees per second: 640 degrees in 1.6 s, or 1040 in 2.6 s.
    const float r = Random::Range(0.8f, 1.3f);
    Transform* fig = GrpFigTra.Get();
    Transform* shd = GrpShdTra.Get();
    _ptclBirthSys = nullptr;
    EffectLoaderM* fx = EffectLoaderM::ST();
    if (Transform* e = fx && fig ? fx->MakeObj(PtclBirth, fig->Position()) : nullptr) {
        if (FollowTargetPos* follow = e->gameObject()->GetComponent<FollowTargetPos>()) follow->Target = fig;
        _ptclBirthSys = e->gameObject()->GetComponentInChildren<ParticleSystem>();
        e->SetLocalRotation(QUAT_IDENTITY);
        tweenTurn(id, e, {0.0f, 200.0f * r, 0.0f}, 2.0f, 0.0f, Ease::InSine);
    }
    // Both are set to zero now because their tweens wait. The shadow grows from 1.4 to 1.9 s, and
    // the figure pops up between 1.8 and 1.9 s, late in the effect's two-second turn.
    if (fig) fig->SetLocalScale(glm::vec3(0.0f));
    if (shd) shd->SetLocalScale(glm::vec3(0.0f));
    tweenScale(id, fig, 1.0f, 0.1f, 1.8f);
    tweenScale(id, shd, 1.0f, 0.5f, 1.4f);
    tweenTurn(id, GrpTwRot.Get(), {0.0f, 800.0f * r, 0.0f}, 2.0f * r, 1.8f, Ease::OutSine);
}

void ItemGemCtrler::clear() {
    changeState(ItemState::Cleared);
    if (!_isInside) {
        gameObject()->SetActive(false);
        return;
    }
    const int id = InstanceId();
    Transform* fig = GrpFigTra.Get();
    Transform* shd = GrpShdTra.Get();
    // A birth scale still running would pull towards 1 against the shrink. Killing by target
    // leaves the twist alone.
    if (fig) Tweens::Kill(static_cast<const void*>(fig));
    if (shd) Tweens::Kill(static_cast<const void*>(shd));
    tweenScale(id, fig, 0.0f, 0.2f, 0.0f);
    tweenScale(id, shd, 0.0f, 0.2f, 0.0f);
    if (EffectLoaderM* fx = EffectLoaderM::ST(); fx && fig) fx->MakeObj(PtclClear, fig->Position());
    Ref<GameObject> go = gameObject();
    TwHelper::DelayActGT(id, 0.2f, [go] {
        if (go) go->SetActive(false);
    });
}

// The order matters: the stacked gems are told first so they can schedule their own hits, and
// switching off comes last because it runs OnDisable. Their delays carry their own ids, so that
// does not cancel them.
void ItemGemCtrler::hit(glm::vec3 f) {
    _isHitted = true;
    changeState(ItemState::Hitted);
    if (GameObject* h = _grpHGO.Get()) h->SetActive(false);
    Trace::Emit("gem", f.x, f.z);
    EffectLoaderM* fx = EffectLoaderM::ST();
    if (fx) fx->MakeObj(PtclHitBall, f);
    if (auto* se = SoundM::AuCon("SE_HitGem")) se->PlaySE_LV(f, 1.0f, 1.0f, 0.0f);
    HapticM::ImpactGmWeak(0.0f);
    if (AwardM* a = AwardM::ST()) a->GemHitBall();
    if (fx) fx->MakeObj(TplStar, f);
    gameObject()->SetActive(false);
}
