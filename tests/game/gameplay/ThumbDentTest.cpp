// The thumb on the real height field: an active thumb dents the ground under it, and the CPU map shows it.

#include "../ground/GroundGpuFixture.h"
#include "engine/ui/PointerEvents.h"
#include "game/gameplay/PThumbM.h"
#include "game/rendering/ScSizeM.h"

using namespace engine;

using ThumbDent = GroundGpuFixture;

// Runs the chain from drag to activity to drawn figure to height map. The flat reading beforehand
// matters: it shows that the figure alone makes no dent.
TEST_F(ThumbDent, AnActiveThumbDentsTheGroundUnderIt) {
    MakeRig();
    ScSizeM::ResetScrnData();
    GameObject* thumbObj = GameObject::Create("Thumb", sculpt);
    thumbObj->transform()->SetLocalPosition({0.1f, 0.5f, 0.1f});
    auto* thumb = thumbObj->AddComponent<PThumbM>();
    GameObject* fig = Sculpt("Thumb", MeshKind::Disc, glm::vec3(0.0f), {0.24f, 1.0f, 0.24f});
    fig->SetParent(thumbObj, false);
    // Puts the disc on the thumb's own sculpt layer, apart from other sculpted shapes.
    fig->SetLayer(Layers::IndexOf("SculptThumb"));
    Frames(2);
    EXPECT_NEAR(HMapM::GetHLinearPos({0.1f, 0, 0.1f}), 0.0f, 0.001f) << "no activity, no dent";

    PointerEventData drag;
    drag.delta = {40.0f, 0.0f};
    // One drag per frame keeps the activity up while the map follows.
    for (int i = 0; i < 10; ++i) {
        thumb->TchDrag(drag);
        Frames(1);
    }
    EXPECT_GT(thumb->Activity(), 0.5f);
    // The drags have moved the thumb, so the dent is looked up at its present position and not
    // where it started.
    glm::vec3 under = thumb->SurfacePos();
    EXPECT_LT(under.y, -0.01f) << "the CPU map shows the dent below the thumb";
    EXPECT_LT(HMapM::GetHLinearPos(thumb->CorePos()), -0.01f);
    EXPECT_NEAR(HMapM::GetHLinearPos({-0.4f, 0, -0.4f}), 0.0f, 0.001f) << "far away the ground is flat";
}
