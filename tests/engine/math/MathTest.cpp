/*
 * Checks the engine's rotation and scalar maths: Euler angles, look and from-to rotations, slerp,
 * wrapping, stepping and SmoothDamp. Angles are in degrees, with x right, y up and z forward, and
 * positive turns follow the left-handed convention. Rotations are mostly compared by the angle
 * between them, since q and -q turn alike, or by where they send an axis. Many rotation tests use
 * EulerToQuat for their expected values, so the first two Euler tests, which check it against
 * plain axes and quaternions, carry the rest. Degenerate input such as zero vectors or empty
 * ranges must give a defined result.
 */
#include "engine/math/Math.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// Right, up and forward; the expected directions below are written in these.
const glm::vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};

::testing::AssertionResult VecNear(glm::vec3 actual, glm::vec3 expected, float tol = 1e-5f) {
    // Compares the length of the difference, not each axis. A NaN fails too, because the
    // comparison is then false.
    if (glm::length(actual - expected) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x << ", "
           << expected.y << ", " << expected.z << ")";
}

// Same rotation: q and -q count as equal.
::testing::AssertionResult SameRotation(glm::quat actual, glm::quat expected, float tolDeg = 1e-3f) {
    float angle = Angle(actual, expected);
    // The angle alone could accept a quaternion that has lost its unit length, so the length is
    // checked as well.
    if (angle <= tolDeg && std::abs(glm::length(actual) - 1.0f) < 1e-5f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "rotations differ by " << angle << " degrees (|q| = " << glm::length(actual) << ")";
}

::testing::AssertionResult SameAngle(float actual, float expected, float tolDeg = 1e-3f) {
    // DeltaAngle wraps, so 359.9999 and 0 count as equal.
    if (std::abs(DeltaAngle(actual, expected)) <= tolDeg) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not " << expected << " degrees";
}

// Built directly with glm, so expected values do not rest on the engine functions under test.
glm::quat Yaw(float deg) {
    return glm::angleAxis(glm::radians(deg), Y);
}

} // namespace

// ---- Euler angles ---------------------------------------------------------------------------------------

TEST(Euler, SingleAxisTurnsFollowTheLeftHandedConvention) {
    struct Case {
        glm::vec3 euler, in, out;
    } cases[] = {
        {{0, 90, 0}, Z, X},                        // yaw right: forward turns to the right
        {{0, 90, 0}, X, -Z},                       //
        {{90, 0, 0}, Z, -Y},                       // pitch down: forward dips
        {{90, 0, 0}, Y, Z},                        //
        {{0, 0, 90}, X, Y},                        // roll: right turns up
        {{0, 0, 90}, Y, -X},                       //
        {{0, -90, 0}, Z, -X}, {{0, 450, 0}, Z, X}, // any range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "euler " << c.euler.x << " " << c.euler.y << " " << c.euler.z);
        EXPECT_TRUE(VecNear(EulerToQuat(c.euler) * c.in, c.out));
    }
    // A quaternion holds the cosine and sine of half the angle, and both are sqrt(0.5) for a 90
    // degree turn. glm::quat takes w first.
    const float h = std::sqrt(0.5f);
    EXPECT_TRUE(SameRotation(EulerToQuat({0, 90, 0}), glm::quat(h, 0, h, 0)));
    EXPECT_TRUE(SameRotation(EulerToQuat({90, 0, 0}), glm::quat(h, h, 0, 0)));
    EXPECT_TRUE(SameRotation(EulerToQuat({0, 0, 90}), glm::quat(h, 0, 0, h)));
}

TEST(Euler, AnglesApplyAboutZThenXThenY) {
    // Each row mixes two turns, chosen so that an axis shows which one came first.
    struct Case {
        glm::vec3 euler, in, out;
    } cases[] = {
        {{90, 0, 90}, X, Z},  // z first: +x -> +y, then x: +y -> +z   (x first would give +y)
        {{0, 90, 90}, X, Y},  // z first: +x -> +y, then y leaves +y   (y first would give -z)
        {{90, 90, 0}, X, -Z}, // x leaves +x, then y: +x -> -z         (y first would give +y)
        {{90, 90, 0}, Z, -Y}, // x: +z -> -y, then y leaves -y
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "euler " << c.euler.x << " " << c.euler.y << " " << c.euler.z);
        EXPECT_TRUE(VecNear(EulerToQuat(c.euler) * c.in, c.out));
    }
    glm::vec3 e{30, 40, 50};
    // In a quaternion product the right factor acts first, so y * x * z turns about z, then x,
    // then y.
    EXPECT_TRUE(SameRotation(EulerToQuat(e),
                             EulerToQuat({0, e.y, 0}) * EulerToQuat({e.x, 0, 0}) * EulerToQuat({0, 0, e.z})));
}

