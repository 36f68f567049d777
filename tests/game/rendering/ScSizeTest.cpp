/*
 * Exercises the screen values and size events of ScSizeM and the rotation lock of ScAutoRotateM by
 * setting a pretend screen. A test sets size and density, has the values computed through CheckOK,
 * ResetScrnData or CheckSize, and reads them back. CheckSize is the step done each frame: on a
 * change it computes the values and then calls the listeners in phases 0, 1 and 2. All of this
 * state is static, so the fixture resets it on both sides of each test.
 */
#include "../core/GameFixture.h"
#include "engine/platform/Application.h"
#include "game/rendering/ScAutoRotateM.h"
#include "game/rendering/ScSizeM.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

using Strings = std::vector<std::string>;

// A screen component that may hold a rotation lock.
struct Holder : Component {};

// The screen is process-wide: each test sets its own and gets the previous one back.
struct ScreenFixture : GameFixture {
    int w0 = 0, h0 = 0;
    float dpi0 = 0.0f;
    // The screen is recorded before the test changes it, and the statics are reset so that no
    // values, listeners or locks carry over from an earlier test.
    void SetUp() override {
        GameFixture::SetUp();
        w0 = Screen::Width();
        h0 = Screen::Height();
        dpi0 = Screen::Dpi();
        ScSizeM::ResetStatics();
        ScAutoRotateM::ResetStatics();
    }
    // The statics are reset before the old screen comes back, and the base fixture goes last.
    void TearDown() override {
        ScSizeM::ResetStatics();
        ScAutoRotateM::ResetStatics();
        Screen::SetSize(w0, h0);
        Screen::SetDpi(dpi0);
        Application::Reset();
        GameFixture::TearDown();
    }
    static void SetScreen(int w, int h, float dpi) {
        Screen::SetSize(w, h);
        Screen::SetDpi(dpi);
    }
    // Listeners that log their phase, told apart by key.
    static HCallback<>::Entry Logger(Strings& log, int phase) {
        // An entry is recognised by its owner and key, not by its function. Another Logger call
        // with the same phase therefore stands for the same listener, which the tests use for
        // adding twice and for removing. The log is captured by reference and must outlive any
        // CheckSize that may call the listener.
        return HCallback<>::Make(nullptr, phase,
                                 [&log, phase] { log.push_back("phase" + std::to_string(phase)); });
    }
    // Phase 2 is added first on purpose: an order of 0, 1, 2 in the log can then come only from
    // the phases and not from the order of adding.
    static void ListenAll(Strings& log) {
        ScSizeM::AddEventSizeChanged2(Logger(log, 2));
        ScSizeM::AddEventSizeChanged0(Logger(log, 0));
        ScSizeM::AddEventSizeChanged1(Logger(log, 1));
        ScSizeM::AddEventSizeChanged1(Logger(log, 1)); // twice: still once
    }
};

using ScSize = ScreenFixture;
using ScAutoRotate = ScreenFixture;

} // namespace

