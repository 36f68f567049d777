// The thumb's figure update and tap rules, on a flat hand-made ground.

#include "../core/GameFixture.h"
#include "engine/core/Transform.h"
#include "engine/platform/Application.h"
#include "engine/ui/PointerEvents.h"
#include "game/gameplay/PThumbM.h"
#include "game/rendering/ScSizeM.h"
#include "game/services/HapticM.h"
#include "game/services/SoundM.h"
#include "game/ui/UIWholeTouchArea.h"

using namespace engine;

namespace {
// Puts one thumb at height 0.5 under its own parent. ScSizeM is reset whenever the screen size may
// have changed, because finger travel is measured against its short side.
struct Thumb : GameFixture {
    PThumbM* thumb = nullptr;
    void SetUp() override {
        GameFixture::SetUp();
        GameObject* space = GameObject::Create("ThumbSpace");
        GameObject* g = GameObject::Create("Thumb", space);
        g->transform()->SetLocalPosition({0, 0.5f, 0});
        thumb = g->AddComponent<PThumbM>();
        ScSizeM::ResetScrnData();
    }
    void TearDown() override {
        Screen::SetSize(720, 1280); // the default window, for the tests that follow
        ScSizeM::ResetScrnData();
        GameFixture::TearDown();
    }
    // Makes the release event of a tap without waiting: the press time is dated back by
    // heldSeconds. Travel is a fraction of the short side, so 0.03 on a 720 wide screen is 21.6
    // pixels.
    PointerEventData Tap(float heldSeconds, float travelShortSides) {
        PointerEventData p;
        p.clickTime = static_cast<float>(Time::RealtimeSinceStartup() - heldSeconds);
        p.pressPosition = {100, 100};
        p.position = p.pressPosition + glm::vec2(travelShortSides * ScSizeM::ScrnShort(), 0);
        return p;
    }
};
} // namespace

TEST_F(Thumb, ATapIsShortAndSmallAndTwoTapsWithinAFewFramesMakeOneRipple) {
    Frames(1);
    struct Case {
        float held, travel;
        bool ripple;
    } cases[] = {{0.39f, 0.01f, true}, {0.39f, 0.03f, false}, {0.41f, 0.01f, false}};
    for (const Case& c : cases) {
        thumb->ForceActivityZero();
        Frames(12); // more than 0.15 s since any earlier ripple
        thumb->TchEnd(Tap(c.held, c.travel));
        EXPECT_EQ(thumb->Activity() == 1.0f, c.ripple) << c.held << " s, " << c.travel;
    }
    thumb->ForceActivityZero();
    Frames(12);
    thumb->TchEnd(Tap(0.1f, 0.0f));
    // Clears the first tap's activity, so that a zero after the second tap means it made no
    // ripple.
    thumb->ForceActivityZero();
    thumb->TchEnd(Tap(0.1f, 0.0f)); // at once again: no second ripple
    EXPECT_EQ(thumb->Activity(), 0.0f);
}

TEST_F(Thumb, ARipplePlaysItsSoundAtOnceAndAWeakHapticAfterPointOneEightSeconds) {
    using Ruvo::Sound::SoundM;
    GameObject::Create("Sound")->AddComponent<SoundM>();
    SoundM::ClearLog();
    Frames(12);
    thumb->TchEnd(Tap(0.1f, 0.0f));
    ASSERT_EQ(SoundM::CountOf("SE_Ripple"), 1);
    EXPECT_EQ(SoundM::Log().back().typ, Ruvo::Sound::PlayTyp::LV);
    EXPECT_EQ(SoundM::Log().back().pos, thumb->CorePos());
    EXPECT_TRUE(HapticM::Log().empty());
    // Ten frames are 0.167 s and twelve are 0.2 s, so the haptic due at 0.18 s falls between the
    // two checks.
    Frames(10); // 0.17 s
    EXPECT_TRUE(HapticM::Log().empty());
    Frames(2);
    EXPECT_EQ(HapticM::Log(), std::vector<std::string>{"gm weak"});
}

