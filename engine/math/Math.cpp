#include "engine/math/Math.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>

namespace engine {

namespace {

// Below this a direction or an axis counts as zero.
constexpr float TINY = 1e-6f;

template <class V>
V LerpComponents(V a, V b, float t) {
    V r;
    for (int i = 0; i < V::length(); ++i) r[i] = LerpUnclamped(a[i], b[i], t);
    return r;
}

template <class V>
V MoveTowardsVec(V current, V target, float maxDistanceDelta) {
    V toTarget = target - current;
    float dist = glm::length(toTarget);
    if (dist == 0.0f || (maxDistanceDelta >= 0.0f && dist <= maxDistanceDelta)) return target;
    return current + toTarget / dist * maxDistanceDelta;
}

// Wraps degrees into [0, 360); rounding to float can land on 360 itself, which is 0.
float WrapDegrees(double deg) {
    double w = std::fmod(deg, 360.0);
    if (w < 0.0) w += 360.0;
    float f = static_cast<float>(w);
    return f >= 360.0f ? 0.0f : f + 0.0f; // + 0 turns -0 into 0
}

} // namespace

// std::lerp: exact at both ends, monotonic, and lerp(a, a, t) == a.
float LerpUnclamped(float a, float b, float t) {
    return std::lerp(a, b, t);
}
glm::vec2 LerpUnclamped(glm::vec2 a, glm::vec2 b, float t) {
    return LerpComponents(a, b, t);
}
glm::vec3 LerpUnclamped(glm::vec3 a, glm::vec3 b, float t) {
    return LerpComponents(a, b, t);
}
glm::vec4 LerpUnclamped(glm::vec4 a, glm::vec4 b, float t) {
    return LerpComponents(a, b, t);
}

float InverseLerp(float a, float b, float value) {
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float Repeat(float t, float length) {
    assert(length > 0.0f && "Repeat needs a positive length");
    float r = t - std::floor(t / length) * length;
    return (r < 0.0f || r >= length) ? 0.0f : r;
}

float PingPong(float t, float length) {
    float r = Repeat(t, length * 2.0f);
    return length - std::abs(r - length);
}

float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

glm::vec2 MoveTowards(glm::vec2 current, glm::vec2 target, float maxDistanceDelta) {
    return MoveTowardsVec(current, target, maxDistanceDelta);
}

glm::vec3 MoveTowards(glm::vec3 current, glm::vec3 target, float maxDistanceDelta) {
    return MoveTowardsVec(current, target, maxDistanceDelta);
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

// The spring's exact solution over one step, with exp(-omega * dt) replaced by a cubic fit that stays
// stable for large steps.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
    if (dt <= 0.0f) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    float change = std::clamp(current - target, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    if ((originalTarget - current) * (output - originalTarget) > 0.0f) {
        output = originalTarget;
        velocity = 0.0f;
    }
    return output;
}

glm::vec3 SmoothDamp(glm::vec3 current, glm::vec3 target, glm::vec3& velocity, float smoothTime, float dt,
                     float maxSpeed) {
    if (dt <= 0.0f) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    glm::vec3 originalTarget = target;
    glm::vec3 change = current - target;
    float maxChange = maxSpeed * smoothTime;
    float len = glm::length(change);
    if (len > maxChange) change *= maxChange / len;
    target = current - change;
    glm::vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    glm::vec3 output = target + (change + temp) * decay;
    if (glm::dot(originalTarget - current, output - originalTarget) > 0.0f) {
        output = originalTarget;
        velocity = glm::vec3(0.0f);
    }
    return output;
}

bool Approximately(float a, float b) {
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), FLT_EPSILON * 8.0f);
}

float Angle(glm::vec3 from, glm::vec3 to) {
    // atan2 of |cross| and dot stays accurate for small and near-opposite angles, unlike acos.
    float s = glm::length(glm::cross(from, to));
    float c = glm::dot(from, to);
    if (s == 0.0f && c == 0.0f) return 0.0f;
    return std::atan2(s, c) * RAD2DEG;
}

glm::quat EulerToQuat(glm::vec3 deg) {
    glm::vec3 rad = deg * DEG2RAD;
    glm::quat qx = glm::angleAxis(rad.x, glm::vec3(1.0f, 0.0f, 0.0f));
    glm::quat qy = glm::angleAxis(rad.y, glm::vec3(0.0f, 1.0f, 0.0f));
    glm::quat qz = glm::angleAxis(rad.z, glm::vec3(0.0f, 0.0f, 1.0f));
    return qy * qx * qz;
}

// With M = Ry * Rx * Rz (rows r, columns c):
//   M12 = -sin x, M02 = sin y cos x, M22 = cos y cos x, M10 = cos x sin z, M11 = cos x cos z.
// At cos x = 0 only y - z (x = 90) or y + z (x = 270) is defined; with z = 0, M = Ry * Rx and
//   M20 = -sin y, M00 = cos y  for every x.
glm::vec3 QuatToEuler(glm::quat q) {
    double len = std::sqrt(double(q.w) * q.w + double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
    if (len == 0.0) return glm::vec3(0.0f);
    double w = q.w / len, x = q.x / len, y = q.y / len, z = q.z / len;
    double m12 = 2.0 * (y * z - w * x);
    double m02 = 2.0 * (x * z + w * y);
    double m22 = 1.0 - 2.0 * (x * x + y * y);
    double cosX = std::hypot(m02, m22);
    double ex = std::atan2(-m12, cosX);
    double ey, ez;
    // A float quaternion carries about 1e-7 of noise; below this cos x the split between y and z is noise.
    if (cosX > 1e-5) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(2.0 * (x * y + w * z), 1.0 - 2.0 * (x * x + z * z));
    } else {
        ey = std::atan2(-2.0 * (x * z - w * y), 1.0 - 2.0 * (y * y + z * z));
        ez = 0.0;
    }
    constexpr double TO_DEG = 180.0 / 3.14159265358979323846;
    return {WrapDegrees(ex * TO_DEG), WrapDegrees(ey * TO_DEG), WrapDegrees(ez * TO_DEG)};
}

glm::quat AngleAxisDeg(float deg, glm::vec3 axis) {
    float len = glm::length(axis);
    if (len < TINY) return QUAT_IDENTITY;
    return glm::angleAxis(deg * DEG2RAD, axis / len);
}

glm::quat FromToRotation(glm::vec3 from, glm::vec3 to) {
    float lf = glm::length(from), lt = glm::length(to);
    if (lf < TINY || lt < TINY) return QUAT_IDENTITY;
    glm::vec3 a = from / lf, b = to / lt;
    float d = glm::dot(a, b);
    if (d < -1.0f + TINY) {
        // Half turn: the axis is +y made perpendicular to a, or +x when a is vertical.
        glm::vec3 axis = glm::vec3(0.0f, 1.0f, 0.0f) - a * a.y;
        if (glm::length(axis) < 1e-3f) axis = glm::vec3(1.0f, 0.0f, 0.0f) - a * a.x;
        return glm::quat(0.0f, glm::normalize(axis));
    }
    // (1 + cos, sin * axis) is twice the half-angle quaternion; normalising fixes the scale.
    return glm::normalize(glm::quat(1.0f + d, glm::cross(a, b)));
}

glm::quat LookRotation(glm::vec3 forward, glm::vec3 up) {
    float lf = glm::length(forward);
    if (lf < TINY) return QUAT_IDENTITY;
    glm::vec3 f = forward / lf;
    float lu = glm::length(up);
    glm::vec3 right = lu < TINY ? glm::vec3(0.0f) : glm::cross(up / lu, f);
    float lr = glm::length(right);
    if (lr < TINY) return FromToRotation(glm::vec3(0.0f, 0.0f, 1.0f), f);
    right /= lr;
    glm::vec3 trueUp = glm::cross(f, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, trueUp, f)));
}

glm::quat Slerp(glm::quat a, glm::quat b, float t) {
    return SlerpUnclamped(a, b, Clamp01(t));
}

glm::quat SlerpUnclamped(glm::quat a, glm::quat b, float t) {
    float cosTheta = glm::dot(a, b);
    if (cosTheta < 0.0f) {
        b = -b;
        cosTheta = -cosTheta;
    }
    // Nearly equal: sin(theta) is too small to divide by, and a straight blend is as good.
    if (cosTheta > 0.9995f) return glm::normalize(a * (1.0f - t) + b * t);
    float theta = std::acos(cosTheta);
    float s = std::sin(theta);
    return glm::normalize(a * (std::sin((1.0f - t) * theta) / s) + b * (std::sin(t * theta) / s));
}

float Angle(glm::quat a, glm::quat b) {
    glm::quat r = glm::conjugate(a) * b;
    float s = glm::length(glm::vec3(r.x, r.y, r.z));
    return 2.0f * std::atan2(s, std::abs(r.w)) * RAD2DEG;
}

glm::quat RotateTowards(glm::quat from, glm::quat to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    float t = maxDegrees / angle;
    if (t >= 1.0f) return to;
    return SlerpUnclamped(from, to, t);
}

} // namespace engine
