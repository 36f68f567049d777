// Two-state fades on real time, and the in-play UI fading while a finger steers.

#include "../core/GameFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "game/ui/UIHideAndAppear.h"
#include "game/ui/UIWholeTouchArea.h"

using namespace engine;

using HideAndAppear = GameFixture;

// Drives the two-state fade in frames of fixed length and reads the outcome from the CanvasGroup
// beside it. The first test covers the starting state, the fade and the full hide; the second
// reaches the same alphas indirectly, through a touch area's focus flag.
TEST_F(HideAndAppear, FadesRunOnRealTimeAndAFullHideDeactivates) {
    GameObject* g = GameObject::Create("Panel");
    // Inactive while the component is added, so that DefaultVal is set before activation applies
    // it.
    g->SetActive(false);
    auto* h = g->AddComponent<UIHideAndAppear>();
    h->DefaultVal = UIHideAndAppear::DefaultState::Hide;
    g->SetActive(true);
    auto* cg = g->GetComponent<CanvasGroup>();
    ASSERT_NE(cg, nullptr) << "a canvas group is added when there is none";
    EXPECT_FLOAT_EQ(cg->alpha, 0.1f) << "the default state at once";
    EXPECT_FALSE(cg->blocksRaycasts);

    Time::SetTimeScale(0.0f); // real time: a paused game still fades its UI
    h->Show(true);
    EXPECT_TRUE(cg->blocksRaycasts) << "touchable while fading";
    // Six frames make 0.15 s, which must land inside the fade; six more make 0.3 s, by when it
    // must be over.
    Frames(6, 0.025);
    EXPECT_GT(cg->alpha, 0.1f);
    EXPECT_LT(cg->alpha, 1.0f);
    Frames(6, 0.025);
    EXPECT_FLOAT_EQ(cg->alpha, 1.0f);

    // At 0 rather than 0.1, hiding also switches the object off.
    h->HideAlpha = 0.0f;
    h->Hide(false);
    EXPECT_FALSE(g->ActiveSelf());
    h->Show(false);
    EXPECT_TRUE(g->ActiveSelf());
    EXPECT_FLOAT_EQ(cg->alpha, 1.0f);
}

TEST_F(HideAndAppear, TheInPlayUiFadesWhileTheTouchAreaIsFocused) {
    GameObject* ui = GameObject::Create("InPlayUi");
    auto* hide = ui->AddComponent<UIHideWhileMainScTch>();
    auto* area = GameObject::Create("Area")->AddComponent<UIWholeTouchArea>();
    area->HideWhenTch = hide;
    area->SetIsFocused(true);
    Frames(20, 0.025);
    EXPECT_FALSE(hide->IsShown());
    EXPECT_FLOAT_EQ(ui->GetComponent<CanvasGroup>()->alpha, 0.1f);
    area->SetIsFocused(false);
    Frames(20, 0.025);
    EXPECT_FLOAT_EQ(ui->GetComponent<CanvasGroup>()->alpha, 1.0f);
}
