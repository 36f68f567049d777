// PHFocus with a real camera: the focus moves to the marker only while the camera is on the ball, returns
// to the ball after its wait, a later change by anyone drops the return, and the step always ends after
// _delay + _dur.

#include "../ground/GroundFixture.h"
#include "ScriptFixture.h"
#include "engine/gfx/Camera.h"
#include "game/core/Markers.h"
#include "game/gameplay/CamFocusM.h"
#include "game/gameplay/FocusPoint.h"
#include "game/gameplay/PlayerBallM.h"
#include "game/rendering/ScSizeM.h"
#include "game/scripting/PhaseKinds.h"

using namespace engine;
using namespace GOAP;

namespace {

struct PHFocusRun : GroundFixture {
    CamFocusM* cam = nullptr;
    FocusPoint* centre = nullptr;
    PlayerBallM* ball = nullptr;

    void SetUp() override {
        GroundFixture::SetUp();
        ProbeLog().clear();
        ScSizeM::ResetScrnData();
        centre = GameObject::Create("GndCentre")->AddComponent<FocusPoint>();
        GameObject* g = GameObject::Create("Main Camera");
        g->SetActive(false);
        g->AddComponent<Camera>()->fieldOfView = 53.4f;
        cam = g->AddComponent<CamFocusM>();
        cam->DefaultIF = centre;
        g->SetActive(true);
        GameObject* root = GameObject::Create("Root"); // where the managers live, as in the main scene
        root->SetTag("Root");
        GameObject* b = GameObject::Create("PlayerBall", root);
        b->SetActive(false);
        ball = b->AddComponent<PlayerBallM>();
    }
    GameObject* Gimmick(float delay, float dur, float rWait) {
        return ScriptFixture::Make(R"({"name": "G", "components": [
            {"type": "PHFocus", "_fcus": {"path": "Mk", "type": "MarkerFocus"}, "_delay": )" +
                                   std::to_string(delay) + R"(, "_dur": )" + std::to_string(dur) +
                                   R"(, "_rWait": )" + std::to_string(rWait) + R"(, "_rDur": 0.5},
            {"type": "PHProbe", "_phIdx": 1, "_memo": "next"}],
            "children": [{"name": "Mk", "transform": {"pos": [2.2, 0, 0]}, "components": [{"type": "MarkerFocus"}]}]})");
    }
};

TEST_F(PHFocusRun, FocusesTheMarkerAndGivesTheCameraBackToTheBall) {
    cam->SetFocus(ball, 0.0f);
    GameObject* g = Gimmick(0.1f, 0.5f, 1.0f);
    auto* mk = g->Child(0)->GetComponent<MarkerFocus>();
    Frames(3);
    EXPECT_EQ(cam->CurFocus(), static_cast<IFocus*>(ball)) << "not before _delay";
    Frames(6);
    EXPECT_EQ(cam->CurFocus(), static_cast<IFocus*>(mk));
    EXPECT_TRUE(g->GetComponent<PHFocus>()->_isValidRestore);
    Frames(30); // past _delay + _dur
    EXPECT_EQ(ScriptFixture::Log(), "next nom");
    Frames(40); // past _rWait after the change
    EXPECT_EQ(cam->CurFocus(), static_cast<IFocus*>(ball));
}

TEST_F(PHFocusRun, LeavesTheCameraAloneWhenItIsNotOnTheBallAndDropsAReturnOvertaken) {
    cam->SetFocus(centre, 0.0f);
    GameObject* g = Gimmick(0.0f, 0.3f, 1.0f);
    Frames(5);
    EXPECT_EQ(cam->CurFocus(), static_cast<IFocus*>(centre));
    Frames(20);
    EXPECT_EQ(ScriptFixture::Log(), "next nom") << "the step still ends after _delay + _dur";

    ProbeLog().clear();
    cam->SetFocus(ball, 0.0f);
    GameObject* h = Gimmick(0.0f, 0.3f, 0.5f);
    Frames(3);
    cam->SetFocus(centre, 0.2f); // someone else moves the camera: the return is dropped
    EXPECT_FALSE(h->GetComponent<PHFocus>()->_isValidRestore);
    Frames(60);
    EXPECT_EQ(cam->CurFocus(), static_cast<IFocus*>(centre));
    (void)g;
}

} // namespace
