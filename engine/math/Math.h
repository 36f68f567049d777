#pragma once
// The engine's conventions of space over glm, and the scalar helpers gameplay code leans on.
// Layering: engine/math includes only the standard library and glm; it never includes other engine folders
// or game/.
//
// Space: y up, +z forward, +x right, left-handed, metres. A positive rotation about +y turns +z toward +x,
// about +x turns +z toward -y, about +z turns +x toward +y (these are glm's quaternions unchanged; only the
// way the axes are drawn differs). Euler angles are degrees applied about z, then x, then y, so the
// quaternion of (x, y, z) is qy * qx * qz.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>

namespace engine {

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float DEG2RAD = PI / 180.0f;
inline constexpr float RAD2DEG = 180.0f / PI;
inline constexpr float INF = std::numeric_limits<float>::infinity();

inline constexpr glm::quat QUAT_IDENTITY{1.0f, 0.0f, 0.0f, 0.0f};

// ---- scalars and vectors ----------------------------------------------------------------------------

constexpr float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Exact at both ends (t = 0 gives a, t = 1 gives b). Quaternions use Slerp.
float LerpUnclamped(float a, float b, float t);
glm::vec2 LerpUnclamped(glm::vec2 a, glm::vec2 b, float t);
glm::vec3 LerpUnclamped(glm::vec3 a, glm::vec3 b, float t);
glm::vec4 LerpUnclamped(glm::vec4 a, glm::vec4 b, float t);
// t is clamped to 0..1.
inline float Lerp(float a, float b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}
inline glm::vec2 Lerp(glm::vec2 a, glm::vec2 b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}
inline glm::vec3 Lerp(glm::vec3 a, glm::vec3 b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}
inline glm::vec4 Lerp(glm::vec4 a, glm::vec4 b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}

// Where value lies between a and b, clamped to 0..1; 0 when a == b.
float InverseLerp(float a, float b, float value);

// t wrapped into [0, length); length must be positive.
float Repeat(float t, float length);
// t bounced between 0 and length: rises for length, falls for length, and so on.
float PingPong(float t, float length);

// Shortest signed difference target - current in degrees, in (-180, 180].
float DeltaAngle(float current, float target);

// Steps current toward target by at most maxDelta and never past it.
float MoveTowards(float current, float target, float maxDelta);
glm::vec2 MoveTowards(glm::vec2 current, glm::vec2 target, float maxDistanceDelta);
glm::vec3 MoveTowards(glm::vec3 current, glm::vec3 target, float maxDistanceDelta);
// As MoveTowards for angles in degrees, the short way round; lands on target exactly once within reach.
float MoveTowardsAngle(float current, float target, float maxDelta);

// Critically damped spring toward target: reaches it in about smoothTime seconds and never overshoots.
// velocity (units per second) is carried by the caller between calls; dt is the step in seconds (dt <= 0
// leaves everything unchanged); maxSpeed caps the speed.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed = INF);
glm::vec3 SmoothDamp(glm::vec3 current, glm::vec3 target, glm::vec3& velocity, float smoothTime, float dt,
                     float maxSpeed = INF);

// Equal within a relative 1e-6, or within 8 float epsilons near zero.
bool Approximately(float a, float b);

// Angle between two directions in degrees, 0..180; 0 when either is zero.
float Angle(glm::vec3 from, glm::vec3 to);

// ---- rotations --------------------------------------------------------------------------------------

// Euler angles in degrees (any range), applied about z, then x, then y.
glm::quat EulerToQuat(glm::vec3 deg);
// The inverse, each angle in [0, 360); x is chosen in [0, 90] or [270, 360). At x = 90 or 270 (gimbal lock)
// y and z turn about the same axis: z is then 0 and y carries the whole turn.
glm::vec3 QuatToEuler(glm::quat q);

// Rotation of deg degrees about axis (need not be unit); identity for a zero axis.
glm::quat AngleAxisDeg(float deg, glm::vec3 axis);

// Shortest rotation that turns direction from into direction to. Opposite directions turn 180 degrees about
// an axis as close to +y as possible (a half turn about y for horizontal directions); identity for a zero
// vector.
glm::quat FromToRotation(glm::vec3 from, glm::vec3 to);

// Rotation whose +z is forward and whose +y is as close to up as possible; +x is
// normalize(cross(up, forward)). Zero forward gives identity. Forward parallel to up (or zero up) gives
// FromToRotation(+z, forward), which pitches straight up or down from level.
glm::quat LookRotation(glm::vec3 forward, glm::vec3 up = {0.0f, 1.0f, 0.0f});

// Spherical interpolation the short way round; Slerp clamps t to 0..1, SlerpUnclamped extrapolates.
glm::quat Slerp(glm::quat a, glm::quat b, float t);
glm::quat SlerpUnclamped(glm::quat a, glm::quat b, float t);

// Angle of the rotation that takes a to b, in degrees, 0..180 (q and -q are the same rotation).
float Angle(glm::quat a, glm::quat b);

// Turns from toward to by at most maxDegrees, never past to (a negative step turns away from to).
glm::quat RotateTowards(glm::quat from, glm::quat to, float maxDegrees);

} // namespace engine
