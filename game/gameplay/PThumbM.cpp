/*
 * Integrates drags into a momentum-driven cursor and derives its dent, tilt, ground points,
 * bubbles and ray from that motion. TchDrag only adds to the velocity; LateUpdate then calls
 * UpdateFigure, which moves the figure, applies the limits and decays velocity and activity for
 * the next frame. The velocity is a displacement per update, not per second. Handlers added in
 * initedSton are removed in releaseSton, and the forced resets call UpdateFigure with zero time so
 * the figure changes at once.
 */
#include "game/gameplay/PThumbM.h"

#include "engine/app/Trace.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/math/Math.h"
#include "engine/time/Time.h"
#include "engine/ui/PointerEvents.h"
#include "game/core/EffectLoaderM.h"
#include "game/core/MainCamM.h"
#include "game/core/MathH.h"
#include "game/gameplay/PThumRay.h"
#include "game/ground/DTexWaterEffect.h"
#include "game/ground/GenDTex.h"
#include "game/ground/HMapM.h"
#include "game/persistence/PrefsM.h"
#include "game/rendering/ScSizeM.h"
#include "game/services/HapticM.h"
#include "game/services/SoundM.h"
#include "game/ui/UIWholeTouchArea.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<PThumbM>("PThumbM");

// The player's steering settings; the defaults of a new player before the save data is there.
PrefsM::DeviceData* Device() {
    // Null until both the save singleton and its data exist; the getters then use a default-built
    // DeviceData, and SetSliderVal drops the value.
    PrefsM* p = PrefsM::IsExistSton() ? PrefsM::ST() : nullptr;
    return p && p->Dat ? &p->Dat->dvc : nullptr;
}
} // namespace

void PThumbM::Reflect(TypeBuilder<PThumbM>& b) {
    b.Field("Bubble", &PThumbM::Bubble);
    b.Field("Ray", &PThumbM::Ray);
    b.Field("TILT_DAMP", &PThumbM::TILT_DAMP);
}

float PThumbM::MvSpd() const {
    auto* d = Device();
    return d ? d->MvSpd : PrefsM::DeviceData{}.MvSpd;
}

float PThumbM::MvAcc() const {
    auto* d = Device();
    return d ? d->MvAcc : PrefsM::DeviceData{}.MvAcc;
}

// Id 0 is the speed; every other id means the acceleration.
float PThumbM::GetSliderVal(int id) const {
    return id == 0 ? MvSpd() : MvAcc();
}

void PThumbM::SetSliderVal(int id, float v) {
    if (auto* d = Device()) (id == 0 ? d->MvSpd : d->MvAcc) = v;
}

void PThumbM::initedSton() {
    UIWholeTouchArea::AddEvtTchDrag(UIWholeTouchArea::TchEvt::Make(this, &PThumbM::TchDrag));
    UIWholeTouchArea::AddEvtTchEnd(UIWholeTouchArea::TchEvt::Make(this, &PThumbM::TchEnd));
    GenDTex::AddEvtBeforeRedraw(HCallback<>::Make(this, &PThumbM::BeforeRedrawSetting));
    DTexWaterEffect::AddEvtEffectStart(HCallback<>::Make(this, &PThumbM::ForceActivityZero));
}

void PThumbM::releaseSton() {
    UIWholeTouchArea::RemEvtTchDrag(UIWholeTouchArea::TchEvt::Make(this, &PThumbM::TchDrag));
    UIWholeTouchArea::RemEvtTchEnd(UIWholeTouchArea::TchEvt::Make(this, &PThumbM::TchEnd));
    GenDTex::RemEvtBeforeRedraw(HCallback<>::Make(this, &PThumbM::BeforeRedrawSetting));
    DTexWaterEffect::RemEvtEffectStart(HCallback<>::Make(this, &PThumbM::ForceActivityZero));
}

void PThumbM::readySton() {
    tra = transform();
    _landPos = _corePos = HMapM::GetLandY(tra->LocalPosition());
    if (ParticleSystem* b = Bubble.Get()) b->gameObject()->SetActive(true);
}