// One huge drag runs for two seconds against the edge. The transform may pass 0.5 slightly, but
// the surface position is held to 0.4999, inside the patch.
TEST_F(Thumb, AFrameWithNoTimeStopsTheThumbAndItNeverLeavesThePatch) {
    Frames(1);
    PointerEventData drag;
    drag.delta = {5000, 0}; // far more than the patch
    thumb->TchDrag(drag);
    for (int i = 0; i < 120; ++i) Frames(1);
    glm::vec3 p = thumb->transform()->LocalPosition();
    EXPECT_LE(std::abs(p.x), 0.505f);
    EXPECT_LE(std::abs(p.z), 0.505f);
    EXPECT_FLOAT_EQ(p.y, 0.5f);
    EXPECT_LE(std::abs(thumb->SurfacePos().x), 0.4999f);

    // Gives the thumb speed again, so that the zero step has something to stop. Activity is read
    // after the drag, since only the update must leave it alone.
    thumb->TchDrag(drag);
    float activity = thumb->Activity();
    thumb->UpdateFigure(0.0f);
    EXPECT_EQ(glm::length(thumb->Velocity()), 0.0f) << "the speed limit of a zero step is zero";
    EXPECT_EQ(thumb->Activity(), activity);
}

// The drags are 7.2 and 10.8 pixels, both 1% of the width. Velocity is read straight after
// TchDrag, before any update could limit or damp it.
TEST_F(Thumb, TheSameFingerFractionMovesTheSameOnEveryScreenSize) {
    Frames(1);
    glm::vec3 moved[2];
    const glm::ivec2 screens[2] = {{720, 1280}, {1080, 1920}};
    for (int i = 0; i < 2; ++i) {
        Screen::SetSize(screens[i].x, screens[i].y);
        // Must follow SetSize and precede the drag, or the drag would be scaled by the earlier
        // screen's data.
        ScSizeM::ResetScrnData();
        thumb->ForceActivityZero();
        PointerEventData drag;
        drag.delta = glm::vec2(0.01f * static_cast<float>(screens[i].x), 0.0f); // 1% of the short side
        thumb->TchDrag(drag);
        moved[i] = thumb->Velocity();
    }
    // Without this check two zero velocities would count as equal.
    EXPECT_GT(glm::length(moved[0]), 0.0f);
    EXPECT_NEAR(glm::length(moved[0] - moved[1]), 0.0f, 1e-6f);
}

TEST_F(Thumb, WithAFingerDownTheVelocityDecaysByTheInertiaSetting) {
    Frames(1);
    auto* area = GameObject::Create("Area")->AddComponent<UIWholeTouchArea>();
    // The focused touch area stands for the finger being held down.
    area->SetIsFocused(true);
    thumb->ForceActivityZero();
    PointerEventData drag;
    drag.delta = {2.0f, 0.0f}; // slow enough to stay under the speed limit
    thumb->TchDrag(drag);
    glm::vec3 v = thumb->Velocity();
    // Called directly for a single step of known length: 0.88 * 0.5 leaves 44% of the speed with a
    // finger down, and 88% without.
    thumb->UpdateFigure(1.0f / 60.0f);
    // The default inertia of 0.5 with a finger held: 0.88 x 0.5 per 60 Hz frame.
    EXPECT_NEAR(glm::length(thumb->Velocity()), glm::length(v) * 0.88f * 0.5f, 1e-6f);
    area->SetIsFocused(false);
    // Read again, because the first update has already reduced the speed.
    v = thumb->Velocity();
    thumb->UpdateFigure(1.0f / 60.0f);
    EXPECT_NEAR(glm::length(thumb->Velocity()), glm::length(v) * 0.88f, 1e-6f) << "no finger: 0.88 alone";
}