TEST(Euler, QuatToEulerReturnsCanonicalAnglesInZeroTo360) {
    // All pitches here lie below 90 or above 270, where one set of angles describes each rotation,
    // so the very same angles must come back.
    const glm::vec3 cases[] = {
        {0, 0, 0}, {10, 20, 30}, {45, 300, 10}, {300, 200, 359}, {89, 179, 181}, {271, 1, 90}, {0, 180, 0},
    };
    for (glm::vec3 e : cases) {
        SCOPED_TRACE(testing::Message() << "euler " << e.x << " " << e.y << " " << e.z);
        glm::vec3 back = QuatToEuler(EulerToQuat(e));
        // Compared as wrapped angles, since rounding may return a value just under 360 for 0.
        EXPECT_TRUE(SameAngle(back.x, e.x, 2e-3f));
        EXPECT_TRUE(SameAngle(back.y, e.y, 2e-3f));
        EXPECT_TRUE(SameAngle(back.z, e.z, 2e-3f));
    }
    // Pitch past vertical comes back as the equivalent pitch below 90 with yaw and roll turned half round.
    glm::vec3 back = QuatToEuler(EulerToQuat({100, 0, 0}));
    // 180 - 100 = 80 is the pitch that reaches the same direction from the other side.
    EXPECT_TRUE(VecNear(back, {80, 180, 180}, 1e-3f));
}

TEST(Euler, EveryRotationRoundTripsWithAnglesInRange) {
    // 25 * 13 * 13 = 4225 rotations. The sweep hits x = 90 and -90, where the angles are not
    // unique, so rotations are compared and not angles.
    for (float x = -180; x <= 180; x += 15) {
        for (float y = -180; y <= 180; y += 30) {
            for (float z = -180; z <= 180; z += 30) {
                glm::quat q = EulerToQuat({x, y, z});
                glm::vec3 e = QuatToEuler(q);
                for (int i = 0; i < 3; ++i) {
                    EXPECT_GE(e[i], 0.0f);
                    // The range is half open: a full turn has to come back as 0, not 360.
                    EXPECT_LT(e[i], 360.0f);
                }
                EXPECT_TRUE(SameRotation(EulerToQuat(e), q, 0.02f)) << x << " " << y << " " << z;
            }
        }
    }
}