TEST_F(ScSize, ValuesFollowTheScreen) {
    SetScreen(1080, 2400, 400.0f);
    ScSizeM::CheckOK();
    ASSERT_TRUE(ScSizeM::OK());
    EXPECT_EQ(ScSizeM::ScrnW_I(), 1080);
    EXPECT_EQ(ScSizeM::ScrnH_I(), 2400);
    EXPECT_FLOAT_EQ(ScSizeM::ScrnW(), 1080.0f);
    EXPECT_FLOAT_EQ(ScSizeM::ScrnH(), 2400.0f);
    EXPECT_FLOAT_EQ(ScSizeM::RevScrnW(), 1.0f / 1080.0f);
    EXPECT_FLOAT_EQ(ScSizeM::RevScrnH(), 1.0f / 2400.0f);
    EXPECT_FLOAT_EQ(ScSizeM::ScrnShort(), 1080.0f);
    EXPECT_FLOAT_EQ(ScSizeM::ScrnLong(), 2400.0f);
    EXPECT_FLOAT_EQ(ScSizeM::RevScrnShort(), 1.0f / 1080.0f);
    EXPECT_FLOAT_EQ(ScSizeM::AspectWH(), 0.45f);
    EXPECT_FLOAT_EQ(ScSizeM::AspectHW(), 2400.0f / 1080.0f);
    EXPECT_FLOAT_EQ(ScSizeM::AspectWShort(), 1.0f);
    EXPECT_FLOAT_EQ(ScSizeM::AspectHShort(), 2400.0f / 1080.0f);
    EXPECT_FLOAT_EQ(ScSizeM::AspectLongShort(), 2400.0f / 1080.0f);
    EXPECT_FLOAT_EQ(ScSizeM::AspectShortLong(), 0.45f);
    EXPECT_FALSE(ScSizeM::IsLandscape());
    EXPECT_EQ(ScSizeM::ScrnPixels(), 1080 * 2400);

    // 540 px is half the short side: half the reference resolution of 1000, and back.
    EXPECT_FLOAT_EQ(ScSizeM::ScrnPxToUISpace(540.0f), 500.0f);
    // Both axes use the scale of the short side, so 1080 px becomes 1000 for y as well, although
    // the screen is 2400 px high.
    EXPECT_FLOAT_EQ(ScSizeM::ScrnPxToUISpace(glm::vec2(540.0f, 1080.0f)).y, 1000.0f);
    EXPECT_FLOAT_EQ(ScSizeM::UISpaceToScrnPx(500.0f), 540.0f);

    SetScreen(1000, 1000, 0.0f);
    ScSizeM::CheckOK();
    EXPECT_EQ(ScSizeM::ScrnW_I(), 1080) << "CheckOK computes only once";
    // CheckOK kept the old values for the new screen. ResetScrnData is the call that computes them
    // again regardless.
    ScSizeM::ResetScrnData();
    EXPECT_TRUE(ScSizeM::IsLandscape()) << "a square screen counts as landscape";
}

TEST_F(ScSize, ReferenceResolutionGrowsWithThePhysicalShortSide) {
    struct Case {
        int w, h;
        float dpi, ref;
    } cases[] = {
        {1080, 2400, 400.0f, 1000.0f},                         // 68.58 mm
        {1080, 2400, 160.0f, 1000.0f + 500.0f * 91.45f / 170}, // 171.45 mm
        {2400, 1080, 160.0f, 1000.0f + 500.0f * 91.45f / 170}, // landscape: the short side still counts
        {1080, 2400, 0.0f, 1000.0f},                           // density unknown
        {2048, 2732, 100.0f, 1500.0f},                         // 520 mm: capped
    };
    for (const Case& c : cases) {
        ScSizeM::ResetStatics();
        SetScreen(c.w, c.h, c.dpi);
        ScSizeM::ResetScrnData();
        EXPECT_NEAR(ScSizeM::CanvRefRes(), c.ref, 0.01f) << c.w << "x" << c.h << " at " << c.dpi;
    }
}

// With a size of zero, ratios such as 1 / width have no value, so neither creating the component
// nor either check may mark the values as computed or call a listener. The first check with a real
// size then does both.
TEST_F(ScSize, AScreenWithoutSizeLeavesTheValuesUncomputedUntilAFrameReportsOne) {
    Strings log;
    ListenAll(log);
    SetScreen(0, 0, 400.0f);
    GameObject::Create("Sc")->AddComponent<ScSizeM>(); // creation and enabling check too
    ScSizeM::CheckOK();
    ScSizeM::CheckSize();
    EXPECT_FALSE(ScSizeM::OK());
    EXPECT_TRUE(log.empty());

    SetScreen(720, 1280, 400.0f);
    ScSizeM::CheckSize();
    EXPECT_TRUE(ScSizeM::OK());
    EXPECT_EQ(ScSizeM::ScrnW_I(), 720);
    EXPECT_EQ(log, (Strings{"phase0", "phase1", "phase2"}));
}

