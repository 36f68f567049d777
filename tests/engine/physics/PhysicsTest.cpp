#include "PhysicsFixture.h"

#include <cmath>

using namespace engine;
using namespace engine::test;

namespace {

constexpr float G = 9.81f;

// A ball on a thin plate tilted by `degrees` about z (downhill toward +x). The plate slides along the slope
// every step so that it stays under the ball, as the level's ground plate does; its plane never changes.
struct Slope {
    glm::quat tilt;
    glm::vec3 down, normal;
    GameObject* plate;
    GameObject* ball;

    explicit Slope(float degrees) {
        tilt = glm::angleAxis(-degrees * DEG2RAD, glm::vec3(0, 0, 1));
        down = tilt * glm::vec3(1, 0, 0);
        normal = tilt * glm::vec3(0, 1, 0);
        plate = GameObject::Create("Plate");
        plate->transform()->SetRotation(tilt);
        plate->AddComponent<BoxCollider>()->size = {0.2f, PLATE_THICKNESS, 0.2f};
        ball = PhysicsFixture::Ball(normal * (0.5f * PLATE_THICKNESS + BALL_RADIUS));
    }
    void RePose() {
        glm::vec3 along = down * glm::dot(ball->transform()->Position(), down);
        plate->transform()->SetPosition(along);
    }
    float Speed() const { return glm::dot(ball->GetComponent<Rigidbody>()->Velocity(), down); }
};

} // namespace

using PhysicsWorld = PhysicsFixture;

TEST_F(PhysicsWorld, BallDroppedOnAPlateComesToRestOnIt) {
    GameObject* plate = GameObject::Create("Plate");
    plate->AddComponent<BoxCollider>()->size = {1.0f, 0.004f, 1.0f}; // static: no Rigidbody
    plate->transform()->SetPosition({0.0f, -0.002f, 0.0f});          // top face at y = 0
    GameObject* ball = GameObject::Create("Ball");
    ball->AddComponent<SphereCollider>()->radius = 0.02f;
    ball->AddComponent<Rigidbody>();
    ball->transform()->SetPosition({0.0f, 0.3f, 0.0f});
    for (int i = 0; i < 60; ++i) Physics::Step(1.0f / 60.0f); // the frame loop does this once per fixed step
    EXPECT_NEAR(ball->transform()->Position().y, 0.02f, 2e-4f);
    EXPECT_NEAR(glm::length(ball->GetComponent<Rigidbody>()->Velocity()), 0.0f, 1e-3f);
}

TEST_F(PhysicsWorld, BallRollsDownATenDegreeSlopeAtFiveSeventhsOfGSinTheta) {
    Slope slope(10.0f);
    const int steps = 90; // 1.5 s: the ball travels about 1.4 m, far beyond the 0.2 m plate
    Run(steps, [&] { slope.RePose(); });
    const float t = steps * DT;
    const float expected = 5.0f / 7.0f * G * std::sin(10.0f * DEG2RAD);
    EXPECT_NEAR(slope.Speed() / t, expected, 0.03f * expected);
    // Rolling, not sliding: the contact point stands still.
    EXPECT_NEAR(glm::length(Rb(slope.ball)->AngularVelocity()) * BALL_RADIUS, slope.Speed(),
                0.03f * slope.Speed());
    // It stayed on the plate's plane.
    EXPECT_NEAR(glm::dot(Pos(slope.ball), slope.normal), 0.5f * PLATE_THICKNESS + BALL_RADIUS, 5e-4f);
}

TEST_F(PhysicsWorld, FrictionChangedMidRollReachesTheBallAtOnce) {
    Slope slope(10.0f);
    Run(30, [&] { slope.RePose(); });
    const float v0 = slope.Speed();
    const glm::vec3 w0 = Rb(slope.ball)->AngularVelocity();
    PhysicsMaterial::Shared().dynamicFriction = 0.0f;
    Run(30, [&] { slope.RePose(); });
    // Without friction it slides: full g sin(theta), and the spin it had is kept.
    const float expected = G * std::sin(10.0f * DEG2RAD);
    EXPECT_NEAR((slope.Speed() - v0) / (30 * DT), expected, 0.03f * expected);
    EXPECT_NEAR(glm::length(Rb(slope.ball)->AngularVelocity() - w0), 0.0f, 0.05f * glm::length(w0));
}

TEST_F(PhysicsWorld, FastBallLandsOnAThinPlateInsteadOfTunnelling) {
    // Every one of these moves further in a step than the plate is thick plus the ball is wide (0.044 m).
    for (float speed : {3.0f, 10.0f, 30.0f}) {
        SCOPED_TRACE(speed);
        ResetAll();
        Plate(0.0f);
        GameObject* ball = Ball({0.0f, 0.5f, 0.0f});
        Rb(ball)->SetVelocity({0.0f, -speed, 0.0f});
        float highestAfterLanding = -1.0f;
        Run(60, [&] {
            if (Pos(ball).y < 0.03f) highestAfterLanding = std::max(highestAfterLanding, Pos(ball).y);
        });
        EXPECT_NEAR(Pos(ball).y, BALL_RADIUS, 2e-4f);
        EXPECT_NEAR(Rb(ball)->Velocity().y, 0.0f, 0.01f);
        EXPECT_LT(highestAfterLanding, BALL_RADIUS + 5e-4f); // no bounce
    }
}

TEST_F(PhysicsWorld, GravityMovesOnlyBodiesThatUseItAndCanChangeAtRunTime) {
    struct Case {
        glm::vec3 gravity;
        bool useGravity;
        float speedAfterOneSecond; // downward
    } cases[] = {
        {{0.0f, -9.81f, 0.0f}, true, 9.81f},
        {{0.0f, -9.81f, 0.0f}, false, 0.0f},
        {{0.0f, 0.0f, 0.0f}, true, 0.0f},
        {{0.0f, -1.0f, 0.0f}, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speedAfterOneSecond);
        ResetAll();
        EXPECT_EQ(Physics::Gravity(), glm::vec3(0.0f, -9.81f, 0.0f));
        GameObject* ball = Ball({0.0f, 0.0f, 0.0f});
        Rb(ball)->useGravity = c.useGravity;
        Physics::Step(DT); // the body exists before gravity changes
        Rb(ball)->SetVelocity(glm::vec3(0.0f));
        Physics::SetGravity(c.gravity);
        Run(60);
        EXPECT_NEAR(-Rb(ball)->Velocity().y, c.speedAfterOneSecond, 1e-3f);
    }
}

TEST_F(PhysicsWorld, BodiesNeverFallAsleep) {
    // Bullet puts bodies slower than about 1 m/s to sleep after 2 s; a sleeping ball would hang in the air
    // here once its plate is gone.
    GameObject* plate = Plate(0.0f);
    GameObject* ball = Ball({0.0f, BALL_RADIUS, 0.0f});
    Run(180);
    plate->GetComponent<BoxCollider>()->SetEnabled(false);
    Run(10);
    EXPECT_LT(Pos(ball).y, 0.0f);
}
