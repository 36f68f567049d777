// The play camera on a hand-made ground: its default view, the glide between targets, peeking over raised
// ground, framing the thumb, and the two-finger orbit and zoom drifting back.

#include "../ground/GroundFixture.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/math/Math.h"
#include "engine/ui/PointerEvents.h"
#include "game/gameplay/CamFocusM.h"
#include "game/gameplay/FocusPoint.h"
#include "game/gameplay/PThumbM.h"
#include "game/ground/HMapM.h"
#include "game/rendering/ScSizeM.h"
#include "game/ui/UIWholeTouchArea.h"

#include <cmath>
#include <string>

using namespace engine;

namespace {
// Steps the camera at 1/60 s a frame and compares it with positions computed beside it from
// CalcOffsetV and HMapM. A target's answers enter through SetFocus, and the camera's look point,
// position and overflow are read back as FinFcusPos, FinCamPos and FinOverFlow. Movement is
// damped, so settled values are checked after hundreds of frames, while SetFocusImmediately gives
// them at once. Finger movements go straight into TwoTchInput, and the touch area's focus flag
// decides whether the adjustment is held or drifts back.
constexpr float DT = 1.0f / 60.0f;

// A target with every IFocus answer set by hand.
struct TestTarget : Component, IFocus {
    bool peek = false, unique = false;
    float power = 0.5f;
    glm::vec3 pos{0.0f}, camPos{0.0f};
    bool UsePeek() const override { return peek; }
    glm::vec3 FocusPos() override { return pos; }
    float FocusPower() const override { return power; }
    bool UseUniqueCamPos() const override { return unique; }
    glm::vec3 UniqueCamPos() override { return camPos; }
};

struct CamFocus : GroundFixture {
    CamFocusM* cam = nullptr;
    FocusPoint* centre = nullptr;
    Transform* camTra = nullptr;
    std::string trace;

    void SetUp() override {
        GroundFixture::SetUp();
        ScSizeM::ResetScrnData();
        Trace::SetSink(&trace);
        Trace::SetEnabled(true);
        centre = GameObject::Create("GndCentre")->AddComponent<FocusPoint>();
        GameObject* g = GameObject::Create("Main Camera");
        // The camera stays inactive until DefaultIF is set, so it has a target from its first
        // frame.
        g->SetActive(false);
        g->AddComponent<Camera>()->fieldOfView = 53.4f;
        cam = g->AddComponent<CamFocusM>();
        cam->DefaultIF = centre;
        g->SetActive(true);
        camTra = g->transform();
    }
    void TearDown() override {
        // The sink points at this fixture's own string, so it is detached before the fixture is
        // destroyed.
        Trace::SetSink(nullptr);
        GroundFixture::TearDown();
    }
    TestTarget* Target(glm::vec3 pos, const char* name = "Target") {
        TestTarget* t = GameObject::Create(name)->AddComponent<TestTarget>();
        t->pos = pos;
        return t;
    }
    PThumbM* Thumb(glm::vec3 pos) {
        // The ThumbSpace parent stays at the origin, so pos is the thumb's world position as well.
        GameObject* g = GameObject::Create("Thumb", GameObject::Create("ThumbSpace"));
        g->transform()->SetLocalPosition(pos);
        return g->AddComponent<PThumbM>();
    }
    static PointerEventData Finger(glm::vec2 pos, glm::vec2 delta) {
        PointerEventData p;
        p.position = pos;
        p.delta = delta;
        return p;
    }
    // Heading of the camera around its look point, degrees about the up axis.
    float Heading() const {
        // The offset is negated to get the viewing direction: a camera straight on the -z side of
        // its look point has heading 0.
        glm::vec3 off = camTra->LocalPosition() - cam->FinFcusPos();
        return std::atan2(-off.x, -off.z) * RAD2DEG;
    }
};
} // namespace