TEST_F(ScSize, ASizeChangeRaisesTheThreePhasesOnceInOrderWithTheNewValues) {
    SetScreen(1080, 1920, 420.0f);
    Strings log;
    ListenAll(log);
    // Phase 1 listeners already see the new values.
    ScSizeM::AddEventSizeChanged1(HCallback<>::Make(
        nullptr, 9, [&log] { log.push_back(ScSizeM::IsLandscape() ? "landscape" : "portrait"); }));

    ScSizeM::CheckSize(); // the first frame always reports a change
    ScSizeM::CheckSize();
    // "portrait" follows "phase1" because that listener was added later within the same phase. The
    // second check found the same size and added nothing.
    EXPECT_EQ(log, (Strings{"phase0", "phase1", "portrait", "phase2"}));

    log.clear();
    SetScreen(1920, 1080, 420.0f);
    ScSizeM::CheckSize();
    ScSizeM::CheckSize();
    EXPECT_EQ(log, (Strings{"phase0", "phase1", "landscape", "phase2"}));
    EXPECT_FLOAT_EQ(ScSizeM::ScrnW(), 1920.0f);
    EXPECT_FLOAT_EQ(ScSizeM::ScrnH(), 1080.0f);

    log.clear();
    // Removes through a newly made entry, which works because owner and key match the one added by
    // ListenAll.
    ScSizeM::RemEventSizeChanged0(Logger(log, 0));
    SetScreen(1080, 1920, 420.0f);
    ScSizeM::CheckSize();
    EXPECT_EQ(log, (Strings{"phase1", "portrait", "phase2"}));
}

// The listeners go with the component while the computed values stay: the check after the
// destruction still works out 800x600 but calls nobody.
TEST_F(ScSize, DestroyingTheComponentDropsEveryListener) {
    GameObject* g = GameObject::Create("Sc");
    g->AddComponent<ScSizeM>();
    Strings log;
    ListenAll(log);
    World::DestroyImmediate(g);
    SetScreen(800, 600, 0.0f);
    ScSizeM::CheckSize();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(ScSizeM::OK()) << "the values stay static";
}

TEST_F(ScAutoRotate, RotationStaysLockedUntilTheLastRequestGoes) {
    SetScreen(1080, 1920, 420.0f); // about 65 mm: no upside down when free
    GameObject* g = GameObject::Create("Screens");
    Component* a = g->AddComponent<Holder>();
    Component* b = g->AddComponent<Holder>();

    // Requests are kept per holder and not counted, so a single removal further down releases both
    // requests made by a.
    ScAutoRotateM::AddLockRequest(a);
    ScAutoRotateM::AddLockRequest(a); // held once
    ScAutoRotateM::AddLockRequest(b);
    // While locked in portrait, only the upright direction is allowed.
    EXPECT_TRUE(Screen::autorotateToPortrait);
    EXPECT_FALSE(Screen::autorotateToPortraitUpsideDown);
    EXPECT_FALSE(Screen::autorotateToLandscapeLeft);
    EXPECT_FALSE(Screen::autorotateToLandscapeRight);

    ScAutoRotateM::RemLockRequest(a);
    // The lock has to outlast the removal of a, since b still holds its own request.
    EXPECT_TRUE(ScAutoRotateM::IsLocked());
    EXPECT_FALSE(Screen::autorotateToLandscapeLeft);

    ScAutoRotateM::RemLockRequest(b);
    EXPECT_FALSE(ScAutoRotateM::IsLocked());
    EXPECT_TRUE(Screen::autorotateToPortrait);
    EXPECT_TRUE(Screen::autorotateToLandscapeLeft);
    EXPECT_TRUE(Screen::autorotateToLandscapeRight);
    EXPECT_FALSE(Screen::autorotateToPortraitUpsideDown);
}

// The lock keeps the shape the screen has when it is requested, here landscape. The short side is
// 1536 / 264 * 25.4, about 148 mm, which is large enough for upside down once free, unlike the 65
// mm of the test above.
TEST_F(ScAutoRotate, LockFollowsTheCurrentShapeAndUnlockAllowsUpsideDownOnLargeScreens) {
    SetScreen(2048, 1536, 264.0f); // landscape tablet, short side about 148 mm
    GameObject* g = GameObject::Create("Screen");
    Component* a = g->AddComponent<Holder>();
    ScAutoRotateM::AddLockRequest(a);
    EXPECT_FALSE(Screen::autorotateToPortrait);
    EXPECT_TRUE(Screen::autorotateToLandscapeLeft);

    // A holder destroyed without removing its request no longer holds the lock.
    World::DestroyImmediate(g);
    Component* b = GameObject::Create("Other")->AddComponent<Holder>();
    // The second holder never asked for a lock. Its removal call is still enough to end with no
    // lock, because the only request belonged to the destroyed holder.
    ScAutoRotateM::RemLockRequest(b);
    EXPECT_FALSE(ScAutoRotateM::IsLocked());
    EXPECT_TRUE(Screen::autorotateToPortraitUpsideDown);
}
