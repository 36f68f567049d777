#pragma once
// The Bullet body behind one scene object. Internal to engine/physics: only this folder's sources include
// it; game code sees Rigidbody and the colliders.

#include "engine/core/Object.h"

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

namespace detail {

enum class BodyKind { Static, Kinematic, Dynamic };

struct BodyPart {
    Collider* collider = nullptr;
    glm::vec3 center{0.0f}; // the collider's center and Dims() when the body was last built
    glm::vec3 dims{0.0f};
};

struct PhysicsBody {
    GameObject* go = nullptr;
    ObjectHandle owner;              // go's handle: a body whose object vanished without hooks is dropped
    Rigidbody* rigidbody = nullptr;  // null: static
    std::vector<BodyPart> colliders; // enabled ones, in the order they were enabled
    btDefaultMotionState motion;     // the pose Bullet reads for a kinematic body each step
    std::unique_ptr<btRigidBody> bt;
    std::vector<std::unique_ptr<btCollisionShape>> shapes; // the collider shapes, then the compound if any
    btEmptyShape empty;                                    // the shape while there is no collider
    btCollisionShape* shape = nullptr;                     // what bt collides with: one of the above
    BodyKind kind = BodyKind::Static;
    bool rebuild = true; // colliders, their fields, the scale or the kind changed
    bool inWorld = false;
    float appliedMass = -1.0f; // the mass bt was given, kg
    glm::vec3 builtScale{1.0f};
    // The object's world pose when last synced: a different one at the next step means game code moved it.
    glm::vec3 pos{0.0f};
    glm::quat rot{1.0f, 0.0f, 0.0f, 0.0f};
    // Pending until the next step.
    glm::vec3 angularAcceleration{0.0f}; // radians per second squared, from AddTorque(Acceleration)
    std::optional<glm::vec3> movePosition;
    std::optional<glm::quat> moveRotation;
};

// "%g" of a designer value, for error messages.
std::string Num(float v);

inline btVector3 ToBt(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(glm::quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

} // namespace detail
} // namespace engine
