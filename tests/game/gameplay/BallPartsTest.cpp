// The ball's bounce sound, its figure and OnTheGround, stepped by hand. The bounce sound's velocities are
// set on the body and one physics step of the component runs per frame, with no world step in between.

#include "../ground/GroundFixture.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/BallBoundSound.h"
#include "game/gameplay/BallFigureCtrler.h"
#include "game/gameplay/OnTheGround.h"
#include "game/ground/SculptCtrlers.h"
#include "game/services/HapticM.h"
#include "game/services/SoundM.h"

#include <string>
#include <vector>

using namespace engine;
using Ruvo::Sound::SoundM;

namespace {

// Builds small scenes around three components and reads their effect back from the sound and
// haptic logs or from transforms. The bounce tests chain velocities: each Step is compared with
// the velocity left by the one before, so reordering steps changes the size of later knocks. The
// figure and ground tests move a contact plate or refill the grid instead, then run whole frames.
// In every scene the object stays inactive until its component's fields are set.
constexpr float R = 0.02f;

// The ball's centre sits one radius above a plate at height 0, so it starts in contact. Lift drops
// the plate by 1 to put the ball in the air without touching the ball itself.
struct BallBounce : GameFixture {
    GameObject* ball = nullptr;
    Rigidbody* rig = nullptr;
    SphereCollider* col = nullptr;
    GameObject* gnd = nullptr;
    BallBoundSound* se = nullptr;

