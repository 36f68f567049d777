#include "PhysicsFixture.h"
#include "engine/core/Template.h"

#include <cmath>

using namespace engine;
using namespace engine::test;

using ColliderTest = PhysicsFixture;

TEST_F(ColliderTest, DisabledColliderLetsTheBallFallThroughUntilEnabledAgain) {
    GameObject* plate = Plate(0.0f);
    GameObject* ball = Ball({0.0f, 0.1f, 0.0f});
    plate->GetComponent<BoxCollider>()->SetEnabled(false);
    Run(30);
    EXPECT_LT(Pos(ball).y, -0.5f);

    plate->GetComponent<BoxCollider>()->SetEnabled(true);
    ball->transform()->SetPosition({0.0f, 0.1f, 0.0f}); // game code puts it back
    Rb(ball)->SetVelocity(glm::vec3(0.0f));
    Run(60);
    EXPECT_NEAR(Pos(ball).y, BALL_RADIUS, 2e-4f);
}

TEST_F(ColliderTest, FieldAndScaleChangesReshapeTheBodyAtTheNextStep) {
    GameObject* plate = Plate(0.0f, {0.2f, PLATE_THICKNESS, 0.2f});
    GameObject* ball = Ball({0.3f, 0.05f, 0.0f}); // beside the plate
    Physics::Step(DT);
    plate->GetComponent<BoxCollider>()->size.x = 1.0f; // now under it
    Run(60);
    EXPECT_NEAR(Pos(ball).y, BALL_RADIUS, 2e-4f);

    // The sphere sits 5 mm above the object's origin: the object rests that much lower.
    ball->GetComponent<SphereCollider>()->center = {0.0f, 0.005f, 0.0f};
    Run(60);
    EXPECT_NEAR(Pos(ball).y, BALL_RADIUS - 0.005f, 2e-4f);

    // Twice the scale: twice the radius and twice the offset.
    ball->transform()->SetLocalScale(glm::vec3(2.0f));
    Run(60);
    EXPECT_NEAR(Pos(ball).y, 2.0f * BALL_RADIUS - 0.01f, 2e-4f);
}

TEST_F(ColliderTest, DestroyingAndDeactivatingBodiesMidRunIsSafe) {
    GameObject* plate = Plate(0.0f);
    GameObject* resting = Ball({0.0f, BALL_RADIUS, 0.0f});
    GameObject* other = Ball({0.2f, BALL_RADIUS, 0.0f});
    Run(10);
    EXPECT_EQ(Physics::BodyCount(), 3);

    // The plate goes while both balls touch it: they fall.
    World::DestroyImmediate(plate);
    EXPECT_EQ(Physics::BodyCount(), 2);
    Run(10);
    EXPECT_LT(Pos(resting).y, 0.0f);

    // Without its Rigidbody the ball stays where it is, as a static collider.
    World::DestroyImmediate(Rb(other));
    const glm::vec3 stopped = Pos(other);
    Run(10);
    EXPECT_EQ(Pos(other), stopped);
    EXPECT_EQ(Physics::BodyCount(), 2);

    // Deactivated, the object leaves the world; back, it joins where it now is.
    resting->SetActive(false);
    EXPECT_EQ(Physics::BodyCount(), 1);
    resting->transform()->SetPosition({0.2f, 0.1f, 0.0f}); // above the static ball
    resting->SetActive(true);
    Rb(resting)->SetVelocity(glm::vec3(0.0f));
    Run(60);
    EXPECT_NEAR(Pos(resting).y, stopped.y + 2.0f * BALL_RADIUS, 1e-3f);

    // Deferred destruction at the end of the frame, with another step after it.
    World::Destroy(other);
    World::Destroy(resting);
    Physics::Step(DT);
    World::RunEndOfFrame();
    EXPECT_EQ(Physics::BodyCount(), 0);
    Physics::Step(DT);
}

TEST_F(ColliderTest, TemplatesLoadAndSaveThePhysicsFields) {
    const char* json = R"({"name": "Level", "children": [
        {"name": "Plate", "transform": {"pos": [0, -0.002, 0]},
         "components": [{"type": "BoxCollider", "size": [1, 0.004, 1]}]},
        {"name": "Ball", "transform": {"pos": [0, 0.05, 0]},
         "components": [{"type": "Rigidbody", "mass": 2, "drag": 0.5, "angularDrag": 0.25,
                         "useGravity": true, "isKinematic": false, "constraints": 16},
                        {"type": "SphereCollider", "radius": 0.02, "center": [0, 0.001, 0]}]}]})";
    LoadReport report;
    GameObject* level = Templates::InstantiateText(json, "level.json", nullptr, &report);
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(report.Ok()) << report.Joined();
    GameObject* ball = level->Find("Ball");
    Rigidbody* rb = Rb(ball);
    EXPECT_EQ(rb->mass, 2.0f);
    EXPECT_EQ(rb->drag, 0.5f);
    EXPECT_EQ(rb->angularDrag, 0.25f);
    EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezeRotationX);
    auto* sphere = ball->GetComponent<SphereCollider>();
    EXPECT_EQ(sphere->radius, 0.02f);
    EXPECT_EQ(sphere->center, glm::vec3(0.0f, 0.001f, 0.0f));
    EXPECT_EQ(level->Find("Plate")->GetComponent<BoxCollider>()->size, glm::vec3(1.0f, 0.004f, 1.0f));
    EXPECT_EQ(sphere->AttachedRigidbody(), rb);
    EXPECT_EQ(level->Find("Plate")->GetComponent<BoxCollider>()->AttachedRigidbody(), nullptr);

    Run(60);
    EXPECT_NEAR(Pos(ball).y, BALL_RADIUS - 0.001f, 2e-4f);

    const std::string saved = Templates::Save(level);
    GameObject* again = Templates::InstantiateText(saved, "saved.json", nullptr, &report);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(report.Ok()) << report.Joined();
    EXPECT_EQ(Templates::Save(again), saved);
}

TEST_F(ColliderTest, BadDesignerValuesAreReportedAndReplacedByUsableOnes) {
    const char* json = R"({"name": "Ball", "transform": {"pos": [0, 0.05, 0]},
        "components": [{"type": "Rigidbody", "mass": 0, "drag": -1},
                       {"type": "SphereCollider", "radius": -0.02},
                       {"type": "BoxCollider", "size": [0.01, 0, 0.01], "center": [0, 0.01, 0]}]})";
    GameObject* ball = Templates::InstantiateText(json, "bad.json");
    ASSERT_NE(ball, nullptr);
    Run(60);
    const auto& errors = Physics::Errors();
    auto reported = [&](const std::string& text) {
        for (const std::string& e : errors)
            if (e.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(reported("'Ball' (Rigidbody): mass 0 ")) << testing::PrintToString(errors);
    EXPECT_TRUE(reported("'Ball' (Rigidbody): drag -1 "));
    EXPECT_TRUE(reported("'Ball' (SphereCollider): radius -0.02 "));
    EXPECT_TRUE(reported("'Ball' (BoxCollider): size.y 0 "));
    EXPECT_EQ(errors.size(), 4u); // each once, though every step meets them
    // Still a body that falls (a mass of 0 would have made it static).
    const glm::vec3 p = Pos(ball);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_NEAR(Rb(ball)->Velocity().y, -9.81f * 60 * DT, 1e-3f);
}
