#pragma once
// Rotation helpers private to engine/tween (the engine's public Euler helpers live in engine/math).
// Euler angles are degrees applied about z, then x, then y.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine::tween_detail {

// angleAxis(y, Y) * angleAxis(x, X) * angleAxis(z, Z), angles in degrees.
glm::quat EulerQuat(glm::vec3 eulerDeg);

// Inverse of EulerQuat, each angle in 0..360 degrees (x near +-90 is gimbal lock: z is then 0).
glm::vec3 QuatEuler(glm::quat q);

// q applied k times (k may be fractional); the identity for k == 0.
glm::quat QuatPow(glm::quat q, float k);

} // namespace engine::tween_detail
