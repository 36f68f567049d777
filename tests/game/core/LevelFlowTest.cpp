// One level driven through its states on a hand-made flat ground with a real ball under physics: the
// stage wait, the ball's appearance, a stale appearance callback, the wait for a life, a death and the
// forced removal of the ball.

#include "../ground/GroundFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/EffectLoaderM.h"
#include "game/core/GLevelM.h"
#include "game/core/LevelM.h"
#include "game/core/PoolM.h"
#include "game/gameplay/PlayerBallM.h"
#include "game/ground/DFolderM.h"
#include "game/ground/GndColliderForParent.h"
#include "game/persistence/LifeM.h"
#include "game/services/AnalyticM.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace engine;

namespace {

// SetUp prepares physics, flat ground and a folder for the level files; each test then calls Start
// once to build the scene and moves time on with Seconds or Frames. The state changes come from
// the game itself except where a test sets one by hand.
struct LevelFlow : GroundFixture {
    std::filesystem::path dir;

    void SetUp() override {
        GroundFixture::SetUp();
        Physics::Reset();
        Physics::SetGravity({0.0f, -5.0f, 0.0f}); // as the main scene sets it
        // Flat ground at height 0.02. With a ball radius of 0.02, a ball at rest has its centre at
        // 0.04.
        grid->Fill(0.02f);
        Templates::ClearCache(); // each test writes its own level files under the same names
        // The process id keeps test processes that run at the same time out of each other's files.
        dir = std::filesystem::temp_directory_path() / ("dd-flow-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        GroundFixture::TearDown();
        Physics::Reset();
        // These statics survive the scene, so they are put back for the next test.
        GLevelM::s_orderOverride.clear();
        LevelM::s_CanMakeStage = true;
        LevelM::s_isFirstLv = true;
        std::filesystem::remove_all(dir);
    }

    // A level without a goal item whose ball marker stands at a game-space point.
    void Start(glm::vec2 ballAt, bool noLife = false) {
        {
            // Both streams live in an inner block, so the files are flushed and closed before the
            // catalogue reads them.
            std::ofstream lv(dir / "lv.json");
            lv << R"({"name": "Lv", "components": [{"type": "LevelM", "_guid": "flow",
                "TimeDuringMakeLevel": 0.5, "markerPlayerBall": {"path": "Ball", "type": "MarkerRef"}}],
                "children": [{"name": "Ball", "transform": {"pos": [)"
               << ballAt.x << ", 0.1, " << ballAt.y << R"(]}, "components": [{"type": "MarkerRef"}]}]})";
            std::ofstream order(dir / "order.json");
            order << R"({"LvDataList": [{"Tpl": "lv.json"}]})";
        }
        GLevelM::s_orderOverride = (dir / "order.json").string();
        GameObject* root = GameObject::Create("Root");
        root->SetTag("Root");
        life = root->AddComponent<LifeM>();
        if (noLife) life->SetLifeCnt(0);
        analytics = root->AddComponent<AnalyticM>();
        root->AddComponent<PoolM>();
        root->AddComponent<EffectLoaderM>();
        GameObject* folder = GameObject::Create("LvFolder");
        folder->SetParent(root);
        // Moves the folder 2 units off the origin, so positions local to the level and world
        // positions are not the same numbers.
        folder->transform()->SetPosition({2.0f, 0.0f, 0.0f});
        folder->AddComponent<DFolderM>();

        GameObject* b = GameObject::Create("PlayerBall");
        // Kept inactive while its parts are added and Rigid and Col are assigned; it is switched
        // on only when the plate is attached as well.
        b->SetActive(false);
        b->SetParent(root);
        rig = b->AddComponent<Rigidbody>();
        rig->mass = 0.05f;
        rig->drag = 0.25f;
        auto* col = b->AddComponent<SphereCollider>();
        col->radius = 0.02f;
        ball = b->AddComponent<PlayerBallM>();
        ball->Rigid = rig;
        ball->Col = col;
        GameObject* plate = GameObject::Create("GndCollider");
        plate->SetParent(b);
        plate->AddComponent<BoxCollider>()->size = {0.4f, 0.4f, 0.002f};
        // The box is 0.002 thick and its centre lies half of that below zero, so its upper face is
        // exactly at local z = 0.
        plate->GetComponent<BoxCollider>()->center = {0.0f, 0.0f, -0.001f};
        plate->AddComponent<GndColliderForParent>();
        b->SetActive(true);

        // Comes after the life counter, services, folder and ball, so that they exist when the
        // level starts.
        catalogue = GameObject::Create("Catalogue")->AddComponent<GLevelM>();
        catalogue->gameObject()->SetParent(root);
        Frames(3); // the catalogue creates the level on its first frame, the level starts on its first
    }
    // Turns seconds into frames at 60 per second. Adding 0.5 rounds to the nearest whole number,
    // so 0.55 s gives 33 frames even if the product falls just short of 33.
    static void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }

    LifeM* life = nullptr;
    AnalyticM* analytics = nullptr;
    Rigidbody* rig = nullptr;
    PlayerBallM* ball = nullptr;
    GLevelM* catalogue = nullptr;
};

} // namespace

TEST(LevelFriction, GroundFrictionScalesTheBallsFrictionAndIsClamped) {
    struct Case {
        // The ground value is held to 0..1 and multiplied by 0.082: 0.5 gives 0.041, 3 counts as
        // 1, and -1 counts as 0.
        float gnd, friction;
    } cases[] = {{0.0f, 0.0f}, {0.5f, 0.041f}, {1.0f, 0.082f}, {3.0f, 0.082f}, {-1.0f, 0.0f}};
    for (const Case& c : cases) EXPECT_NEAR(LevelM::FrictionFor(c.gnd), c.friction, 1e-6f) << c.gnd;
}

TEST_F(LevelFlow, ALevelWithoutGoalGoesFromItsStageToTheBallAndIntoPlay) {
    Start({0.0f, 0.0f});
    EXPECT_EQ(GmStateM::Cur(), GmState::MakingStage);
    EXPECT_EQ(GmStateM::Pre(), GmState::MakingLevel);
    EXPECT_NEAR(PhysicsMaterial::Shared().dynamicFriction, 0.082f, 1e-6f);
    // Just past the 0.5 s that the level file sets as TimeDuringMakeLevel.
    Seconds(0.6);
    EXPECT_EQ(GmStateM::Cur(), GmState::MakingBall);
    EXPECT_FALSE(ball->CanUseAsTar()) << "the appear light shows first";
    Seconds(0.6);
    EXPECT_TRUE(ball->CanUseAsTar());
    // The ball's appearance takes 2.5 s from about 0.5 s on, so it ends near 3.0 s; this brings
    // the total to 3.2 s.
    Seconds(2.0);
    EXPECT_EQ(GmStateM::Cur(), GmState::Play);
    EXPECT_EQ(analytics->lvStartCnt, 0) << "a level without goal item sends no start";
    // The ball has hopped and come to rest on the ground contact: its centre one radius above the ground.
    EXPECT_NEAR(ball->GmSpcPos().y, 0.04f, 0.004f);
    EXPECT_LT(glm::length(rig->Velocity()), 0.01f);
}

TEST_F(LevelFlow, AStaleAppearanceCallbackDoesNotSetPlay) {
    Start({0.0f, 0.0f});
    Seconds(0.7);
    ASSERT_EQ(GmStateM::Cur(), GmState::MakingBall);
    // Set by hand while the appearance is still running. Its callback comes due within the next 3
    // s, finds another state than MakingBall and leaves it alone.
    GmStateM::SetState(GmState::Dead);
    Seconds(3.0);
    EXPECT_EQ(GmStateM::Cur(), GmState::Dead);
}

TEST_F(LevelFlow, WithoutALifeTheBallWaitsInMakingBallAndComesOnTheFirstFrameOneIsBack) {
    Start({0.0f, 0.0f}, true);
    Seconds(5.0);
    EXPECT_EQ(GmStateM::Cur(), GmState::MakingBall);
    EXPECT_FALSE(ball->CanUseAsTar());
    life->SetLifeCnt(1);
    // The wait starts again from the moment the life is back: the ball shows after 0.5 s, and 0.55
    // s leaves three frames to spare.
    Seconds(0.55);
    EXPECT_TRUE(ball->CanUseAsTar());
    Seconds(2.0);
    EXPECT_EQ(GmStateM::Cur(), GmState::Play);
}

TEST_F(LevelFlow, ABallOffThePatchDiesOnceAndAppearsAgainSixSecondsLater) {
    Start({0.62f, 0.0f}); // outside the patch: the ground there reads -0.3
    Seconds(0.6);
    ASSERT_EQ(GmStateM::Cur(), GmState::MakingBall);
    Seconds(1.2); // appears at 0.5 s, hops and falls past -0.1 before its appearance ends at 2.5 s
    EXPECT_EQ(GmStateM::Cur(), GmState::Dead) << "the ball fell during its appearance";
    // Lives lost are measured against the default count, with which a level started without noLife
    // begins.
    EXPECT_EQ(LifeM::DEFAULT_LIFE_CNT_5 - life->LifeCnt(), 1);
    EXPECT_EQ(analytics->deadCnt, 1);
    Seconds(2.0);
    EXPECT_EQ(GmStateM::Cur(), GmState::Dead) << "the appearance callback came too late to set Play";
    // By now 6 s have passed since the death, which came within the 1.2 s step above. The new ball
    // is still appearing, so the state is MakingBall and not yet Play.
    Seconds(4.0);
    EXPECT_EQ(GmStateM::Cur(), GmState::MakingBall);
    EXPECT_EQ(LifeM::DEFAULT_LIFE_CNT_5 - life->LifeCnt(), 1);
}

TEST_F(LevelFlow, TheBallDiesAtTenCentimetresBelowZeroAndNotAbove) {
    Start({0.0f, 0.0f});
    Seconds(3.0);
    ASSERT_EQ(GmStateM::Cur(), GmState::Play);
    // A kinematic body is not moved by gravity, so the height under test stays exact.
    rig->isKinematic = true; // held where the test puts it
    // Sets the transform and the body to the same point, so that the two agree when physics steps.
    auto holdAt = [&](float y) {
        ball->transform()->SetLocalPosition({0.0f, y, 0.0f});
        rig->MovePosition({0.0f, y, 0.0f});
    };
    holdAt(-0.099f);
    Frames(3);
    // Makes sure the ball was really held there; otherwise the check for Play would prove nothing
    // about the limit.
    ASSERT_FLOAT_EQ(ball->transform()->LocalPosition().y, -0.099f);
    EXPECT_EQ(GmStateM::Cur(), GmState::Play) << "a ball just above the death height lives";
    EXPECT_EQ(LifeM::DEFAULT_LIFE_CNT_5 - life->LifeCnt(), 0);
    // The limit itself counts as dead, and a single frame is enough to notice it.
    holdAt(-0.1f);
    Frames(1);
    EXPECT_EQ(GmStateM::Cur(), GmState::Dead);
    Frames(2);
    EXPECT_EQ(LifeM::DEFAULT_LIFE_CNT_5 - life->LifeCnt(), 1) << "the death costs its life";
}

TEST_F(LevelFlow, ForcedRemovalCostsALifeOnlyInPlay) {
    Start({0.0f, 0.0f});
    Seconds(1.0);
    ASSERT_EQ(GmStateM::Cur(), GmState::MakingBall);
    // Still in MakingBall, so the ball is taken away to its waiting place at height 2 and no life
    // is lost.
    ball->ForceClearBall();
    EXPECT_EQ(LifeM::DEFAULT_LIFE_CNT_5 - life->LifeCnt(), 0);
    EXPECT_EQ(ball->GmSpcPos(), glm::vec3(0.0f, 2.0f, 0.0f));
    // Called by hand in place of the end of a death animation; it starts a new appearance, which
    // the next 3 s carry through to Play.
    catalogue->CurLvMger()->EndedDeadAnim();
    Seconds(3.0);
    ASSERT_EQ(GmStateM::Cur(), GmState::Play);
    // The same call in Play does cost a life, and the ball can no longer be used as a target.
    ball->ForceClearBall();
    EXPECT_EQ(LifeM::DEFAULT_LIFE_CNT_5 - life->LifeCnt(), 1);
    EXPECT_FALSE(ball->CanUseAsTar());
}