// The distance shrinks with the square of the rate: at 0.32 it is 1.56 * (1 - 0.03072) = 1.512, at
// 1 it is 1.56 * 0.7 = 1.092. A pitch of -1 marks a case whose pitch isn't checked. At rate 1 the
// offset points straight up and has no heading, so that check is left out.
TEST(CamFocusOffset, NearerAndSteeperAsTheAngleRateRisesAtTheBaseHeading) {
    struct Case {
        float rate, dist, pitch; // pitch: degrees above the horizontal
    } cases[] = {
        {0.0f, 1.56f, 0.0f}, {0.32f, 1.56f * (1.0f - 0.3f * 0.32f * 0.32f), -1.0f}, {1.0f, 1.092f, 90.0f}};
    for (const Case& c : cases) {
        glm::vec3 v = CamFocusM::CalcOffsetV(c.rate);
        EXPECT_NEAR(glm::length(v), c.dist, 1e-4f) << c.rate;
        if (c.pitch >= 0.0f) {
            EXPECT_NEAR(std::asin(v.y / glm::length(v)) * RAD2DEG, c.pitch, 0.05f) << c.rate;
        }
        if (c.rate < 1.0f) {
            EXPECT_NEAR(std::atan2(-v.x, -v.z) * RAD2DEG, 27.8f, 1e-3f) << c.rate;
        }
    }
    glm::vec3 d = CamFocusM::CalcOffsetV(0.32f);
    EXPECT_NEAR(glm::length(d), 1.512f, 1e-3f);
    EXPECT_GT(d.y, 0.3f) << "the default view looks down at the ground";
    EXPECT_LT(d.y, 1.0f);
}

TEST_F(CamFocus, FirstFrameJumpsToTheDefaultTargetAndTracesIt) {
    Frames(1);
    glm::vec3 focus = HMapM::GetLandY({0, 0, 0}, 0.05f);
    EXPECT_EQ(cam->CurFocus(), centre);
    glm::vec3 p = camTra->LocalPosition();
    glm::vec3 want = focus + CamFocusM::CalcOffsetV(0.32f);
    EXPECT_NEAR(glm::distance(p, want), 0.0f, 1e-4f);
    // The look point lies 0.02 above the focus, while the camera's offset is measured from the
    // focus itself.
    glm::vec3 look = glm::normalize(focus + glm::vec3(0, 0.02f, 0) - p);
    EXPECT_NEAR(glm::dot(camTra->Forward(), look), 1.0f, 1e-5f) << "no thumb: it looks at the target";
    EXPECT_NE(trace.find("focus GndCentre"), std::string::npos) << trace;
}

TEST_F(CamFocus, SetFocusGlidesDampedRestartsWithoutAJumpAndImmediatelyJumps) {
    Frames(1);
    int changes = 0;
    cam->AddEventChengedFocus(HCallback<>::Make(nullptr, 1, [&changes] { ++changes; }));
    TestTarget* b = Target({0.3f, 0.1f, 0.2f}, "B");
    glm::vec3 goal = b->pos + CamFocusM::CalcOffsetV(0.32f);

    glm::vec3 before = camTra->LocalPosition();
    cam->SetFocus(b, 0.0f);
    Frames(1);
    EXPECT_EQ(changes, 1);
    // One frame covers DT * 1.5 = 0.025 of the way, so each frame leaves 0.975 of the gap and 600
    // frames leave practically nothing.
    EXPECT_NEAR(glm::distance(camTra->LocalPosition(), LerpUnclamped(before, goal, DT * 1.5f)), 0.0f, 1e-5f)
        << "at once, yet still damped at 1.5 per second";
    Frames(600);
    EXPECT_NEAR(glm::distance(camTra->LocalPosition(), goal), 0.0f, 1e-3f);

    // A glide over 2 s, restarted half-way toward another target: no jump at the restart.
    cam->SetFocus(centre, 2.0f);
    Frames(60);
    TestTarget* c = Target({-0.3f, 0.1f, -0.2f}, "C");
    glm::vec3 prev = camTra->LocalPosition();
    cam->SetFocus(c, 2.0f);
    // A restart from the old target's place instead of the camera's current one would show up as a
    // single large step.
    float maxStep = 0.0f;
    for (int i = 0; i < 180; ++i) {
        Frames(1);
        maxStep = std::max(maxStep, glm::distance(prev, camTra->LocalPosition()));
        prev = camTra->LocalPosition();
    }
    EXPECT_LT(maxStep, 0.02f);
    EXPECT_EQ(cam->CurFocus(), c);

    cam->SetFocusImmediately(b);
    EXPECT_NEAR(glm::distance(camTra->LocalPosition(), goal), 0.0f, 1e-4f);
    // One call for each change of focus: b, the centre, c, and b again.
    EXPECT_EQ(changes, 4);
    EXPECT_NE(trace.find("focus C"), std::string::npos);
}

TEST_F(CamFocus, PausedGameStopsTheCameraAndTheFingers) {
    Frames(1);
    UIWholeTouchArea* area = GameObject::Create("Area")->AddComponent<UIWholeTouchArea>();
    area->SetIsFocused(true);
    cam->SetFocus(Target({0.3f, 0.1f, 0.2f}), 1.0f);
    // Ten frames into a one-second glide the camera is still under way, so its standing still
    // afterwards comes from the time scale and not from having arrived.
    Frames(10);
    Time::SetTimeScale(0.0f);
    glm::vec3 p = camTra->LocalPosition();
    Frames(30);
    EXPECT_EQ(camTra->LocalPosition(), p);
    Time::SetTimeScale(1.0f);
    Frames(1);
    EXPECT_NE(camTra->LocalPosition(), p);
}

