/*
 * Checks how forces, velocities, drag, kinematic moves and axis constraints act on a body over
 * fixed steps. Each test sets fields or velocities on the component, advances the world through
 * the fixture's Run, then compares the component's velocities or the object's transform with a
 * value worked out by hand. Tests that need an undisturbed body start from a ball without gravity
 * or angular drag; the others use the fixture's plain ball, with its defaults.
 */
#include "PhysicsFixture.h"

using namespace engine;
using namespace engine::test;

namespace {

// A ball that nothing but the test pushes.
GameObject* FreeBall(float mass) {
    GameObject* g = PhysicsFixture::Ball({0.0f, 0.0f, 0.0f});
    Rigidbody* rb = g->GetComponent<Rigidbody>();
    rb->mass = mass;
    rb->useGravity = false;
    // The default angular drag is not zero (the constraints test below counts on 0.05) and would
    // slowly eat the spin. Linear drag is left alone: the round-trip test expects its default to
    // take nothing off the speed.
    rb->angularDrag = 0.0f;
    return g;
}

} // namespace

using RigidbodyTest = PhysicsFixture;

TEST_F(RigidbodyTest, ForceModesScaleWithMassOrNot) {
    // A solid sphere of radius 0.02 m and 1 kg has a moment of inertia of 1.6e-4 kg m^2.
    const float torqueForTwoRadPerSecond = 2.0f * 1.6e-4f;
    // Force and Impulse divide by mass, the other two modes do not: 2 N on 4 kg for one second
    // gives 2 / 4 = 0.5 m/s. Torque divides by the moment of inertia, which grows with mass:
    // 3.2e-4 over 4 * 1.6e-4 is 0.5 rad/s.
    struct Case {
        const char* name;
        ForceMode mode;
        bool torque;
        float amount;
        bool everyStep; // for one second, else once
        float mass;
        float speed; // m/s or rad/s after one second
    } cases[] = {
        {"force, 1 kg", ForceMode::Force, false, 2.0f, true, 1.0f, 2.0f},
        {"force, 4 kg", ForceMode::Force, false, 2.0f, true, 4.0f, 0.5f},
        {"acceleration, 1 kg", ForceMode::Acceleration, false, 2.0f, true, 1.0f, 2.0f},
        {"acceleration, 4 kg", ForceMode::Acceleration, false, 2.0f, true, 4.0f, 2.0f},
        {"impulse, 4 kg", ForceMode::Impulse, false, 2.0f, false, 4.0f, 0.5f},
        {"velocity change, 4 kg", ForceMode::VelocityChange, false, 2.0f, false, 4.0f, 2.0f},
        {"torque force, 4 kg", ForceMode::Force, true, torqueForTwoRadPerSecond, true, 4.0f, 0.5f},
        {"torque acceleration, 4 kg", ForceMode::Acceleration, true, 2.0f, true, 4.0f, 2.0f},
        {"torque impulse, 1 kg", ForceMode::Impulse, true, torqueForTwoRadPerSecond, false, 1.0f, 2.0f},
        {"torque velocity change, 4 kg", ForceMode::VelocityChange, true, 2.0f, false, 4.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case puts its ball at the origin, so one left from the case before would overlap
        // the new one and push it.
        ResetAll();
        Rigidbody* rb = Rb(FreeBall(c.mass));
        auto push = [&] {
            if (c.torque)
                rb->AddTorque({c.amount, 0.0f, 0.0f}, c.mode);
            else
                rb->AddForce({c.amount, 0.0f, 0.0f}, c.mode);
        };
        // One-off modes act once, before the first step. Continuous ones must be pushed again
        // before each of the 60 steps, because a force lasts for a single step.
        if (!c.everyStep) push();
        Run(60, [&] {
            if (c.everyStep) push();
        });
        glm::vec3 v = c.torque ? rb->AngularVelocity() : rb->Velocity();
        EXPECT_NEAR(v.x, c.speed, 0.01f * c.speed);
        EXPECT_NEAR(v.y, 0.0f, 1e-5f);
    }
}

TEST_F(RigidbodyTest, VelocitiesRoundTripAndCarryTheBody) {
    GameObject* ball = FreeBall(1.0f);
    Rigidbody* rb = Rb(ball);
    const glm::vec3 v(0.3f, -0.2f, 1.5f), w(0.0f, 2.0f, 0.0f);
    rb->SetVelocity(v);
    rb->SetAngularVelocity(w);
    // Read before any step: the setters must be visible at once, not only after the simulation has
    // run.
    EXPECT_EQ(rb->Velocity(), v);
    EXPECT_EQ(rb->AngularVelocity(), w);
    Run(30);
    EXPECT_EQ(rb->Velocity(), v);
    EXPECT_EQ(rb->AngularVelocity(), w);
    // What is left after taking off the expected travel, so it should be near zero. Thirty steps
    // are half a second.
    const glm::vec3 moved = Pos(ball) - v * (30 * DT);
    EXPECT_NEAR(glm::length(moved), 0.0f, 1e-5f);
    // 2 rad/s for half a second is 1 rad, about 57.3 degrees.
    EXPECT_NEAR(ball->transform()->EulerAngles().y, 30 * DT * 2.0f * RAD2DEG, 0.01f);
}

TEST_F(RigidbodyTest, DragTakesDragTimesTheStepOffTheSpeedEachStep) {
    Rigidbody* rb = Rb(FreeBall(1.0f));
    rb->drag = 6.0f;
    rb->angularDrag = 3.0f;
    rb->SetVelocity({1.0f, 0.0f, 0.0f});
    rb->SetAngularVelocity({1.0f, 0.0f, 0.0f});
    Run(10);
    // The factor per step is 1 - 6/60 = 0.9, and 0.9^10 is about 0.349. Exponential decay would
    // give e^-1, about 0.368, which the tolerance rejects.
    EXPECT_NEAR(rb->Velocity().x, std::pow(1.0f - 6.0f * DT, 10.0f), 1e-4f);
    EXPECT_NEAR(rb->AngularVelocity().x, std::pow(1.0f - 3.0f * DT, 10.0f), 1e-4f);
}

TEST_F(RigidbodyTest, KinematicBoxMovedByMovePositionDragsTheBallOnIt) {
    GameObject* box = GameObject::Create("Box");
    box->AddComponent<BoxCollider>()->size = {2.0f, 0.02f, 2.0f};
    box->AddComponent<Rigidbody>()->isKinematic = true;
    // Half the 0.02 m thickness below zero, so the top face is at y = 0 and the ball starts just
    // touching it.
    box->transform()->SetPosition({0.0f, -0.01f, 0.0f});
    GameObject* ball = Ball({0.0f, BALL_RADIUS, 0.0f});
    Run(10);
    const float speed = 0.2f; // m/s along x
    // The target is taken from the current position before every step, so the box advances speed *
    // DT, about 3.3 mm, each time.
    Run(60, [&] { Rb(box)->MovePosition(Pos(box) + glm::vec3(speed * DT, 0.0f, 0.0f)); });
    EXPECT_NEAR(Pos(box).x, speed * 60 * DT, 1e-5f);
    EXPECT_NEAR(Rb(box)->Velocity().x, speed, 1e-3f);
    // A ball rolling without slipping on a surface that starts moving takes 2/7 of its speed.
    const float expected = 2.0f / 7.0f * speed;
    EXPECT_NEAR(Rb(ball)->Velocity().x, expected, 0.05f * expected);
    // The tolerance is wider than for the speed, since the ball slips briefly before it rolls and
    // so lags a little.
    EXPECT_NEAR(Pos(ball).x, expected * 60 * DT, 0.1f * expected * 60 * DT);
    EXPECT_NEAR(Pos(ball).y, BALL_RADIUS, 2e-4f);
}

TEST_F(RigidbodyTest, IsKinematicSwitchedAtRunTimeHoldsAndReleasesTheBody) {
    GameObject* ball = Ball({0.0f, 1.0f, 0.0f});
    Rigidbody* rb = Rb(ball);
    Run(10);
    rb->isKinematic = true;
    const glm::vec3 held = Pos(ball);
    rb->AddForce({0.0f, 100.0f, 0.0f}, ForceMode::VelocityChange); // ignored by a kinematic body
    Run(10);
    EXPECT_EQ(Pos(ball), held);
    EXPECT_EQ(rb->Velocity(), glm::vec3(0.0f));

    // Moved by game code while kinematic, the object's transform follows.
    const glm::quat turned = glm::angleAxis(0.5f, glm::vec3(0, 1, 0));
    rb->MovePosition(held + glm::vec3(0.1f, 0.0f, 0.0f));
    rb->MoveRotation(turned);
    // The moves are requests that the step carries out, so the transform is read only after it.
    Physics::Step(DT);
    EXPECT_NEAR(glm::length(Pos(ball) - held - glm::vec3(0.1f, 0.0f, 0.0f)), 0.0f, 1e-6f);
    // The dot product of two unit quaternions is 1 when they describe the same rotation with the
    // same sign.
    EXPECT_NEAR(glm::dot(ball->transform()->Rotation(), turned), 1.0f, 1e-6f);

    rb->isKinematic = false;
    // Starts the fall from rest, so ten steps of gravity alone give about -1.635 m/s.
    rb->SetVelocity(glm::vec3(0.0f));
    Run(10);
    EXPECT_NEAR(rb->Velocity().y, -9.81f * 10 * DT, 1e-3f);
    EXPECT_LT(Pos(ball).y, held.y);
}

TEST_F(RigidbodyTest, ConstraintsFreezeTheChosenAxesOnly) {
    GameObject* ball = Ball({0.0f, 1.0f, 0.0f});
    Rigidbody* rb = Rb(ball);
    rb->constraints = RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotationZ;
    rb->AddForce({1.0f, 0.0f, 0.0f}, ForceMode::VelocityChange);
    // Spins about a free axis and a frozen one together, to show that freezing z leaves x turning.
    rb->AddTorque({2.0f, 0.0f, 3.0f}, ForceMode::VelocityChange);
    Run(30);
    EXPECT_EQ(Pos(ball).y, 1.0f); // gravity cannot move it down
    EXPECT_NEAR(Pos(ball).x, 30 * DT, 1e-5f);
    // This ball keeps the default angular drag of 0.05, hence the slight loss from 2 to about 1.95
    // rad/s.
    EXPECT_NEAR(rb->AngularVelocity().x, 2.0f * std::pow(1.0f - 0.05f * DT, 30.0f), 1e-4f);
    EXPECT_EQ(rb->AngularVelocity().z, 0.0f);
}
