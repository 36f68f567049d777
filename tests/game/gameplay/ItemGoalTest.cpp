// The goal item's pull, arrival, appearance and dive, and its approach tones, with a real ball body in the
// physics world (gravity off) and time stepped by hand. No GPU: the figure has no renderer.

#include "../core/GameFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/PointLight.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/Markers.h"
#include "game/gameplay/BallBoundSound.h"
#include "game/gameplay/ItemGoalCtrler.h"
#include "game/gameplay/ItemGoalSound.h"
#include "game/gameplay/PlayerBallM.h"
#include "game/persistence/AwardM.h"
#include "game/services/HapticM.h"
#include "game/services/SoundM.h"

#include <cmath>

using namespace engine;
using Ruvo::Sound::SoundM;

namespace {

// Serves as both the fixed step and the physics step, so a pull of acceleration a leaves a speed
// of exactly a * DT after one PhysicsStep.
constexpr float DT = 1.0f / 60.0f;
const Color LIT_DEFAULT{0.9f, 0.8f, 0.6f, 1.0f};

// Builds the ball, the item with its figure, light and three tone sources, and a marker in an
// offset folder, all wired by hand. The item does not appear by itself: a test that needs the
// marker or the callbacks calls Appear first, the others place the item directly.
struct GoalItem : GameFixture {
    PlayerBallM* ball = nullptr;
    Rigidbody* rig = nullptr;
    BallBoundSound* bounce = nullptr;
    GameObject* itemGo = nullptr;
    ItemGoalCtrler* item = nullptr;
    ItemGoalSound* tones = nullptr;
    Transform* fig = nullptr;
    PointLight* lit = nullptr;
    AudioSource* src[3] = {};
    GameObject* marker = nullptr;
    // Appear hands over both counters: calls rises when the appearance has finished, hits when the
    // ball arrives.
    int calls = 0;
    int hits = 0;

