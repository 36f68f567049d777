#include "game/ground/GndColliderForParent.h"

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/ground/HMapM.h"

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<GndColliderForParent>("GndColliderForParent");
// Ground lower than the flat level (a hole) or outside the patch counts as this far down: the ball falls.
constexpr float NO_GROUND_H = -0.3f;
} // namespace

void GndColliderForParent::OnCreate() {
    _tra = transform();
    GameObject* target = gameObject()->Parent();
    if (!target) return;
    _target = target;
    _tarTra = target->transform();
    _tarRig = target->GetComponent<Rigidbody>();
    auto* sphere = target->GetComponent<SphereCollider>();
    _tarCol = sphere;
    _tarRadius = target->transform()->LocalScale().x * (sphere ? sphere->radius : 0.0f);
    // Up one level, into the ball's frame of game space, keeping the world pose.
    gameObject()->SetParent(target->Parent(), true);
}

void GndColliderForParent::FixedUpdate() {
    GameObject* target = _target.Get();
    Collider* col = _tarCol.Get();
    Transform* tt = _tarTra.Get();
    if (!target || !tt || !target->ActiveInHierarchy() || !col || !col->Enabled()) return;
    glm::vec3 p = tt->LocalPosition();
    float h = HMapM::GetHLinearPos(p);
    if (h < 0.0f) h = NO_GROUND_H;
    glm::vec3 n = HMapM::GetNormal(p);
    // The centre's height above the ground plane through the point under it, along the normal.
    float d = glm::dot(p - glm::vec3(p.x, h, p.z), n);
    glm::vec3 foot = p - n * d;
    _tra->SetLocalPosition(foot);
    // Its forward axis is the ground normal (looking at foot + n, with the world forward as up).
    _tra->SetLocalRotation(LookRotation(n, glm::vec3(0.0f, 0.0f, 1.0f)));
    if (d < -0.5f * _tarRadius) {
        tt->SetLocalPosition(foot + n * _tarRadius * 0.9f);
        Rigidbody* rig = _tarRig.Get();
        if (rig && !rig->isKinematic) rig->AddForce(n * (_tarRadius * 0.9f - d) * 7.0f, ForceMode::Impulse);
    }
}
