#pragma once
// A clean physics world per test, a fixed step, and the ball and plates the game's levels are made of.

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

#include <functional>
#include <gtest/gtest.h>

namespace engine::test {

inline constexpr float DT = 1.0f / 60.0f;
inline constexpr float BALL_RADIUS = 0.02f;
inline constexpr float PLATE_THICKNESS = 0.004f;

struct PhysicsFixture : ::testing::Test {
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        World::Reset();
        Physics::Reset();
    }

    // Steps the world `steps` times; beforeEach runs before each step, as a fixed update would.
    static void Run(int steps, const std::function<void()>& beforeEach = {}) {
        for (int i = 0; i < steps; ++i) {
            if (beforeEach) beforeEach();
            Physics::Step(DT);
        }
    }

    static GameObject* Ball(glm::vec3 pos, float radius = BALL_RADIUS) {
        GameObject* g = GameObject::Create("Ball");
        g->transform()->SetPosition(pos);
        g->AddComponent<SphereCollider>()->radius = radius;
        g->AddComponent<Rigidbody>();
        return g;
    }

    // A static box whose top face is at `top` (its centre half a thickness lower).
    static GameObject* Plate(float top, glm::vec3 size = {1.0f, PLATE_THICKNESS, 1.0f}) {
        GameObject* g = GameObject::Create("Plate");
        g->transform()->SetPosition({0.0f, top - 0.5f * size.y, 0.0f});
        g->AddComponent<BoxCollider>()->size = size;
        return g;
    }

    static Rigidbody* Rb(GameObject* g) { return g->GetComponent<Rigidbody>(); }
    static glm::vec3 Pos(GameObject* g) { return g->transform()->Position(); }
};

} // namespace engine::test
