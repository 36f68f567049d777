/*
 * Passes handle poses and a morph amount to shaders through per-renderer property blocks. The two
 * sculpt controllers look up their renderer and property ids in OnCreate, then read the handle in
 * LateUpdate, once other updates have moved it. The morph controller does its lookup in OnEnable
 * and is pushed by its caller instead of polling.
 */
#include "game/ground/SculptCtrlers.h"

#include "engine/core/GameObject.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/Shader.h"

#include <glm/gtc/matrix_transform.hpp>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<Sculpt_DeformCtrler>("Sculpt_DeformCtrler") &&
                          RegisterComponent<Sculpt_RotateYCtrler>("Sculpt_RotateYCtrler") &&
                          RegisterComponent<MeshMorphCtrler>("MeshMorphCtrler");
}

void Sculpt_DeformCtrler::Reflect(TypeBuilder<Sculpt_DeformCtrler>& b) {
    b.Field("deformHandle", &Sculpt_DeformCtrler::deformHandle);
    b.Field("MirrorZ", &Sculpt_DeformCtrler::MirrorZ);
}

void Sculpt_DeformCtrler::OnCreate() {
    _render = gameObject()->GetComponent<MeshRenderer>();
    uid_DeformMat = Shader::PropertyToID("_DeformMat");
    uid_DeformID = Shader::PropertyToID("_DeformID");
    _uniqueId = static_cast<float>(InstanceId());
}

// Scale applies first, then rotation, then translation. Mirroring negates only the position's z:
// (0.1, 0, 0.2) becomes (0.1, 0, -0.2), while rotation and scale stay as they are.
glm::mat4 Sculpt_DeformCtrler::DeformMatrix(glm::vec3 p, glm::quat r, glm::vec3 s, bool mirrorZ) {
    if (mirrorZ) p.z = -p.z;
    return glm::translate(glm::mat4(1.0f), p) * glm::mat4_cast(r) * glm::scale(glm::mat4(1.0f), s);
}

void Sculpt_DeformCtrler::LateUpdate() {
    Transform* h = deformHandle.Get();
    if (!h || !_render) return;
    _pBlock.SetMatrix(uid_DeformMat,
                      DeformMatrix(h->LocalPosition(), h->LocalRotation(), h->LocalScale(), MirrorZ));
    _pBlock.SetFloat(uid_DeformID, _uniqueId);
    _render->SetPropertyBlock(_pBlock);
}

void Sculpt_RotateYCtrler::Reflect(TypeBuilder<Sculpt_RotateYCtrler>& b) {
    b.Field("deformHandle", &Sculpt_RotateYCtrler::deformHandle);
    b.Field("Mul", &Sculpt_RotateYCtrler::Mul);
    b.Field("Add", &Sculpt_RotateYCtrler::Add);
    b.Field("RateAdd", &Sculpt_RotateYCtrler::RateAdd);
}

void Sculpt_RotateYCtrler::OnCreate() {
    _render = gameObject()->GetComponent<MeshRenderer>();
    uid_DefRotY = Shader::PropertyToID("_DefRotY");
    uid_RateAdd = Shader::PropertyToID("_RateAdd");
    uid_DeformID = Shader::PropertyToID("_DeformID");
    _uniqueId = static_cast<float>(InstanceId());
}

void Sculpt_RotateYCtrler::LateUpdate() {
    Transform* h = deformHandle.Get();
    if (!h || !_render) return;
    float y = h->LocalPosition().y;
    // An exact comparison skips the upload while the handle rests; the -999 start value lets the
    // first real height through. Mul, Add and RateAdd are therefore read only when the height has
    // changed.
    if (y == _pre) return;
    _pre = y;
    // With Add 0.25, Mul 1 and a height of 0.5 this sends 0.75 half turns, about 2.356 radians.
    _pBlock.SetFloat(uid_DefRotY, RotationFor(y));
    _pBlock.SetFloat(uid_RateAdd, RateAdd);
    _pBlock.SetFloat(uid_DeformID, _uniqueId);
    _render->SetPropertyBlock(_pBlock);
}

void MeshMorphCtrler::OnEnable() {
    render = gameObject()->GetComponent<MeshRenderer>();
    uid_Morph = Shader::PropertyToID("_Morph");
}

void MeshMorphCtrler::SetMorphAmount(float v) {
    // The initial amount is 0, so setting 0 on a fresh component writes nothing.
    if (v == _morphAmt) return;
    _morphAmt = v;
    if (!render) return;
    _pBlock.SetFloat(uid_Morph, v);
    render->SetPropertyBlock(_pBlock);
    ++_writes;
}