    void SetUp() override {
        GameFixture::SetUp();
        Physics::Reset();
        SoundM::ClearLog();
        GameObject::Create("Sound")->AddComponent<SoundM>(); // the shipped cue library
        HapticM::ResetStatics();
        GameObject* space = GameObject::Create("GameSpace");
        gnd = GameObject::Create("GndCollider", space);
        ball = GameObject::Create("Ball", space);
        ball->SetActive(false);
        ball->transform()->SetLocalPosition({0.0f, R, 0.0f});
        rig = ball->AddComponent<Rigidbody>();
        rig->useGravity = false;
        col = ball->AddComponent<SphereCollider>();
        col->radius = R;
        se = ball->AddComponent<BallBoundSound>();
        se->GndCollider = gnd->transform();
        se->Rigid = rig;
        se->Col = col;
        ball->SetActive(true);
    }
    void TearDown() override {
        World::Reset();
        Physics::Reset();
        GameFixture::TearDown();
    }
    // One frame with one physics step of the bounce sound at velocity v; true when it played.
    bool Step(glm::vec3 v) {
        rig->SetVelocity(v);
        Time::Advance(1.0 / 60.0);
        size_t before = SoundM::Log().size();
        se->FixedUpdate();
        return SoundM::Log().size() > before;
    }
    void Lift(bool inAir) { gnd->transform()->SetLocalPosition({0.0f, inAir ? -1.0f : 0.0f, 0.0f}); }
    // Frames (from 0) at which the sound played while the velocity flips between 0 and a change of dv.
    std::vector<int> Flip(float dv, int frames) {
        std::vector<int> at;
        // The first velocity is dv, so from rest every step, frame 0 included, sees a change of
        // size dv.
        for (int i = 0; i < frames; ++i)
            if (Step({i % 2 == 0 ? dv : 0.0f, 0.0f, 0.0f})) at.push_back(i);
        return at;
    }
};

TEST_F(BallBounce, AtMostOneSoundPerSixFramesForModerateKnocks) {
    EXPECT_EQ(Flip(0.3f, 24), (std::vector<int>{0, 6, 12, 18}));
    EXPECT_EQ(SoundM::Log().back().name, "SE_BallBounce");
}

// The changes between steps are 0.3, 0.3, 0.5, 0.5 and 0.44. Both changes of 0.5 sound although
// fewer than six frames have passed, while 0.44 stays under the limit and is spaced out.
TEST_F(BallBounce, AChangeAboveZeroPointFourFiveRearmsAtOnce) {
    ASSERT_TRUE(Step({0.3f, 0, 0}));
    EXPECT_FALSE(Step({0.0f, 0, 0})) << "0.3 is spaced out";
    EXPECT_TRUE(Step({0.5f, 0, 0})) << "0.5 re-arms";
    EXPECT_TRUE(Step({0.0f, 0, 0})) << "and again";
    EXPECT_FALSE(Step({0.44f, 0, 0})) << "0.44 does not";
}

// Every change here is 0 or 0.3, too small to re-arm by size, so only the landing explains the
// sound at 0.9.
TEST_F(BallBounce, LandingRearmsAtOnceAndNothingPlaysInTheAir) {
    ASSERT_TRUE(Step({0.3f, 0, 0}));
    Lift(true);
    EXPECT_FALSE(Step({0.3f, 0, 0}));
    EXPECT_FALSE(Step({0.6f, 0, 0})) << "in the air";
    Lift(false);
    EXPECT_TRUE(Step({0.9f, 0, 0})) << "the landing step, three frames after the last sound";
    EXPECT_FALSE(Step({0.6f, 0, 0})) << "spaced out again";
}

TEST_F(BallBounce, SmallKnocksAndADisabledColliderAreSilent) {
    // Just under the smallest audible change, 0.12.
    EXPECT_FALSE(Step({0.11f, 0, 0}));
    col->SetEnabled(false);
    EXPECT_FALSE(Step({0.6f, 0, 0}));
    col->SetEnabled(true);
    // This needs the velocity to be recorded even while the collider is off: from 0.6 the change
    // is 0.6, but from the earlier 0.11 it would be 0.11 and silent.
    EXPECT_TRUE(Step({0.0f, 0, 0}));
}

TEST_F(BallBounce, VolumePitchAndHapticFollowTheKnock) {
    struct Case {
        float change, vol, pit, haptic;
    };
    // Volume 0.1..0.6 and pitch 0.8..1.1 over changes of 0.12..1.6; haptic power 0..0.5 over 0.12..2.
    const Case cases[] = {
        {0.86f, 0.35f, 0.95f, 0.196809f}, {1.6f, 0.6f, 1.1f, 0.393617f}, {3.0f, 0.6f, 1.1f, 0.5f}};
    float v = 0.0f;
    for (const Case& c : cases) {
        // Six idle steps outlast the spacing after the previous case, so the next knock is free to
        // sound.
        for (int i = 0; i < 6; ++i) ASSERT_FALSE(Step({v, 0, 0})) << "no change, no sound";
        HapticM::ResetStatics();
        // The velocity adds up to 0.86, 2.46 and 5.46, since only the difference from the previous
        // step counts.
        v += c.change;
        ASSERT_TRUE(Step({v, 0, 0})) << c.change;
        EXPECT_NEAR(SoundM::Log().back().vol, c.vol, 1e-4f) << c.change;
        EXPECT_NEAR(SoundM::Log().back().pit, c.pit, 1e-4f) << c.change;
        ASSERT_EQ(HapticM::Log().size(), 1u) << c.change;
        EXPECT_NEAR(std::stof(HapticM::Log()[0].substr(3)), c.haptic, 1e-5f) << HapticM::Log()[0];
    }
}

TEST_F(BallBounce, ALoweredItemDistVolQuietensAndStopsTheHaptic) {
    se->SetItemDistVol(0.5f);
    ASSERT_TRUE(Step({1.6f, 0, 0}));
    EXPECT_NEAR(SoundM::Log().back().vol, 0.3f, 1e-5f);
    EXPECT_NEAR(SoundM::Log().back().pit, 1.1f, 1e-5f) << "pitch is not faded";
    EXPECT_TRUE(HapticM::Log().empty());
    se->SetItemDistVol(0.995f);
    // Dropping back to 0 is again a change of 1.6, which re-arms, so the spacing can't hide the
    // result.
    ASSERT_TRUE(Step({0.0f, 0, 0}));
    EXPECT_EQ(HapticM::Log().size(), 1u) << "above 0.99 counts as full";
    ball->SetActive(false);
    se->SetItemDistVol(0.2f);
    ball->SetActive(true);
    EXPECT_EQ(se->ItemDistVol(), 1.0f) << "back to full on enable";
}

// ---- figure ---------------------------------------------------------------------------------------

struct BallFigure : GameFixture {
    GameObject* ball = nullptr;
    GameObject* gnd = nullptr;
    GameObject* fig = nullptr;
    GameObject* lit = nullptr;
    MeshMorphCtrler* morph = nullptr;