    void SetUp() override {
        GameFixture::SetUp();
        Physics::Reset();
        Time::SetFixedDeltaTime(DT);
        SoundM::ClearLog();
        GameObject::Create("Sound")->AddComponent<SoundM>(); // the shipped cue library
        HapticM::ResetStatics();
        GameObject* b = GameObject::Create("PlayerBall");
        // Inactive until its fields are assigned, so that activation finds Rigid and BoundSE
        // already in place.
        b->SetActive(false);
        rig = b->AddComponent<Rigidbody>();
        rig->useGravity = false;
        rig->mass = 0.05f;
        rig->drag = 0.0f;
        bounce = b->AddComponent<BallBoundSound>();
        ball = b->AddComponent<PlayerBallM>();
        ball->Rigid = rig;
        ball->BoundSE = bounce;
        b->SetActive(true); // the ball clears itself on creation...
        b->SetActive(true); // ...and is put in play here
        // Full presence: the tones scale with this value, and at zero the tone update changes
        // nothing.
        ball->SetPresentVal(1.0f);

        itemGo = GameObject::Create("GoalItem");
        // The same rule as for the ball: children, components and their links to each other come
        // first, activation last.
        itemGo->SetActive(false);
        fig = GameObject::Create("Fig", itemGo)->transform();
        lit = GameObject::Create("Lit", itemGo)->AddComponent<PointLight>();
        lit->color = LIT_DEFAULT;
        for (int i = 0; i < 3; ++i) {
            src[i] = GameObject::Create("Tone", itemGo)->AddComponent<AudioSource>();
            src[i]->loop = true;
            src[i]->clip.path = "sounds/items/GoalTone.wav";
        }
        item = itemGo->AddComponent<ItemGoalCtrler>();
        tones = itemGo->AddComponent<ItemGoalSound>();
        item->FigTra = fig;
        item->Lit = lit;
        item->SoundCtrler = tones;
        tones->Item = item;
        tones->Asrc0 = src[0];
        tones->Asrc1 = src[1];
        tones->Asrc2 = src[2];
        itemGo->SetActive(true);

        // A fixed marker in sculpt space: the game-space point (0.1, 0.05, 0).
        GameObject* folder = GameObject::Create("LvFolder");
        // The offset of 2 tells the two spaces apart. The marker's world x is 2.1 but its
        // game-space x is 0.1, so an item that took the world position would miss by 2.
        folder->transform()->SetLocalPosition({2.0f, 0.0f, 0.0f});
        marker = GameObject::Create("MarkerGoal", folder);
        marker->transform()->SetLocalPosition({0.1f, 0.05f, 0.0f});
        marker->AddComponent<MarkerRef>()->PosTyp = MarkerRef::TypPos::Fix;
    }
    void TearDown() override {
        World::Reset();
        Physics::Reset();
        GameFixture::TearDown();
    }
    // The callback holds n by reference, so the counter has to outlive every call of it.
    HCallback<> Counter(int& n) {
        return HCallback<>(HCallback<>::Make(nullptr, &n, [&n] { ++n; }));
    }
    void Appear() { item->StartAppear(Counter(calls), Counter(hits), marker->GetComponent<MarkerRef>()); }
    // The ball at rest, offset from the item's centre.
    void PlaceBall(glm::vec3 offset) {
        // The offset is taken from the item's present position, so move the item first and the
        // ball after it. Zeroing the speed leaves only the next step's pull to be measured.
        ball->transform()->SetLocalPosition(item->GmSpcPos() + offset);
        rig->SetVelocity(glm::vec3(0.0f));
    }
    // One physics step of the item, then of the world.
    void PhysicsStep() {
        // The item goes first, so that its pull is already part of the velocity when the
        // assertions read it after the world's step.
        item->FixedUpdate();
        Physics::Step(DT);
    }
    static float Turn(glm::quat from, glm::quat to) { return Angle(from, to); }
};

// Checks pull and turn against the same k. At 0.05, k is 0.196 / 0.0025 = 78.4, which gives a
// speed of 0.05 * 78.4 / 60 = 0.065 toward the item and a turn of 7.84 degrees. At 0.006 the
// formula alone would give about 5444, so the cap decides.
TEST_F(GoalItem, PullGrowsAsTheBallNearsAndIsCappedAt1029) {
    item->transform()->SetLocalPosition({0.0f, 0.05f, 0.0f});
    struct Case {
        float dist, k;
    };
    // k = min(0.196 / d^2, 1029): about 13.6 at the zone's edge; the cap holds below about 0.0138.
    const Case cases[] = {
        {0.1199f, 13.634f}, {0.05f, 78.4f}, {0.02f, 490.0f}, {0.0138f, 1029.0f}, {0.006f, 1029.0f}};
    for (const Case& c : cases) {
        PlaceBall({c.dist, 0.0f, 0.0f});
        // Taken anew for each case, because the turns add up on the item from one case to the
        // next.
        glm::quat before = item->transform()->LocalRotation();
        PhysicsStep();
        EXPECT_NEAR(item->DistBallSqr(), c.dist * c.dist, 1e-7f) << c.dist;
        // An acceleration toward the item (mass-independent), and a turn of k / 10 degrees.
        EXPECT_NEAR(rig->Velocity().x, -c.dist * c.k * DT, c.dist * c.k * DT * 0.01f) << c.dist;
        EXPECT_NEAR(rig->Velocity().y, 0.0f, 1e-6f) << c.dist;
        EXPECT_NEAR(Turn(before, item->transform()->LocalRotation()), c.k * 0.1f, c.k * 0.001f) << c.dist;
    }
    EXPECT_EQ(hits, 0);
    // Just past the edge of 0.12, and along z instead of x. The distance must still be measured
    // here, because the first approach tone already sounds from 0.25.
    PlaceBall({0.0f, 0.0f, 0.1201f});
    glm::quat before = item->transform()->LocalRotation();
    PhysicsStep();
    EXPECT_NEAR(item->DistBallSqr(), 0.1201f * 0.1201f, 1e-7f) << "measured outside the zone too";
    EXPECT_EQ(rig->Velocity(), glm::vec3(0.0f)) << "no pull outside 0.12";
    EXPECT_EQ(item->transform()->LocalRotation(), before);
}

// A ball on the centre gives no direction and a squared distance of zero. The floor on the
// distance keeps 0.196 / d^2 finite, the cap then sets the turn to 1029 / 10 = 102.9 degrees, and
// the pull along a zero offset stays zero.
TEST_F(GoalItem, ABallExactlyOnTheCentreIsPulledWithTheCapAndArrives) {
    Appear();
    PlaceBall(glm::vec3(0.0f));
    glm::quat before = item->transform()->LocalRotation();
    PhysicsStep();
    EXPECT_EQ(item->DistBallSqr(), ItemGoalCtrler::VACUUM_MIN_DIST_SQR);
    EXPECT_NEAR(Turn(before, item->transform()->LocalRotation()), 102.9f, 0.01f);
    glm::vec3 v = rig->Velocity();
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    EXPECT_EQ(v, glm::vec3(0.0f));
    EXPECT_TRUE(item->IsHitBall());
    EXPECT_EQ(hits, 1);
}

// Covers the second way to arrive: staying within 0.05 without getting close enough to arrive at
// once. Only the item is stepped, not the world, so the pull never moves the ball and its distance
// stays as placed.
TEST_F(GoalItem, HoveringInsideTheZoneForTwoSecondsCountsAsArrival) {
    Appear();
    PlaceBall({0.0f, 0.0f, 0.03f});
    // 100 steps are 1.67 s, just short of the limit. Without a restart of the timer, arrival would
    // come about 20 steps into the loop below instead of 120.
    for (int i = 0; i < 100; ++i) item->FixedUpdate();
    PlaceBall({0.0f, 0.0f, 0.06f}); // one step out of the 0.05 zone: the timer starts again
    item->FixedUpdate();
    PlaceBall({0.035f, 0.0f, 0.0f});
    int steps = 0;
    // The bound of 200 ends the loop when arrival never comes; the upper check on steps then
    // fails.
    while (!item->IsHitBall() && steps < 200) {
        item->FixedUpdate();
        ++steps;
    }
    EXPECT_GE(steps, 120) << "2 s of 1/60 s steps";
    // One extra step is allowed, since 120 additions of a rounded 1/60 may end just under 2.
    EXPECT_LE(steps, 121);
    EXPECT_EQ(hits, 1);
}

TEST_F(GoalItem, ArrivalHappensOnceAndThenNeitherPullsNorFollows) {
    Appear();
    EXPECT_LT(glm::distance(item->GmSpcPos(), glm::vec3(0.1f, 0.05f, 0.0f)), 1e-6f)
        << "snapped to the marker at once";
    // Close enough to arrive in a single step, with no hovering.
    PlaceBall({0.004f, 0.0f, 0.0f});
    PhysicsStep();
    ASSERT_TRUE(item->IsHitBall());
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(SoundM::CountOf("SE_HitItem"), 1);
    EXPECT_EQ(SoundM::CountOf("SE_HitItemSoda"), 1);
    const float d2 = item->DistBallSqr();
    // Runs through the ranges that mattered before arrival: the centre, the immediate hit, the
    // hover zone and the outer pull zone. None of them may pull, call back or update the measured
    // distance again.
    for (float d : {0.0f, 0.002f, 0.03f, 0.1f}) {
        PlaceBall({d, 0.0f, 0.0f});
        PhysicsStep();
        EXPECT_EQ(rig->Velocity(), glm::vec3(0.0f)) << "no pull after arrival, " << d;
    }
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(item->DistBallSqr(), d2);
    glm::vec3 at = item->GmSpcPos();
    // Moving the marker only now shows that the link is cut; before arrival the item would follow
    // on the next frame.
    marker->transform()->SetLocalPosition({0.3f, 0.05f, 0.3f});
    glm::quat before = item->transform()->LocalRotation();
    Frames(1);
    EXPECT_EQ(item->GmSpcPos(), at) << "stops riding the marker";
    // One frame turns the item by 24 to 30 degrees, far below the 180 at which an angle between
    // two rotations becomes ambiguous.
    float spun = Turn(before, item->transform()->LocalRotation());
    EXPECT_GE(spun, 1440.0f / 60.0f - 0.01f) << "spins at 4 to 5 turns a second";
    EXPECT_LE(spun, 1800.0f / 60.0f + 0.01f);
}

// Follows one appearance on a running frame count, so changing one Frames call shifts all later
// checks. The callback is due at 1.8 s, frame 108, and is bracketed by checks at frames 102 and
// 114.
TEST_F(GoalItem, AppearsAtTheMarkerRisesAndCallsBackAfterOnePointEightSeconds) {
    EXPECT_EQ(lit->color, Color::Black()) << "hidden while not appeared";
    Appear();
    Frames(18); // 0.3 s
    EXPECT_EQ(lit->color, Color::Black());
    Frames(6); // 0.4 s: rising from below the ground
    EXPECT_EQ(lit->color, LIT_DEFAULT);
    // The rise is in the figure's local height. The item itself already sits at the marker, which
    // is why it can ride along while the figure is still below ground.
    EXPECT_LT(fig->LocalPosition().y, -0.05f);
    EXPECT_EQ(SoundM::CountOf("SE_RippleItemAppear"), 1);
    marker->transform()->SetLocalPosition({-0.2f, 0.1f, 0.25f});
    Frames(1);
    EXPECT_LT(glm::distance(item->GmSpcPos(), glm::vec3(-0.2f, 0.1f, 0.25f)), 1e-6f) << "rides the marker";
    Frames(77); // 1.7 s
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(SoundM::CountOf("SE_ItemAppearSoda"), 1);
    EXPECT_NEAR(fig->LocalPosition().y, 0.0f, 1e-5f) << "risen to its rest height";
    Frames(12); // 1.9 s
    EXPECT_EQ(calls, 1);
    Frames(240); // 5.9 s: the spin-down has settled
    EXPECT_LT(Angle(fig->LocalRotation(), QUAT_IDENTITY), 0.01f);
    EXPECT_EQ(calls, 1);
}

// Needs an arrival first, because from then on the item no longer rides the marker and is free to
// move on its own path.
TEST_F(GoalItem, JumpAndDiveRisesThenSinksAndDeactivates) {
    Appear();
    PlaceBall(glm::vec3(0.0f));
    PhysicsStep();
    ASSERT_TRUE(item->IsHitBall());
    const float y0 = item->GmSpcPos().y;
    int ended = 0;
    item->JumpAndDive(Counter(ended));
    Frames(27); // 0.45 s: the top
    EXPECT_NEAR(item->GmSpcPos().y, y0 + ItemGoalCtrler::JUMP_H, 0.002f);
    // 52 frames in all, shortly before the end. Four frames later the dive sound, the callback and
    // the deactivation must all have happened, each once.
    Frames(25); // 0.867 s
    EXPECT_EQ(SoundM::CountOf("SE_ItemDive"), 0);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(itemGo->ActiveSelf());
    Frames(4); // 0.93 s
    EXPECT_EQ(SoundM::CountOf("SE_ItemDive"), 1);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(itemGo->ActiveSelf());
    EXPECT_NEAR(item->GmSpcPos().y, y0 - 0.1f, 0.02f) << "ends below where it started";
}

// The hit colour is pure red, so the green channel alone shows the flash: 0.8 at rest, 0 when
// fully lit.
TEST_F(GoalItem, AStarFlashesTheLightAndCountsTheStar) {
    // Has to exist before the first star, because HitWithStar adds to its gem count.
    auto* award = GameObject::Create("Award")->AddComponent<AwardM>();
    item->LitColHit = Color(1.0f, 0.0f, 0.0f, 1.0f);
    Appear();
    Frames(30); // appeared: the light has its own colour
    ASSERT_EQ(lit->color, LIT_DEFAULT);
    item->HitWithStar();
    EXPECT_EQ(award->AddGemCnt(), 1);
    EXPECT_EQ(SoundM::CountOf("SE_HitStarWithGoal"), 1);
    EXPECT_EQ(SoundM::CountOf("SE_CorrectedAllGems"), 0);
    Frames(6); // 0.1 s
    EXPECT_NEAR(lit->color.g, 0.0f, 1e-3f) << "flashed";
    // Nine frames after the first star the light is part of the way back. If the second flash took
    // that mixed colour as the one to return to, the exact comparison at the end would fail.
    Frames(3);
    item->HitWithStar(); // a second star mid-fade starts the flash again
    EXPECT_EQ(award->AddGemCnt(), 2);
    Frames(6);
    EXPECT_NEAR(lit->color.g, 0.0f, 1e-3f);
    Frames(31); // 0.6 s after the second star
    EXPECT_EQ(lit->color, LIT_DEFAULT) << "back to its own colour";
}

// Uses a second item with neither Lit nor SoundCtrler, and with its renderers on children of the
// figure, so that hiding and tinting have to reach through the hierarchy.
TEST_F(GoalItem, TheHideAndTheTintsReachEveryRendererOfTheFigure) {
    // A figure of two parts, each with a material of its own colour shared with nothing else of the item.
    GameObject* go = GameObject::Create("GoalItem2");
    go->SetActive(false);
    Transform* fig2 = GameObject::Create("Fig", go)->transform();
    // Two different colours, one with an alpha of 0.6, show that each part keeps its own return
    // colour. The flash has an alpha of 1, so the fade must restore alpha as well.
    const Color own[2] = {Color(0.2f, 0.4f, 0.8f, 1.0f), Color(0.6f, 0.9f, 1.0f, 0.6f)};
    std::shared_ptr<Material> shared[2];
    MeshRenderer* parts[2] = {};
    for (int i = 0; i < 2; ++i) {
        shared[i] = std::make_shared<Material>(nullptr);
        shared[i]->SetColor("_Color", own[i]);
        parts[i] =
            GameObject::Create(i == 0 ? "Crystal" : "Halo", fig2->gameObject())->AddComponent<MeshRenderer>();
        parts[i]->SetMaterial(shared[i]);
    }
    auto* it = go->AddComponent<ItemGoalCtrler>();
    it->FigTra = fig2;
    it->FigColHit = Color(1.0f, 0.0f, 0.0f, 1.0f);
    go->SetActive(true);
    for (MeshRenderer* r : parts) EXPECT_FALSE(r->Component::Enabled()) << "hidden until it appears";
    it->StartAppear({}, {}, marker->GetComponent<MarkerRef>());
    Frames(30);
    for (MeshRenderer* r : parts) EXPECT_TRUE(r->Component::Enabled()) << "every part shows";

    GameObject::Create("Award")->AddComponent<AwardM>();
    it->HitWithStar();
    Frames(6); // 0.1 s: the flash
    for (MeshRenderer* r : parts) EXPECT_EQ(r->GetMaterial()->GetColor("_Color"), it->FigColHit);
    Frames(40); // the flash has faded: each part back to its own colour
    // The fade is compared with a tolerance, but the shared materials exactly: the tint may never
    // have been written to them.
    for (int i = 0; i < 2; ++i) {
        EXPECT_LT(glm::distance(parts[i]->GetMaterial()->GetColor("_Color").ToVec4(), own[i].ToVec4()),
                  1e-4f);
        EXPECT_NE(parts[i]->GetMaterial(), shared[i]) << "tinted on a copy";
        EXPECT_EQ(shared[i]->GetColor("_Color"), own[i]);
    }
}

// ---- approach tones -------------------------------------------------------------------------------

struct GoalTones : GoalItem {
    // The ball at distance d from the item, measured by a physics step of the item; then one tone update.
    void BallAt(float d) {
        // The order matters: FixedUpdate measures the distance and the tone update then works from
        // it. The world is not stepped, so the ball stays at d.
        PlaceBall({0.0f, 0.0f, d});
        item->FixedUpdate();
        tones->Update();
    }
    std::array<float, 3> Volumes() const {
        std::array<float, 3> v{};
        // A stopped source reports -1, which keeps it apart from one that plays at volume 0.
        for (int i = 0; i < 3; ++i) v[i] = src[i]->IsPlaying() ? src[i]->volume : -1.0f; // -1: stopped
        return v;
    }
};

// The bands begin at 0.25, 0.18 and 0.12. At 0.15 the second gives (0.18 - 0.15) / 0.18 * 0.17 =
// 0.0283 while the third is silent. The cases run in order: the last returns to 0.20 so that the
// two inner tones have to stop again.
TEST_F(GoalTones, EachBandStartsInsideItsDistanceAndStopsOutsideIt) {
    EXPECT_FLOAT_EQ(src[0]->pitch, 0.25f);
    EXPECT_FLOAT_EQ(src[1]->pitch, 0.29730177f);
    EXPECT_FLOAT_EQ(src[2]->pitch, 0.44544938f);
    item->transform()->SetLocalPosition({0.0f, 0.05f, 0.0f});
    struct Case {
        float dist;
        std::array<float, 3> vol; // (th - d) / th * 0.17, or -1 when stopped
        float itemDistVol;
    };
    const Case cases[] = {
        {0.30f, {-1, -1, -1}, 1.0f},
        {0.20f, {0.034f, -1, -1}, 1.0f},
        {0.15f, {0.068f, 0.0283333f, -1}, 1.0f},
        {0.09f, {0.1088f, 0.085f, 0.0425f}, 0.5f},
        {0.05f, {0.136f, 0.1227778f, 0.0991667f}, 0.0f},
        {0.20f, {0.034f, -1, -1}, 1.0f},
    };
    for (const Case& c : cases) {
        BallAt(c.dist);
        std::array<float, 3> v = Volumes();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], c.vol[i], 1e-5f) << c.dist << " source " << i;
        EXPECT_NEAR(bounce->ItemDistVol(), c.itemDistVol, 1e-5f) << c.dist;
    }
    ball->SetPresentVal(0.5f);
    BallAt(0.2f);
    EXPECT_NEAR(src[0]->volume, 0.017f, 1e-6f) << "scaled by the ball's presence";
    // At 0.09 a present ball would start the third tone and halve the bounce volume. Both keep
    // their state from 0.2 instead.
    ball->SetPresentVal(0.0f);
    BallAt(0.09f);
    EXPECT_FALSE(src[2]->IsPlaying()) << "nothing changes once the ball has gone";
    EXPECT_NEAR(bounce->ItemDistVol(), 1.0f, 1e-6f);
}

