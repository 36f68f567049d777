#pragma once
// Components that connect sculpt objects and figures to their shaders: two controllers feed a handle's pose
// into a sculpt object's renderer each frame (after all updates), and a morph controller drives a blend
// amount on a renderer. Each writes through its own property block, so many objects share one material.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/gfx/ShaderProperties.h"

namespace engine {
class MeshRenderer;
}

class Sculpt_DeformCtrler : public engine::Component {
public:
    engine::Ref<engine::Transform> deformHandle; // its local pose deforms the object
    bool MirrorZ = false;                        // mirror the handle's z position

    void OnCreate() override;
    void LateUpdate() override;
    // The matrix sent as "_DeformMat" for a handle pose.
    static glm::mat4 DeformMatrix(glm::vec3 localPos, glm::quat localRot, glm::vec3 localScale, bool mirrorZ);

    static void Reflect(engine::TypeBuilder<Sculpt_DeformCtrler>& b);

private:
    int uid_DeformMat = 0, uid_DeformID = 0;
    engine::MaterialPropertyBlock _pBlock;
    engine::Ref<engine::MeshRenderer> _render;
    float _uniqueId = 0.0f;
};

class Sculpt_RotateYCtrler : public engine::Component {
public:
    engine::Ref<engine::Transform> deformHandle; // its local height drives the rotation
    float Mul = 1.0f;
    float Add = 0.0f;
    float RateAdd = 0.0f; // passed on as "_RateAdd"

    void OnCreate() override;
    void LateUpdate() override;
    // "_DefRotY" for a handle height, radians.
    float RotationFor(float handleY) const { return (Add + handleY * Mul) * 3.1415927f; }

    static void Reflect(engine::TypeBuilder<Sculpt_RotateYCtrler>& b);

private:
    int uid_DefRotY = 0, uid_RateAdd = 0, uid_DeformID = 0;
    engine::MaterialPropertyBlock _pBlock;
    engine::Ref<engine::MeshRenderer> _render;
    float _uniqueId = 0.0f;
    float _pre = -999.0f; // handle height last sent
};

class MeshMorphCtrler : public engine::Component {
public:
    float MorphAmount() const { return _morphAmt; }
    // Writes "_Morph" only when the value changes.
    void SetMorphAmount(float v);
    int Writes() const { return _writes; }

    void OnEnable() override;

private:
    float _morphAmt = 0.0f;
    int uid_Morph = 0;
    engine::MaterialPropertyBlock _pBlock;
    engine::Ref<engine::MeshRenderer> render;
    int _writes = 0;
};