void PThumbM::TchDrag(const PointerEventData& p) {
    if (Time::TimeScale() < 0.01f) return;
    // Scaling by the short screen side makes the same relative swipe count equally at any
    // resolution.
    glm::vec2 d = p.delta * ScSizeM::RevScrnShort() * MvSpd() * 9.0f;
    glm::vec3 v(d.x, 0.0f, d.y);
    glm::vec3 e(0.0f);
    if (MainCamM* cam = MainCamM::ST())
        if (Transform* ct = cam->CamTra.Get()) e = ct->LocalEulerAngles();
    // A camera looking down at 30 degrees doubles forward motion; one looking straight down leaves it.
    v.z *= MathH::LerpWithCrop(e.x, 30.0f, 90.0f, 2.0f, 1.0f);
    // Turned with the camera so a drag follows the view; the height that the roll may add is then
    // removed.
    v = EulerToQuat({0.0f, e.y, e.z}) * v;
    v.y = 0.0f;
    // The gain falls from 6.33 at MvAcc 0 to 1.12 at 1, with 3.725 halfway. A high MvAcc also
    // keeps more velocity while the finger is down, so the smaller gain offsets the longer glide.
    _velocity += v * 0.016f * (6.33f + (1.12f - 6.33f) * MvAcc());
}

void PThumbM::TchEnd(const PointerEventData& p) {
    if (Time::TimeScale() < 0.01f) return;
    double held = Time::RealtimeSinceStartup() - p.clickTime;
    glm::vec2 travel = (p.position - p.pressPosition) * ScSizeM::RevScrnShort();
    // A tap lasts at most 0.4 s of real time and travels at most 0.02 of the short side, about 21
    // pixels on a 1080-pixel side.
    if (held <= 0.4 && glm::dot(travel, travel) <= SQR_DIST_TAP_RIPPLE) Ripple();
}

void PThumbM::Ripple() {
    double now = Time::RealtimeSinceStartup();
    // Ripples closer together than 0.15 s are dropped; the very negative start value lets the
    // first one through.
    if (now - _lastRippleTime < 0.15) return;
    _lastRippleTime = now;
    // Where the thumb meets the ground (the thumb itself hovers half a metre up).
    if (EffectLoaderM* fx = EffectLoaderM::ST()) fx->MakeTapRipple(_landPos);
    // Full activity presses the deepest dent at the next figure update.
    _activity = 1.0f;
    if (auto* se = Ruvo::Sound::SoundM::AuCon("SE_Ripple")) se->PlaySE_LV(_corePos, 1.0f, 1.0f, 0.0f);
    HapticM::ImpactGmWeak(0.18f);
    Trace::Emit("ripple", _corePos.x, _corePos.z);
}

void PThumbM::ForceActivityZero() {
    _activity = 0.0f;
    _velocity = glm::vec3(0.0f);
    // Must be cleared by hand: with zero time the tilt step below moves nothing.
    _tiltVDamped = glm::vec3(0.0f);
    UpdateFigure(0.0f);
}

void PThumbM::ForceBubbleClear() {
    if (ParticleSystem* b = Bubble.Get()) b->Clear();
    if (PThumRay* r = Ray.Get()) r->ClearOnce();
}

// Unlike ForceActivityZero this leaves the activity alone, so the dent keeps its depth but stands
// still and upright.
void PThumbM::BeforeRedrawSetting() {
    _velocity = glm::vec3(0.0f);
    _tiltVDamped = glm::vec3(0.0f);
    UpdateFigure(0.0f);
}

void PThumbM::LateUpdate() {
    float dt = Time::UnscaledDeltaTime();
    // Zero time also makes the speed limit zero, so a pause or a frame longer than 0.8 s discards
    // the momentum instead of causing a jump.
    if (Time::TimeScale() < 0.01f || dt > 0.8f) dt = 0.0f;
    UpdateFigure(dt);
    if (Time::FrameCount() % 30 == 0)
        Trace::Emit("thumb", tra->LocalPosition().x, tra->LocalPosition().z, _activity);
}