TEST_F(GoalTones, WithTheEffectVolumeAtZeroNoToneStartsAndBouncesAreLeftAlone) {
    SoundM* sound = SoundM::ST();
    sound->SetVolSE(0.0f);
    item->transform()->SetLocalPosition({0.0f, 0.05f, 0.0f});
    // 0.7 differs from the 1, 0.5 and 0 that the distances above produce, so any write by the tone
    // update would show.
    bounce->SetItemDistVol(0.7f);
    BallAt(0.05f);
    EXPECT_EQ(Volumes(), (std::array<float, 3>{-1, -1, -1}));
    EXPECT_EQ(bounce->ItemDistVol(), 0.7f);
    // The same distance now sounds, so the effect volume alone had held the tones back.
    sound->SetVolSE(1.0f);
    BallAt(0.05f);
    EXPECT_TRUE(src[2]->IsPlaying());
    EXPECT_EQ(bounce->ItemDistVol(), 0.0f);
}

TEST_F(GoalTones, ArrivalFadesTheTonesOutAndDeactivationStopsThem) {
    Appear();
    // At 0.09 all three bands play, so the fade is tested on every source.
    BallAt(0.09f);
    ASSERT_TRUE(src[0]->IsPlaying() && src[1]->IsPlaying() && src[2]->IsPlaying());
    PlaceBall(glm::vec3(0.0f));
    item->FixedUpdate();
    ASSERT_TRUE(item->IsHitBall());
    tones->HitWithBall();
    Frames(30);
    EXPECT_GT(src[2]->volume, 0.0f) << "halfway through the fade";
    Frames(30);
    for (AudioSource* s : src) EXPECT_EQ(s->volume, 0.0f);
    // Faded sources have volume 0 but may still be playing. Switching the item off and on shows
    // that they were stopped and do not resume.
    itemGo->SetActive(false);
    itemGo->SetActive(true);
    for (AudioSource* s : src) EXPECT_FALSE(s->IsPlaying());
}

} // namespace
