#pragma once
// A body moved by the physics world (dynamic) or by game code (kinematic). Its object's colliders give it
// its shape; without any it still falls and takes forces, but touches nothing.
//
// The designer fields are plain: a change takes effect at the next Step, or at once when a method below is
// called. The body exists while the component is enabled on an active object; otherwise the velocities
// read zero and the methods do nothing. Sleeping is always off, so a ball never freezes on a gentle slope.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

namespace detail {
struct PhysicsBody;
}

enum class ForceMode {
    Force = 0,          // newtons (torque: newton metres), applied over the next step
    Impulse = 1,        // newton seconds, at once
    VelocityChange = 2, // metres (radians) per second added at once, whatever the mass
    Acceleration = 5,   // metres (radians) per second squared over the next step, whatever the mass
};

// Axes the world may not move or turn the body along; combine with |.
enum class RigidbodyConstraints {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints bits) {
    return (static_cast<int>(set) & static_cast<int>(bits)) != 0;
}

class Rigidbody : public Component {
public:
    float mass = 1.0f;         // kg, > 0
    float drag = 0.0f;         // linear damping, 1/s, >= 0: speed falls by drag * dt each step
    float angularDrag = 0.05f; // the same for turning
    bool useGravity = true;
    bool isKinematic = false; // moved by game code (MovePosition, or its transform); settable at run time
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    // World space, metres per second. A kinematic body reads the velocity of its last move.
    glm::vec3 Velocity() const;
    void SetVelocity(glm::vec3 v);
    // World space, radians per second.
    glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(glm::vec3 w);

    // At the centre of mass. Kinematic bodies ignore forces.
    void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    // World space.
    void AddTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);

    // Kinematic: the body moves there during the next step, carrying along what rests on it, and the
    // object's transform follows. A dynamic body is teleported there at the next step, keeping its
    // velocity. World space.
    void MovePosition(glm::vec3 position);
    void MoveRotation(glm::quat rotation);

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Rigidbody>& b);

private:
    friend class Physics;
    // The body brought up to date with the fields, or null when there is none.
    detail::PhysicsBody* Ready() const;

    detail::PhysicsBody* _body = nullptr; // owned by the physics world; set while enabled
};

} // namespace engine
