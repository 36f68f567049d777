/*
 * Derives world poses from local position, rotation and scale. The world-space setters convert
 * their argument into the parent's space and end in the local setters, which flag the subtree as
 * stale. Point and position reads use a cached matrix, rebuilt up the parent chain when stale;
 * rotation and scale walk the chain on every call. The hierarchy itself is held by GameObject, to
 * which the parent and child calls forward.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

// The early return relies on LocalToWorldMatrix refreshing the parents before it clears its own
// flag.
void Transform::MarkDirty() {
    if (_dirty) return; // below a stale transform everything is already stale
    _dirty = true;
    GameObject* go = gameObject();
    if (!go) return;
    for (int i = 0; i < go->ChildCount(); ++i) go->Child(i)->transform()->MarkDirty();
}

void Transform::SetLocalPosition(glm::vec3 p) {
    _localPos = p;
    MarkDirty();
}

void Transform::SetLocalRotation(glm::quat q) {
    _localRot = glm::normalize(q);
    MarkDirty();
}

void Transform::SetLocalScale(glm::vec3 s) {
    _localScale = s;
    MarkDirty();
}

glm::vec3 Transform::LocalEulerAngles() const {
    return QuatToEuler(_localRot);
}
void Transform::SetLocalEulerAngles(glm::vec3 degrees) {
    SetLocalRotation(EulerToQuat(degrees));
}

const glm::mat4& Transform::LocalToWorldMatrix() const {
    if (_dirty) {
        // Scale applies first, then rotation, then translation: with scale 2, no rotation and
        // position (5, 0, 0), the local point (1, 0, 0) lands at (7, 0, 0).
        glm::mat4 local = glm::translate(glm::mat4(1.0f), _localPos) * glm::mat4_cast(_localRot) *
                          glm::scale(glm::mat4(1.0f), _localScale);
        Transform* p = Parent();
        _world = p ? p->LocalToWorldMatrix() * local : local;
        _dirty = false;
    }
    return _world;
}

glm::vec3 Transform::Position() const {
    return glm::vec3(LocalToWorldMatrix()[3]);
}

void Transform::SetPosition(glm::vec3 world) {
    Transform* p = Parent();
    // Needs an invertible parent matrix. Under an unrotated parent at (10, 0, 0) with scale 2,
    // world (14, 0, 0) is stored as local (2, 0, 0).
    SetLocalPosition(p ? glm::vec3(glm::inverse(p->LocalToWorldMatrix()) * glm::vec4(world, 1.0f)) : world);
}

glm::quat Transform::Rotation() const {
    Transform* p = Parent();
    return p ? p->Rotation() * _localRot : _localRot;
}

void Transform::SetRotation(glm::quat world) {
    Transform* p = Parent();
    // World rotation is parent * local, so the parent's inverse goes on the left.
    SetLocalRotation(p ? glm::inverse(p->Rotation()) * world : world);
}

glm::vec3 Transform::EulerAngles() const {
    return QuatToEuler(Rotation());
}
void Transform::SetEulerAngles(glm::vec3 degrees) {
    SetRotation(EulerToQuat(degrees));
}

glm::vec3 Transform::LossyScale() const {
    Transform* p = Parent();
    return p ? p->LossyScale() * _localScale : _localScale;
}

glm::vec3 Transform::TransformPoint(glm::vec3 local) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(glm::vec3 world) const {
    return glm::vec3(glm::inverse(LocalToWorldMatrix()) * glm::vec4(world, 1.0f));
}

glm::vec3 Transform::TransformVector(glm::vec3 local) const {
    // w = 0 leaves the translation out.
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(local, 0.0f));
}

void Transform::Translate(glm::vec3 delta, Space space) {
    // The delta is rotated but not scaled, so a step of 1 covers one world unit whatever the
    // object's scale.
    if (space == Space::Self)
        SetPosition(Position() + TransformDirection(delta));
    else
        SetPosition(Position() + delta);
}

void Transform::Rotate(glm::vec3 eulerDegrees, Space space) {
    glm::quat q = EulerToQuat(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        SetLocalRotation(_localRot * q);
    else
        SetRotation(q * Rotation());
}

void Transform::LookAt(glm::vec3 worldTarget, glm::vec3 worldUp) {
    glm::vec3 dir = worldTarget - Position();
    // Closer than about 1e-6 there is no usable direction, so the rotation is kept.
    if (glm::dot(dir, dir) < 1e-12f) return;
    SetRotation(LookRotation(dir, worldUp));
}

void Transform::ResetLocal() {
    _localPos = glm::vec3(0.0f);
    _localRot = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    _localScale = glm::vec3(1.0f);
    MarkDirty();
}

Transform* Transform::Parent() const {
    GameObject* go = gameObject();
    return go && go->Parent() ? go->Parent()->transform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldStays) {
    gameObject()->SetParent(parent ? parent->gameObject() : nullptr, worldStays);
}

int Transform::ChildCount() const {
    return gameObject()->ChildCount();
}
Transform* Transform::GetChild(int i) const {
    return gameObject()->Child(i)->transform();
}

Transform* Transform::Find(std::string_view path) const {
    GameObject* g = gameObject()->Find(path);
    return g ? g->transform() : nullptr;
}

} // namespace engine
