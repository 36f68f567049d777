// The ball's ground contact on hand-made height maps, with the real physics world.

#include "GroundFixture.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/ground/GndColliderForParent.h"

using namespace engine;

namespace {

constexpr float R = 0.02f; // the ball's radius

struct GndContact : GroundFixture {
    GameObject* ball = nullptr;
    Rigidbody* rig = nullptr;
    GndColliderForParent* contact = nullptr;

    void SetUp() override {
        GroundFixture::SetUp();
        Physics::Reset();
        Time::SetFixedDeltaTime(1.0f / 60.0f);
        grid->Fill(0.0f);
    }
    void TearDown() override {
        World::Reset();
        Physics::Reset();
        GroundFixture::TearDown();
    }
    // A ball at a game-space point with its contact plate as a child (the plate moves itself up).
    void MakeBall(glm::vec3 pos, bool kinematic = false) {
        GameObject* space = GameObject::Create("GameSpace");
        ball = GameObject::Create("Ball", space);
        ball->SetActive(false);
        ball->transform()->SetLocalPosition(pos);
        ball->AddComponent<SphereCollider>()->radius = R;
        rig = ball->AddComponent<Rigidbody>();
        rig->mass = 0.05f;
        rig->isKinematic = kinematic;
        GameObject* plate = GameObject::Create("GndCol", ball);
        auto* box = plate->AddComponent<BoxCollider>();
        box->size = {0.2f, 0.2f, 0.004f};
        box->center = {0.0f, 0.0f, -0.002f}; // its top face is the ground plane
        contact = plate->AddComponent<GndColliderForParent>();
        ball->SetActive(true);
    }
    Transform* Plate() { return contact->transform(); }
};

} // namespace

TEST_F(GndContact, OnFlatGroundThePlateSitsUnderTheCentreAndTheBallRests) {
    MakeBall({0.1f, R, 0.1f});
    EXPECT_NEAR(contact->TargetRadius(), R, 1e-6f);
    EXPECT_EQ(contact->gameObject()->Parent()->name, "GameSpace") << "moved up beside the ball";
    Frames(2); // physics steps reach components from their second frame (after Start)
    EXPECT_NEAR(glm::length(Plate()->LocalPosition() - glm::vec3(0.1f, 0, 0.1f)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(Plate()->Forward() - glm::vec3(0, 1, 0)), 0.0f, 1e-4f) << "forward is the normal";
    Frames(60);
    EXPECT_NEAR(ball->transform()->LocalPosition().y, R, 0.002f) << "resting, not sinking";
    EXPECT_LT(glm::length(rig->Velocity()), 0.01f);
}

TEST_F(GndContact, ABallSunkMoreThanHalfARadiusIsLiftedAndPushedUp) {
    MakeBall({0.0f, -0.6f * R, 0.0f}, true); // kinematic first: no physics between the checks
    Frames(2);
    EXPECT_NEAR(ball->transform()->LocalPosition().y, 0.9f * R, 1e-5f);
    World::Reset();
    Physics::Reset();
    GroundFixture::SetUp();
    grid->Fill(0.0f);
    MakeBall({0.0f, -0.6f * R, 0.0f});
    glm::vec3 v0 = rig->Velocity();
    contact->FixedUpdate();
    Physics::Step(0.0f); // apply the impulse without moving time on
    float expected = (0.9f + 0.6f) * R * 7.0f / rig->mass;
    EXPECT_NEAR(rig->Velocity().y - v0.y, expected, expected * 0.02f);
}

TEST_F(GndContact, TheBallRollsDownhillAndFallsThroughAHole) {
    // A slope rising along +x: 1 cm per texel column.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) grid->At(x, y) = 0.2f + 0.004f * static_cast<float>(x);
    MakeBall({0.1f, 0.2f + 0.004f * (0.1f * 0.90625f + 0.5f) * 64 + R, 0.0f});
    Frames(60);
    EXPECT_LT(ball->transform()->LocalPosition().x, 0.09f) << "rolled toward -x";
    EXPECT_LT(rig->Velocity().x, -0.01f);

    // A hole under the ball: the plate drops to the no-ground height and the ball falls.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) grid->At(x, y) = -0.04f;
    Frames(30);
    EXPECT_NEAR(Plate()->LocalPosition().y, -0.3f, 0.05f);
    EXPECT_LT(ball->transform()->LocalPosition().y, 0.0f);
}
