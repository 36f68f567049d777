// The thumb's figure update and tap rules, on a flat hand-made ground.

#include "../core/GameFixture.h"
#include "engine/core/Transform.h"
#include "engine/ui/PointerEvents.h"
#include "game/gameplay/PThumbM.h"
#include "game/rendering/ScSizeM.h"

using namespace engine;

namespace {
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
    thumb->ForceActivityZero();
    thumb->TchEnd(Tap(0.1f, 0.0f)); // at once again: no second ripple
    EXPECT_EQ(thumb->Activity(), 0.0f);
}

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

    thumb->TchDrag(drag);
    float activity = thumb->Activity();
    thumb->UpdateFigure(0.0f);
    EXPECT_EQ(glm::length(thumb->Velocity()), 0.0f) << "the speed limit of a zero step is zero";
    EXPECT_EQ(thumb->Activity(), activity);
}