TEST_F(CamFocus, RaisedGroundBetweenTargetAndCameraMakesItPeekRisingTwiceAsFastAsFalling) {
    TestTarget* t = Target({0.0f, 0.07f, 0.0f});
    t->peek = true;
    Frames(1);
    cam->SetFocusImmediately(t);
    EXPECT_FLOAT_EQ(cam->PreAngRate(), 0.32f) << "flat ground: no peek below the minimum";

    // The target sits in a dent; the ground behind it, toward the camera, stands high.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) grid->At(x, y) = y < 29 ? 0.25f : 0.065f;
    // The expected rate is worked out independently of the camera: lift the target point clear of
    // the ground, ask for the peek rate toward the default camera position, then clamp it to
    // 0.32..0.7.
    glm::vec3 mainPos = HMapM::MakeHigherThanGnd(t->pos, 0.005f);
    float p =
        std::clamp(HMapM::GetPeekAngleRate(mainPos, mainPos + CamFocusM::CalcOffsetV(0.32f)), 0.32f, 0.7f);
    ASSERT_GT(p, 0.4f) << "the hand-made wall must hide the target";
    float y0 = camTra->LocalPosition().y;
    Frames(1);
    EXPECT_NEAR(cam->PreAngRate(), 0.32f + (p - 0.32f) * 2.0f * DT, 1e-5f);
    // Closing 1/30 of the gap a frame, 600 frames leave far less than the tolerance; the slower
    // fall below gets 900.
    Frames(600);
    EXPECT_NEAR(cam->PreAngRate(), p, 1e-3f);
    EXPECT_LE(cam->PreAngRate(), 0.7f);
    EXPECT_GT(camTra->LocalPosition().y, y0 + 0.1f) << "the camera climbs to look over the wall";

    grid->Fill(0.065f);
    float high = cam->PreAngRate();
    Frames(1);
    EXPECT_NEAR(cam->PreAngRate(), high + (0.32f - high) * DT, 1e-5f);
    Frames(900);
    EXPECT_NEAR(cam->PreAngRate(), 0.32f, 1e-3f);
}

TEST_F(CamFocus, LooksBetweenThumbAndTargetAndBacksOffAtMostThirtyPercentWhenOneLeavesThePicture) {
    PThumbM* thumb = Thumb({0.3f, 0.5f, 0.3f});
    Frames(1);
    Frames(600);
    glm::vec3 look =
        LerpUnclamped(thumb->GmSpcPos(), HMapM::GetLandY({0, 0, 0}, 0.05f), 0.5f) + glm::vec3(0, 0.02f, 0);
    EXPECT_NEAR(glm::distance(cam->FinFcusPos(), look), 0.0f, 1e-3f);
    EXPECT_NEAR(cam->FinOverFlow(), 0.0f, 1e-4f) << "both lie inside the picture";

    // A target whose camera sits right above it: the thumb at the patch corner falls far outside.
    TestTarget* t = Target({-0.3f, 0.1f, -0.3f});
    t->unique = true;
    t->power = 1.0f;
    // The small z offset keeps the view from pointing exactly straight down.
    t->camPos = t->pos + glm::vec3(0.0f, 0.15f, -0.02f);
    cam->SetFocusImmediately(t);
    EXPECT_NEAR(cam->FinOverFlow(), 0.3f, 1e-5f);
    // The camera is about 0.151 from the target, so 30 percent moves it back about 0.045 along its
    // own line of sight.
    glm::vec3 backed = cam->FinCamPos() - camTra->Forward() * glm::length(cam->FinCamPos() - t->pos) * 0.3f;
    EXPECT_NEAR(glm::distance(camTra->LocalPosition(), backed), 0.0f, 1e-3f);
}

