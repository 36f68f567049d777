/*
 * Converts between Euler degrees and quaternions and scales a rotation by a factor, which is how
 * the tween code repeats a turn for incremental loops.
 */
#include "engine/tween/TweenRotation.h"

#include <cmath>
#include <glm/gtc/constants.hpp>

namespace engine::tween_detail {

namespace {

float Wrap360(float deg) {
    float d = std::fmod(deg, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // -30 becomes 330; a tiny negative angle can round up to 360 when added, and is returned as 0.
    return d >= 360.0f ? 0.0f : d;
}

} // namespace

glm::quat EulerQuat(glm::vec3 e) {
    const glm::vec3 r = glm::radians(e);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 QuatEuler(glm::quat q) {
    // m = Ry * Rx * Rz gives m[1][2] = -sin x, m[0][2] / m[2][2] = tan y, m[1][0] / m[1][1] = tan z
    // (row, column); glm stores columns first.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto at = [&](int row, int col) { return m[col][row]; };
    const float sx = -at(1, 2);
    glm::vec3 e;
    // Near x = +-90 the y and z turns share an axis, so only their combination can be recovered,
    // and y takes all of it.
    if (std::abs(sx) > 0.99999f) {
        e.x = std::copysign(glm::half_pi<float>(), sx);
        e.y = std::atan2(-at(2, 0), at(0, 0));
        e.z = 0.0f;
    } else {
        e.x = std::asin(sx);
        e.y = std::atan2(at(0, 2), at(2, 2));
        e.z = std::atan2(at(1, 0), at(1, 1));
    }
    e = glm::degrees(e);
    return {Wrap360(e.x), Wrap360(e.y), Wrap360(e.z)};
}

glm::quat QuatPow(glm::quat q, float k) {
    if (k == 0.0f) return glm::quat(1, 0, 0, 0);
    if (k == 1.0f) return q;
    const float angle = glm::angle(q);
    // A rotation this small has no reliable axis. Otherwise 30 degrees with k = 2 gives 60.
    if (angle < 1e-6f) return glm::quat(1, 0, 0, 0);
    return glm::angleAxis(angle * k, glm::axis(q));
}

} // namespace engine::tween_detail