TEST(Euler, GimbalLockPutsTheWholeTurnIntoY) {
    // At x = 90, y and z turn about the same axis in opposite senses; at x = 270, in the same sense.
    struct Case {
        // Worked out: at 90 the turn left in y is 30 - 20 = 10, at 270 it is 30 + 20 = 50, and a
        // pitch of -90 is 270.
        glm::vec3 in, out;
    } cases[] = {
        {{90, 30, 20}, {90, 10, 0}},
        {{270, 30, 20}, {270, 50, 0}},
        {{-90, 0, 45}, {270, 45, 0}},
        {{90, 0, 0}, {90, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "euler " << c.in.x << " " << c.in.y << " " << c.in.z);
        glm::vec3 e = QuatToEuler(EulerToQuat(c.in));
        // Looser than elsewhere: the sine of the pitch is almost flat near 90, so a tiny rounding
        // error in the quaternion becomes a visible angle error.
        EXPECT_TRUE(SameAngle(e.x, c.out.x, 0.05f));
        EXPECT_TRUE(SameAngle(e.y, c.out.y, 0.05f));
        // Exact, because at the lock z is set to zero and its share moved into y.
        EXPECT_EQ(e.z, c.out.z);
        EXPECT_TRUE(SameRotation(EulerToQuat(e), EulerToQuat(c.in), 0.02f));
    }
    // Just off the lock the angles stay accurate.
    for (float dx : {0.01f, 0.1f, -0.1f}) {
        glm::quat q = EulerToQuat({90 + dx, 30, 20});
        // Compared as rotations, since a pitch of 90.01 comes back as 89.99 with y and z turned
        // half round.
        EXPECT_TRUE(SameRotation(EulerToQuat(QuatToEuler(q)), q, 0.02f)) << dx;
    }
}

// ---- rotations ------------------------------------------------------------------------------------------

TEST(LookRotation, ForwardBecomesPlusZAndUpStaysUp) {
    struct Case {
        glm::vec3 forward, euler;
    } cases[] = {
        {Z, {0, 0, 0}},           {X, {0, 90, 0}},          {-Z, {0, 180, 0}},
        {-X, {0, 270, 0}},        {{0, -1, 1}, {45, 0, 0}}, // looking down is a positive pitch
        {{0, 2, 2}, {-45, 0, 0}},                           // length does not matter
        {{1, 0, 1}, {0, 45, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "forward " << c.forward.x << " " << c.forward.y << " " << c.forward.z);
        glm::quat q = LookRotation(c.forward);
        EXPECT_TRUE(SameRotation(q, EulerToQuat(c.euler)));
        // Does not depend on EulerToQuat, and shows that the length of forward is ignored.
        EXPECT_TRUE(VecNear(q * Z, glm::normalize(c.forward)));
    }
}

TEST(LookRotation, UpIsAsCloseAsPossibleAndRightIsCrossOfUpAndForward) {
    // Rolled: up (1, 1, 0) while looking along +z is a roll of -45 degrees.
    EXPECT_TRUE(SameRotation(LookRotation(Z, {1, 1, 0}), EulerToQuat({0, 0, -45})));
    // No forward here is parallel to any of the ups, so the cross product below never vanishes.
    const glm::vec3 forwards[] = {{0.3f, -0.2f, 1}, {-2, 1, 0.5f}, {0, 0.9f, -0.1f}};
    const glm::vec3 ups[] = {Y, {0.5f, 1, -0.2f}, X};
    for (glm::vec3 f : forwards) {
        for (glm::vec3 up : ups) {
            glm::quat q = LookRotation(f, up);
            glm::vec3 fn = glm::normalize(f);
            EXPECT_TRUE(VecNear(q * Z, fn));
            // The operand order matters: cross(Y, Z) is X, while the reverse would give left.
            EXPECT_TRUE(VecNear(q * X, glm::normalize(glm::cross(up, fn))));
            // The best up is up with its forward part removed.
            glm::vec3 best = glm::normalize(up - fn * glm::dot(up, fn));
            EXPECT_TRUE(VecNear(q * Y, best));
        }
    }
}

TEST(LookRotation, DegenerateInputsGiveFiniteSensibleRotations) {
    // A zero forward has no direction, so the result is no rotation at all.
    EXPECT_TRUE(SameRotation(LookRotation(glm::vec3(0)), QUAT_IDENTITY));
    // Straight up or down pitches from level; up ends up pointing back or forward.
    glm::quat lookUp = LookRotation(Y);
    EXPECT_TRUE(SameRotation(lookUp, EulerToQuat({-90, 0, 0})));
    // A pitch of -90 takes +z to +y and carries +y on to -z.
    EXPECT_TRUE(VecNear(lookUp * Y, -Z));
    // Straight down with length 3: the parallel case must also be recognised for a forward that is
    // not normalised.
    EXPECT_TRUE(SameRotation(LookRotation(-Y * 3.0f), EulerToQuat({90, 0, 0})));
    // Forward along a tilted up, and a zero up.
    glm::quat tilted = LookRotation({0, 0, -1}, {0, 0, 2});
    // An up along the view line says nothing about roll, so the result is the level half turn, as
    // with the default up.
    EXPECT_TRUE(SameRotation(tilted, EulerToQuat({0, 180, 0})));
    // A zero up falls back to the same result as +y.
    EXPECT_TRUE(SameRotation(LookRotation(X, glm::vec3(0)), EulerToQuat({0, 90, 0})));
}

TEST(FromToRotation, TurnsFromOntoToTheShortestWay) {
    struct Case {
        glm::vec3 from, to;
        float angle;
    } cases[] = {
        {Z, X, 90},
        {X, Y, 90},
        {{1, 2, 3}, {-2, 0.5f, 1}, Angle(glm::vec3{1, 2, 3}, glm::vec3{-2, 0.5f, 1})},
        {Y, Y * 5.0f, 0},
        {Z, -Z, 180},
        {X, -X, 180},
        {Y, -Y, 180},
        {{1, 1, 0}, {-1, -1, 0}, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "to " << c.to.x << " " << c.to.y << " " << c.to.z);
        glm::quat q = FromToRotation(c.from, c.to);
        // Only directions are mapped, so both ends are normalised before comparing.
        EXPECT_TRUE(VecNear(q * glm::normalize(c.from), glm::normalize(c.to)));
        // The angle from no rotation is the size of the turn. Comparing it with the angle between
        // the vectors rules out a detour or an added twist.
        EXPECT_NEAR(Angle(QUAT_IDENTITY, q), c.angle, 1e-3f);
    }
    // Horizontal half turns keep up up.
    EXPECT_TRUE(VecNear(FromToRotation(Z, -Z) * Y, Y));
    // Any axis at right angles to X would do for a half turn, but only the vertical one leaves Y
    // where it is.
    EXPECT_TRUE(VecNear(FromToRotation(X, -X) * Y, Y));
    // With no starting direction there is nothing to turn, so the identity comes back.
    EXPECT_TRUE(SameRotation(FromToRotation(glm::vec3(0), X), QUAT_IDENTITY));
}

TEST(Rotation, AngleAxisAndAngleBetweenRotations) {
    // The axis has length 2 and must be normalised, or the quaternion would not have unit length.
    EXPECT_TRUE(SameRotation(AngleAxisDeg(90, {0, 2, 0}), EulerToQuat({0, 90, 0})));
    EXPECT_TRUE(SameRotation(AngleAxisDeg(90, glm::vec3(0)), QUAT_IDENTITY));
    EXPECT_NEAR(Angle(QUAT_IDENTITY, Yaw(90)), 90, 1e-4f);
    EXPECT_NEAR(Angle(QUAT_IDENTITY, Yaw(270)), 90, 1e-4f); // the short way
    // The cosine of half of 0.01 degrees rounds to exactly 1 in float, so an arc cosine of the dot
    // product would give 0 here.
    EXPECT_NEAR(Angle(Yaw(10), Yaw(10.01f)), 0.01f, 1e-4f); // small angles stay accurate
    // The same rotation with opposite sign has to measure exactly zero.
    EXPECT_EQ(Angle(Yaw(33), -Yaw(33)), 0.0f);
    // Both have w = sqrt(0.5) and share no other component, so their dot product is 0.5 and the
    // angle is 2 * acos(0.5) = 120.
    EXPECT_NEAR(Angle(EulerToQuat({90, 0, 0}), EulerToQuat({0, 90, 0})), 120, 1e-3f);
}

TEST(Slerp, InterpolatesAlongTheShortArcAtConstantSpeed) {
    glm::quat a = QUAT_IDENTITY, b = Yaw(90);
    EXPECT_TRUE(SameRotation(Slerp(a, b, 0.5f), Yaw(45)));
    EXPECT_TRUE(SameRotation(Slerp(a, b, 0.25f), Yaw(22.5f)));
    EXPECT_TRUE(SameRotation(Slerp(a, b, 0), a));
    EXPECT_TRUE(SameRotation(Slerp(a, b, 1), b));
    // Without choosing the nearer sign, the path to -b would take the long way of 270 degrees.
    EXPECT_TRUE(SameRotation(Slerp(a, -b, 0.5f), Yaw(45)));        // sign of b does not matter
    EXPECT_TRUE(SameRotation(Slerp(a, Yaw(270), 0.5f), Yaw(-45))); // 270 is -90 the short way
    glm::quat p = EulerToQuat({10, 20, 30}), q = EulerToQuat({80, -40, 200});
    float total = Angle(p, q);
    // Constant speed means that a fraction t covers the fraction t of the whole angle; a plain
    // normalised blend does not keep this.
    for (float t : {0.1f, 0.3f, 0.7f}) EXPECT_NEAR(Angle(p, Slerp(p, q, t)), total * t, 1e-2f) << t;
}

TEST(Slerp, ClampedAndUnclampedDifferOutsideZeroToOne) {
    glm::quat a = QUAT_IDENTITY, b = Yaw(60);
    EXPECT_TRUE(SameRotation(Slerp(a, b, 2), b));
    EXPECT_TRUE(SameRotation(Slerp(a, b, -1), a));
    // Twice 60 is 120; the clamped form above stops at 60.
    EXPECT_TRUE(SameRotation(SlerpUnclamped(a, b, 2), Yaw(120)));
    EXPECT_TRUE(SameRotation(SlerpUnclamped(a, b, -0.5f), Yaw(-30)));
    // Nearly equal rotations take the blending path and stay normalised.
    EXPECT_TRUE(SameRotation(Slerp(Yaw(5), Yaw(5.001f), 0.5f), Yaw(5.0005f)));
}

TEST(RotateTowards, StepsByAtMostMaxDegreesAndLandsExactly) {
    glm::quat from = QUAT_IDENTITY, to = Yaw(90);
    EXPECT_TRUE(SameRotation(RotateTowards(from, to, 30), Yaw(30)));
    // Compared with ==: once the step covers the remaining angle, the target itself is returned,
    // not an interpolation that could miss it by rounding.
    EXPECT_EQ(RotateTowards(from, to, 90), to);
    EXPECT_EQ(RotateTowards(from, to, 500), to);
    // A negative step moves away from the target.
    EXPECT_TRUE(SameRotation(RotateTowards(from, to, -10), Yaw(-10)));
    // No angle is left between the two, so a step fraction of step / angle has no value; the
    // target must still come back.
    EXPECT_EQ(RotateTowards(to, to, 5), to);
}

// ---- scalars ------------------------------------------------------------------------------------------

TEST(Scalar, LerpClampsAndLerpUnclampedExtrapolates) {
    EXPECT_EQ(Lerp(2.0f, 4.0f, 0.5f), 3.0f);
    EXPECT_EQ(Lerp(2.0f, 4.0f, -1.0f), 2.0f);
    EXPECT_EQ(Lerp(2.0f, 4.0f, 3.0f), 4.0f);
    // 2 + (4 - 2) * 3 = 8.
    EXPECT_EQ(LerpUnclamped(2.0f, 4.0f, 3.0f), 8.0f);
    EXPECT_EQ(LerpUnclamped(2.0f, 4.0f, -1.0f), 0.0f);
    EXPECT_EQ(Lerp(0.1f, 0.7f, 1.0f), 0.7f); // exact at the end
    EXPECT_EQ(Lerp(0.1f, 0.1f, 0.3f), 0.1f);
    EXPECT_EQ(Lerp(glm::vec3(0, 1, 2), glm::vec3(2, 3, 4), 0.5f), glm::vec3(1, 2, 3));
    EXPECT_EQ(Lerp(glm::vec2(0, 1), glm::vec2(2, 3), 7.0f), glm::vec2(2, 3));
    EXPECT_EQ(LerpUnclamped(glm::vec4(0), glm::vec4(1, 2, 3, 4), 2.0f), glm::vec4(2, 4, 6, 8));
    EXPECT_EQ(Clamp01(-0.5f), 0.0f);
    EXPECT_EQ(Clamp01(0.25f), 0.25f);
    EXPECT_EQ(Clamp01(1.5f), 1.0f);
}

TEST(Scalar, InverseLerpClampsAndHandlesAnEmptyRange) {
    struct Case {
        float a, b, v, expected;
    } cases[] = {
        {2, 4, 3, 0.5f}, {2, 4, 1, 0}, {2, 4, 9, 1}, {4, 2, 3.5f, 0.25f}, {3, 3, 3, 0}, {3, 3, 10, 0},
    };
    // A range may run downwards: (3.5 - 4) / (2 - 4) = 0.25. When both ends are equal the result
    // is 0, not a division by zero.
    for (const Case& c : cases)
        EXPECT_EQ(InverseLerp(c.a, c.b, c.v), c.expected) << c.a << " " << c.b << " " << c.v;
}

TEST(Scalar, RepeatPingPongAndDeltaAngleWrap) {
    // Repeat wraps into 0 to length, so -1 with length 3 gives 2. PingPong climbs to length and
    // returns over twice that span: 4 gives 3 - 1 = 2, and -1 wraps to 5 and gives 1.
    struct Case {
        float t, length, repeat, pingPong;
    } cases[] = {
        {0, 3, 0, 0}, {1, 3, 1, 1},          {4, 3, 1, 2},  {-1, 3, 2, 1},
        {6, 3, 0, 0}, {7.5f, 3, 1.5f, 1.5f}, {-3, 3, 0, 3},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Repeat(c.t, c.length), c.repeat) << c.t;
        EXPECT_FLOAT_EQ(PingPong(c.t, c.length), c.pingPong) << c.t;
    }
    // In float, 360 - 1e-9 rounds to 360 itself, so plain wrapping would leave the half-open
    // range.
    EXPECT_LT(Repeat(-1e-9f, 360.0f), 360.0f); // rounding never yields length itself

    // The result lies above -180 and up to 180. From 10 to 350 is 340, less 360 gives -20, and a
    // half turn is +180 in either direction.
    struct AngleCase {
        float current, target, delta;
    } angles[] = {
        {10, 350, -20}, {350, 10, 20}, {0, 180, 180},  {0, -180, 180},
        {0, 540, 180},  {720, 45, 45}, {-90, 90, 180},
    };
    for (const AngleCase& c : angles) EXPECT_FLOAT_EQ(DeltaAngle(c.current, c.target), c.delta) << c.current;
}

TEST(Scalar, MoveTowardsNeverOvershoots) {
    EXPECT_EQ(MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_EQ(MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    EXPECT_EQ(MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    // The distance is 5, so a step of 2.5 goes half way.
    EXPECT_TRUE(VecNear(MoveTowards(glm::vec3(0), glm::vec3(3, 4, 0), 2.5f), {1.5f, 2, 0}));
    EXPECT_EQ(MoveTowards(glm::vec3(0), glm::vec3(3, 4, 0), 5.0f), glm::vec3(3, 4, 0));
    // Start and target coincide, so there is no direction to normalise and the point must stay
    // put.
    EXPECT_EQ(MoveTowards(glm::vec2(1, 1), glm::vec2(1, 1), 0.5f), glm::vec2(1, 1));
    // Angles take the short way round and land on the target as given.
    EXPECT_FLOAT_EQ(MoveTowardsAngle(350, 10, 5), 355);
    // The short way from 10 to 350 is -20, so a step of 5 leads down to 5.
    EXPECT_FLOAT_EQ(MoveTowardsAngle(10, 350, 5), 5);
    // The step covers the remaining 20 degrees, so the result is 10 as passed in, not 370.
    EXPECT_EQ(MoveTowardsAngle(350, 10, 30), 10);
}

TEST(Scalar, ApproximatelyIsRelativeWithAFloorNearZero) {
    EXPECT_TRUE(Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_TRUE(Approximately(0.0f, 1e-7f));
    // The tolerance grows with the values: at a million a gap of 0.5 passes and 2 does not. Near
    // zero a fixed floor takes over, which accepts 1e-7 but not 1e-5.
    EXPECT_TRUE(Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(Approximately(1e6f, 1e6f + 2.0f));
    EXPECT_FALSE(Approximately(1.0f, 1.001f));
    EXPECT_FALSE(Approximately(0.0f, 1e-5f));
}

TEST(Scalar, AngleBetweenDirections) {
    EXPECT_NEAR(Angle(X, Z), 90, 1e-4f);
    EXPECT_NEAR(Angle(X, -X * 2.0f), 180, 1e-4f);
    EXPECT_NEAR(Angle(X, glm::vec3(1, 1, 0)), 45, 1e-4f);
    // A zero vector has no direction; the answer is 0 and not NaN.
    EXPECT_EQ(Angle(X, glm::vec3(0)), 0.0f);
}

// ---- SmoothDamp ---------------------------------------------------------------------------------------

// x(t) - target = (c + (v0 + w c) t) e^(-w t), w = 2 / smoothTime, c = x(0) - target.
TEST(SmoothDamp, OneStepFollowsTheCriticallyDampedSpring) {
    const float smoothTime = 0.5f, w = 2.0f / smoothTime;
    struct Case {
        float current, target, velocity, dt;
    } cases[] = {{0, 10, 0, 0.025f}, {5, -3, 4, 0.01f}, {1, 1.5f, -2, 0.02f}};
    for (const Case& c : cases) {
        // SmoothDamp updates the velocity through its argument, so a copy is passed and c.velocity
        // stays the starting speed for the formulas below.
        float v = c.velocity;
        float out = SmoothDamp(c.current, c.target, v, smoothTime, c.dt);
        float k = c.current - c.target;
        float e = std::exp(-w * c.dt);
        float expected = c.target + (k + (c.velocity + w * k) * c.dt) * e;
        // The time derivative of the position formula, with v0 + w k as the factor of t.
        float expectedV = (c.velocity - w * (c.velocity + w * k) * c.dt) * e;
        // The step replaces exp with a cubic fit, good to about 1e-4 of the distance at these steps.
        EXPECT_NEAR(out, expected, 2e-4f * std::abs(k) + 1e-5f);
        EXPECT_NEAR(v, expectedV, 1e-3f);
    }
    // The vector form agrees with the scalar one on each axis when nothing is clamped.
    glm::vec3 vel(0);
    // Each form gets its own velocity, since both calls write theirs back.
    float v1 = 0;
    glm::vec3 out = SmoothDamp(glm::vec3(0), glm::vec3(0, 0, 10), vel, smoothTime, 0.025f);
    EXPECT_FLOAT_EQ(out.z, SmoothDamp(0.0f, 10.0f, v1, smoothTime, 0.025f));
    EXPECT_FLOAT_EQ(vel.z, v1);
}

TEST(SmoothDamp, ConvergesWithoutOvershootEvenWithLargeSteps) {
    // From one smooth frame to a step of 5 seconds, far beyond the smooth time of 0.3. Even the
    // shortest step adds up to 10 seconds over 600 rounds, enough to settle.
    for (float dt : {1.0f / 60, 0.2f, 5.0f}) {
        float x = 0, v = 0;
        glm::vec3 p(0), pv(0);
        for (int i = 0; i < 600; ++i) {
            x = SmoothDamp(x, 10.0f, v, 0.3f, dt);
            p = SmoothDamp(p, glm::vec3(3, 0, -4), pv, 0.3f, dt);
            ASSERT_LE(x, 10.0f) << dt;
            // Projects the remaining offset onto the direction from the target back to the start.
            // A negative value would mean the point has passed the target; the small margin allows
            // for rounding.
            ASSERT_GE(glm::dot(p - glm::vec3(3, 0, -4), glm::vec3(-3, 0, 4)), -1e-5f) << dt;
        }
        EXPECT_NEAR(x, 10.0f, 1e-4f);
        EXPECT_TRUE(VecNear(p, {3, 0, -4}, 1e-4f));
    }
    // Heading at the target fast: the step that would cross it lands on it and stops.
    float v = 100;
    EXPECT_EQ(SmoothDamp(0.0f, 1.0f, v, 0.3f, 0.1f), 1.0f);
    EXPECT_EQ(v, 0.0f);
}

TEST(SmoothDamp, MaxSpeedCapsTheSpeedAndZeroStepChangesNothing) {
    float x = 0, v = 0, fastest = 0;
    glm::vec3 p(0), pv(0);
    for (int i = 0; i < 1000; ++i) {
        // The last argument is the speed limit. 1000 steps of 0.01 at speed 2 cover about 20 of
        // the 1000 units, so the target stays far off and the speed stays at the limit.
        x = SmoothDamp(x, 1000.0f, v, 1.0f, 0.01f, 2.0f);
        p = SmoothDamp(p, glm::vec3(0, 1000, 0), pv, 1.0f, 0.01f, 2.0f);
        fastest = std::max(fastest, v);
    }
    EXPECT_LE(fastest, 2.0f * 1.001f);
    EXPECT_NEAR(v, 2.0f, 0.02f);
    EXPECT_NEAR(glm::length(pv), 2.0f, 0.02f);
    // Along a single axis, the vector form must cap the speed just as the scalar form does.
    EXPECT_NEAR(x, p.y, 1e-3f);

    float still = 0.5f;
    // With no time passed, a speed taken as distance over time has no value, so position and
    // velocity must both come back unchanged.
    EXPECT_EQ(SmoothDamp(3.0f, 10.0f, still, 0.3f, 0.0f), 3.0f);
    EXPECT_EQ(still, 0.5f);
}