TEST_F(CamFocus, TwoFingersOrbitAndZoomWithResistanceAndDriftBackOnceReleased) {
    UIWholeTouchArea* area = GameObject::Create("Area")->AddComponent<UIWholeTouchArea>();
    Frames(1);
    float heading0 = Heading();
    float dist0 = glm::distance(camTra->LocalPosition(), cam->FinFcusPos());
    area->SetIsFocused(true);

    // Both fingers slide 55.4 px right (20 degrees of yaw on a 720 px short side) and spread apart.
    float px = 20.0f / 130.0f * ScSizeM::ScrnShort() * 0.5f;
    // Both fingers share one delta, so their gap stays the same and only yaw results. Half the
    // short side, 360 px, is worth 130 degrees: 55.4 / 360 * 130 = 20.
    cam->TwoTchInput(Finger({300, 600}, {px, 0}), Finger({420, 600}, {px, 0}));
    EXPECT_NEAR(cam->Rot2Tch().y, 20.0f, 1e-3f);
    EXPECT_FLOAT_EQ(cam->Rot2Tch().x, 0.0f);
    // Opposite deltas cancel out as yaw, so the heading must still be 20 degrees off afterwards.
    // Even 1000 px of spreading in all has to stay below the zoom limit.
    for (int i = 0; i < 50; ++i)
        cam->TwoTchInput(Finger({300 - 10.0f * i, 600}, {-10, 0}), Finger({420 + 10.0f * i, 600}, {10, 0}));
    EXPECT_GT(cam->Zoom2Tch(), 0.2f);
    EXPECT_LT(cam->Zoom2Tch(), 0.4f) << "spreading is resisted toward 0.4";
    Frames(300);
    EXPECT_NEAR(Heading() - heading0, 20.0f, 0.5f);
    // A positive zoom shortens the distance: 0.3 would leave 0.7 of it.
    EXPECT_NEAR(glm::distance(camTra->LocalPosition(), cam->FinFcusPos()), dist0 * (1.0f - cam->Zoom2Tch()),
                0.01f);

    for (int i = 0; i < 200; ++i)
        cam->TwoTchInput(Finger({400 - 2.0f * i, 600}, {2, 0}), Finger({400 + 2.0f * i, 600}, {-2, 0}));
    EXPECT_LT(cam->Zoom2Tch(), -0.2f);
    EXPECT_GT(cam->Zoom2Tch(), -0.5f) << "pinching is resisted toward -0.5";

    // Lifted: nothing moves back for a second, then everything drifts home.
    area->SetIsFocused(false);
    glm::vec2 rot = cam->Rot2Tch();
    float zoom = cam->Zoom2Tch();
    // 55 frames stay within the one-second wait, so the values must be exactly equal, not just
    // close.
    Frames(55);
    EXPECT_EQ(cam->Rot2Tch(), rot);
    EXPECT_EQ(cam->Zoom2Tch(), zoom);
    Frames(1200);
    EXPECT_NEAR(cam->Rot2Tch().y, 0.0f, 0.01f);
    EXPECT_NEAR(cam->Zoom2Tch(), 0.0f, 0.001f);
    // The raw values are already near zero here; the extra 20 s give the camera time to settle
    // before the adjustment must report itself unused.
    Frames(1200);
    EXPECT_FALSE(cam->UsingTchAdjust());
    EXPECT_NEAR(Heading(), heading0, 0.1f);
}

TEST_F(CamFocus, YawPastHalfATurnWrapsWithoutAJumpOfTheCamera) {
    UIWholeTouchArea* area = GameObject::Create("Area")->AddComponent<UIWholeTouchArea>();
    Frames(1);
    area->SetIsFocused(true);
    float px = 10.0f / 130.0f * ScSizeM::ScrnShort() * 0.5f; // 10 degrees a step
    for (int i = 0; i < 17; ++i) {
        cam->TwoTchInput(Finger({300, 600}, {px, 0}), Finger({420, 600}, {px, 0}));
        // Half a second between steps lets the damped yaw keep up, so only a small gap is left
        // before the wrap.
        Frames(30);
    }
    EXPECT_NEAR(cam->Rot2Tch().y, 170.0f, 1e-2f);
    Frames(1);
    glm::vec3 before = camTra->LocalPosition();
    float dampGap = cam->Rot2Tch().y - cam->Rot2TchDamp().y;
    cam->TwoTchInput(Finger({300, 600}, {px * 2.0f, 0}), Finger({420, 600}, {px * 2.0f, 0}));
    EXPECT_NEAR(cam->Rot2Tch().y, -170.0f, 1e-2f);
    // The damped yaw has to be shifted by a full turn together with the raw one. With raw 170 and
    // damped 165 the gap is 5; after the input raw is -170, so damped must become -195 for a gap
    // of 25. Left at 165, it would send the camera the long way round.
    EXPECT_NEAR(cam->Rot2Tch().y - cam->Rot2TchDamp().y, dampGap + 20.0f, 1e-2f);
    Frames(1);
    EXPECT_LT(glm::distance(camTra->LocalPosition(), before), 0.05f);
}
