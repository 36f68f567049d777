/*
 * Registers small scene components under the names that content uses and implements their hooks.
 * Components that need a reference state capture it early, in OnCreate or Start, and later hooks
 * work from that copy. References to other objects are fetched again at each use and tested, so a
 * target that is missing makes the component idle. TraConvert goes through Read and Write, which
 * turn a type and an axis into one number of a transform.
 */
#include "game/core/EffectComponents.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/math/Math.h"
#include "engine/time/Time.h"
#include "game/core/MainCamM.h"
#include "game/core/TwHelper.h"

using namespace engine;

namespace {
// The chain runs during static initialisation, and && stops at the first registration that returns
// false, leaving the later names unregistered.
const bool s_registered =
    RegisterComponent<AutoDeactiveParticle>("AutoDeactiveParticle") &&
    RegisterComponent<FollowTargetPos>("FollowTargetPos") && RegisterComponent<Billboard>("Billboard") &&
    RegisterComponent<AutoRotate>("AutoRotate") && RegisterComponent<RandamSize>("RandamSize") &&
    RegisterComponent<ResetTraOnDeactivate>("ResetTraOnDeactivate") &&
    RegisterComponent<TraConvert>("TraConvert");
// Content writes these by name.
const bool s_enumNames =
    RegisterEnum<TraConvert::Typ>({{"LPos", TraConvert::Typ::LPos},
                                   {"LRot", TraConvert::Typ::LRot},
                                   {"Scale", TraConvert::Typ::Scale}}) &&
    RegisterEnum<TraConvert::Axis>(
        {{"X", TraConvert::Axis::X}, {"Y", TraConvert::Axis::Y}, {"Z", TraConvert::Axis::Z}});

// Anything that is neither LPos nor LRot is read as scale.
float Read(const Transform* t, TraConvert::Typ typ, TraConvert::Axis axis) {
    glm::vec3 v = typ == TraConvert::Typ::LPos   ? t->LocalPosition()
                  : typ == TraConvert::Typ::LRot ? t->LocalEulerAngles()
                                                 : t->LocalScale();
    // The axis value is the vector index, so X, Y and Z must stay 0, 1 and 2.
    return v[static_cast<int>(axis)];
}

// Transforms are set a whole vector at a time, so the current one is read, one component replaced
// and the result written back: Euler angles (10, 20, 30) with Y set to 90 become (10, 90, 30).
void Write(Transform* t, TraConvert::Typ typ, TraConvert::Axis axis, float value) {
    int i = static_cast<int>(axis);
    switch (typ) {
    case TraConvert::Typ::LPos: {
        glm::vec3 v = t->LocalPosition();
        v[i] = value;
        t->SetLocalPosition(v);
        break;
    }
    case TraConvert::Typ::LRot: {
        glm::vec3 v = t->LocalEulerAngles();
        v[i] = value;
        t->SetLocalEulerAngles(v);
        break;
    }
    case TraConvert::Typ::Scale: {
        glm::vec3 v = t->LocalScale();
        v[i] = value;
        t->SetLocalScale(v);
        break;
    }
    }
}
} // namespace

// ---- AutoDeactiveParticle ---------------------------------------------------------------------------------

void AutoDeactiveParticle::OnCreate() {
    _ptcl = gameObject()->GetComponentInChildren<ParticleSystem>(true);
}

void AutoDeactiveParticle::Update() {
    ParticleSystem* p = _ptcl.Get();
    // Without a particle system nothing is deactivated here, so such an object stays up until
    // something else switches it off.
    if (p && !p->IsAlive()) gameObject()->SetActive(false);
}

void AutoDeactiveParticle::OnDisable() {
    // Still active itself but no longer in the hierarchy: a parent was deactivated.
    GameObject* go = gameObject();
    // Clearing the object's own flag keeps it from reappearing when the parent is activated again.
    // If the object was switched off directly, ActiveSelf is already false and nothing more
    // happens.
    if (go->ActiveSelf() && !go->ActiveInHierarchy()) go->SetActive(false);
}