void PThumbM::UpdateFigure(float dt) {
    if (!tra) tra = transform();
    const bool fingerDown = UIWholeTouchArea::IsExistSton() && UIWholeTouchArea::ST()->IsFocused();
    // 1. Speed limit.
    float limit = MAX_VELOCITY * dt;
    float len = glm::length(_velocity);
    // At 60 Hz the limit is 6 / 60 = 0.1 per update.
    if (len > limit) _velocity = len > 0.0f ? _velocity * (limit / len) : glm::vec3(0.0f);
    float s = glm::length(_velocity);
    // 2. Position, kept over the patch at a fixed height.
    glm::vec3 pos = tra->LocalPosition() + _velocity;
    pos.x = std::clamp(pos.x, -0.505f, 0.505f);
    pos.z = std::clamp(pos.z, -0.505f, 0.505f);
    pos.y = 0.5f;
    tra->SetLocalPosition(pos);
    // 3. Activity.
    _activity = std::min(_activity + 5.0f * s, 1.0f);
    // 4. Scale: flat (no dent) without activity.
    float horizontal = (0.6f + 0.5f * _activity) * 1.02f;
    // Activity 1 gives a height of 1.53 and a width of 1.122; activity 0 gives 0 and 0.612. Moving
    // at the speed limit at 60 Hz adds 0.5 per update, so two updates reach full activity.
    float vertical = _activity * 1.5f * 1.02f;
    tra->SetLocalScale({horizontal, vertical, horizontal});
    // 5. Tilt toward the motion.
    glm::vec3 target = glm::vec3(_velocity.z, 0.0f, -_velocity.x) * 2000.0f;
    // The tilt is capped at 12 degrees, reached at a movement of 0.006 per update.
    if (glm::length(target) > 12.0f) target = glm::normalize(target) * 12.0f;
    // At 60 Hz a third of the gap closes per update; the cap of 1 prevents overshoot once dt
    // exceeds 0.05 s.
    _tiltVDamped += (target - _tiltVDamped) * std::min(TILT_DAMP * dt, 1.0f);
    tra->SetLocalRotation(EulerToQuat(_tiltVDamped));
    // 6. Decay, per 60 Hz frame.
    float n = dt * 60.0f;
    // After one second about 91% of the activity is left with the finger down and about 70%
    // without, so a held dent lasts longer. MvAcc at 0 drops all velocity after each held update.
    if (fingerDown) {
        _activity *= std::pow(0.9985f, n);
        _velocity *= std::pow(0.88f, n) * MvAcc();
    } else {
        _activity *= std::pow(0.994f, n);
        _velocity *= std::pow(0.88f, n);
    }
    // 7. Ground points below the tilted figure.
    glm::vec3 q = pos + tra->LocalRotation() * glm::vec3(0.0f, vertical * 0.02f, 0.0f);
    // The figure itself may reach 0.505, but the sampled point stays just inside 0.5. Leaning
    // shifts that point toward the motion, by about 0.006 at full height and 12 degrees.
    q.x = std::clamp(q.x, -0.4999f, 0.4999f);
    q.z = std::clamp(q.z, -0.4999f, 0.4999f);
    _landPos = HMapM::GetLandY(q);
    // The core sinks with the dent, about 0.066 below the ground at full activity, and lies on the
    // ground at none.
    _corePos = _landPos + glm::vec3(0.0f, -0.043f * vertical, 0.0f);
    // 8. Bubbles rise from the ground point while no finger is down.
    if (ParticleSystem* b = Bubble.Get()) {
        if (!fingerDown) b->transform()->SetLocalPosition(_landPos);
        // Play and Stop are called only when the emitting state has to change, not every frame.
        if (fingerDown && b->IsEmitting())
            b->Stop();
        else if (!fingerDown && !b->IsEmitting())
            b->Play();
    }
    // 9. The ray stands on the ground point.
    if (PThumRay* r = Ray.Get()) r->UpdatePos(_landPos);
}
