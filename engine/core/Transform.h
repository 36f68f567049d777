#pragma once
// The pose of a scene object: local position, rotation and scale relative to its parent. World values are
// derived and cached; setting a local value marks this transform and everything below it stale.
// Space: y up, +z forward, left-handed, metres; Euler angles in degrees applied about z, then x, then y.

#include "engine/core/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>

namespace engine {

enum class Space { Self, World };

class Transform : public Component {
public:
    glm::vec3 LocalPosition() const { return _localPos; }
    void SetLocalPosition(glm::vec3 p);
    glm::quat LocalRotation() const { return _localRot; }
    void SetLocalRotation(glm::quat q);
    glm::vec3 LocalScale() const { return _localScale; }
    void SetLocalScale(glm::vec3 s);
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(glm::vec3 degrees);

    glm::vec3 Position() const;
    void SetPosition(glm::vec3 world);
    glm::quat Rotation() const;
    void SetRotation(glm::quat world);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(glm::vec3 degrees);
    // World scale, ignoring any skew from rotated parents.
    glm::vec3 LossyScale() const;

    const glm::mat4& LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

    glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }

    glm::vec3 TransformPoint(glm::vec3 local) const;
    glm::vec3 InverseTransformPoint(glm::vec3 world) const;
    // Directions are rotated only; vectors are rotated and scaled.
    glm::vec3 TransformDirection(glm::vec3 local) const { return Rotation() * local; }
    glm::vec3 InverseTransformDirection(glm::vec3 world) const { return glm::inverse(Rotation()) * world; }
    glm::vec3 TransformVector(glm::vec3 local) const;

    void Translate(glm::vec3 delta, Space space = Space::Self);
    void Rotate(glm::vec3 eulerDegrees, Space space = Space::Self);
    void LookAt(glm::vec3 worldTarget, glm::vec3 worldUp = {0, 1, 0});

    // Local values back to zero position, identity rotation, unit scale.
    void ResetLocal();

    Transform* Parent() const;
    void SetParent(Transform* parent, bool worldStays = true);
    int ChildCount() const;
    Transform* GetChild(int i) const;
    Transform* Find(std::string_view path) const;

private:
    friend class GameObject;
    friend class TemplateLoader;
    void MarkDirty();

    glm::vec3 _localPos{0.0f};
    glm::quat _localRot{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _localScale{1.0f};
    mutable glm::mat4 _world{1.0f};
    mutable bool _dirty = true;
};

} // namespace engine