// ---- FollowTargetPos, Billboard, AutoRotate, RandamSize ---------------------------------------------------

void FollowTargetPos::LateUpdate() {
    // Rotation and scale are left as they are.
    if (Transform* t = Target.Get()) transform()->SetPosition(t->Position());
}

void Billboard::Start() {
    // The camera is asked for once; if MainCamM does not exist at this moment, the object never
    // turns.
    if (MainCamM* m = MainCamM::ST()) _camTra = m->CamTra.Get();
}

void Billboard::Update() {
    if (Transform* cam = _camTra.Get()) transform()->LookAt(cam->Position());
}

void AutoRotate::Update() {
    float len = glm::length(axis);
    // A zero axis has no direction, and dividing by its length below would give NaN.
    if (len <= 0.0f) return;
    glm::quat q = glm::angleAxis(glm::radians(speed * Time::DeltaTime()), axis / len);
    // The step is multiplied on the left, which makes the axis a world axis; on the right it would
    // turn with the object. At speed 10 and a frame of 0.5 s the step is 5 degrees.
    transform()->SetRotation(q * transform()->Rotation());
}

void RandamSize::Start() {
    _baseScale = transform()->LocalScale();
}

void RandamSize::Update() {
    // One random number serves all three components, and it is added to the starting scale, not
    // the current one, so the size cannot drift. Base (1, 1, 1), Randomize (0.2, 0, 0) and a draw
    // of 0.5 give (1.1, 1, 1).
    transform()->SetLocalScale(_baseScale + Random::Range(-1.0f, 1.0f) * Randomize);
}

// ---- ResetTraOnDeactivate ---------------------------------------------------------------------------------

void ResetTraOnDeactivate::OnCreate() {
    _saved.clear();
    std::vector<Transform*> stack{transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        _saved.push_back({t, t->LocalPosition(), t->LocalRotation(), t->LocalScale()});
        // Pushed in reverse so that children are popped in their own order, after their parent.
        for (int i = t->ChildCount() - 1; i >= 0; --i) stack.push_back(t->GetChild(i));
    }
}

void ResetTraOnDeactivate::OnDisable() {
    for (const Saved& s : _saved) {
        Transform* t = s.tra.Get();
        if (!t) continue;
        // Tweens go first, since one still running could move the transform away from the restored
        // pose.
        TwHelper::AllKillByObj(t);
        t->SetLocalPosition(s.pos);
        t->SetLocalRotation(s.rot);
        t->SetLocalScale(s.scale);
    }
}

// ---- TraConvert -------------------------------------------------------------------------------------------

void TraConvert::Reflect(TypeBuilder<TraConvert>& b) {
    b.Field("Src", &TraConvert::Src);
    b.Field("SrcTyp", &TraConvert::SrcTyp);
    b.Field("SrcAxis", &TraConvert::SrcAxis);
    b.Field("Dst", &TraConvert::Dst);
    b.Field("DstTyp", &TraConvert::DstTyp);
    b.Field("DstAxis", &TraConvert::DstAxis);
    b.Field("Mul", &TraConvert::Mul);
    b.Field("Add", &TraConvert::Add);
}

void TraConvert::OnEnable() {
    if (!Src.Get() || !Dst.Get()) SetEnabled(false);
}

void TraConvert::LateUpdate() {
    Transform* src = Src.Get();
    Transform* dst = Dst.Get();
    // OnEnable checked both, but either may disappear while this component stays enabled.
    if (!src || !dst) return;
    float v = Read(src, SrcTyp, SrcAxis);
    // _hasLast forces the first write, even when the source reads 0, the initial value of _last.
    // The comparison is exact, so the smallest change counts.
    if (_hasLast && v == _last) return;
    _hasLast = true;
    _last = v;
    // With Mul 2 and Add 1, a source value of 3 writes 7.
    Write(dst, DstTyp, DstAxis, v * Mul + Add);
}