    void SetUp() override {
        GameFixture::SetUp();
        GameObject* space = GameObject::Create("GameSpace");
        space->transform()->SetLocalPosition({2.0f, 0.0f, 0.0f}); // figures compare in game space
        ball = GameObject::Create("Ball", space);
        gnd = GameObject::Create("GndCollider", space);
        fig = GameObject::Create("Figure", ball);
        fig->SetActive(false);
        lit = GameObject::Create("Light", fig);
        morph = fig->AddComponent<MeshMorphCtrler>();
        auto* f = fig->AddComponent<BallFigureCtrler>();
        f->gndCollider = gnd;
        f->pointLight = lit;
        fig->SetActive(true);
    }
    // The contact plate dist below the ball's centre, tilted to the normal n (its forward axis).
    void Contact(float dist, glm::vec3 n) {
        n = glm::normalize(n);
        // Moving along n rather than straight down keeps the centre-to-plate distance at dist for
        // a tilted plate too.
        gnd->transform()->SetLocalPosition(ball->transform()->LocalPosition() - n * dist);
        // The up hint is z because n is close to y in these tests; a hint parallel to the forward
        // axis would leave the turn about it undefined.
        gnd->transform()->SetLocalRotation(LookRotation(n, {0.0f, 0.0f, 1.0f}));
    }
};

TEST_F(BallFigure, MorphFollowsTheDistanceToTheContact) {
    EXPECT_EQ(lit->transform()->LocalPosition(), glm::vec3(0.0f, 0.0f, 0.00675f));
    // 0.019375 is half-way between 0.013 and 0.02575. The outermost cases check that the morph is
    // held at 0 and 1 beyond them.
    const float cases[][2] = {
        {0.01f, 0.0f}, {0.013f, 0.0f}, {0.019375f, 0.5f}, {0.02575f, 1.0f}, {0.1f, 1.0f}};
    for (auto& c : cases) {
        Contact(c[0], {0, 1, 0});
        Frames(1);
        EXPECT_NEAR(morph->MorphAmount(), c[1], 1e-4f) << c[0];
    }
}

// The figure is a child of the rolling ball, so it has to cancel the ball's rotation to hold one
// of its own. The ball is turned again before the last check, so a figure that merely kept its
// local rotation would fail.
TEST_F(BallFigure, TakesTheContactRotationWhileTouchingAndKeepsItInTheAir) {
    ball->transform()->SetLocalRotation(EulerToQuat({40.0f, 10.0f, 70.0f})); // rolled
    // The plate is tilted here, so a flat figure shows that a plate out of reach is ignored.
    Contact(0.05f, {0.0f, 1.0f, 0.2f});
    Frames(1);
    EXPECT_LT(Angle(fig->transform()->Rotation(), LookRotation({0, 1, 0})), 0.01f)
        << "in the air from the start";
    glm::vec3 tilted(0.3f, 1.0f, 0.0f);
    Contact(0.02f, tilted);
    Frames(1);
    glm::quat touching = gnd->transform()->Rotation();
    EXPECT_LT(Angle(fig->transform()->Rotation(), touching), 0.01f);
    EXPECT_LT(glm::length(fig->transform()->Forward() - glm::normalize(tilted)), 1e-4f);
    Contact(0.05f, {0, 1, 0}); // in the air, the plate turned flat
    ball->transform()->SetLocalRotation(EulerToQuat({-30.0f, 80.0f, 5.0f}));
    Frames(1);
    EXPECT_LT(Angle(fig->transform()->Rotation(), touching), 0.01f) << "the last contact's rotation";
}

// ---- on the ground --------------------------------------------------------------------------------

using OnGround = GroundFixture;

// The start height of 0.5 is replaced while x and z stay: 0.02 + 0.01 = 0.03, then -0.04 + 0.01 =
// -0.03.
TEST_F(OnGround, FollowsTheGroundBelowRaisedByItsHeight) {
    grid->Fill(0.02f);
    GameObject* g = GameObject::Create("Deco");
    g->SetActive(false);
    g->transform()->SetLocalPosition({0.1f, 0.5f, -0.2f});
    g->AddComponent<OnTheGround>()->HeightFromLand = 0.01f;
    g->SetActive(true);
    Frames(1);
    EXPECT_NEAR(glm::distance(g->transform()->LocalPosition(), glm::vec3(0.1f, 0.03f, -0.2f)), 0.0f, 1e-6f);
    grid->Fill(-0.04f); // a dent: it sinks with the ground
    Frames(1);
    EXPECT_NEAR(g->transform()->LocalPosition().y, -0.03f, 1e-6f);
}

} // namespace
