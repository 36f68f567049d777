// The background colours: set at once, faded, and a fade left alone when asked for the colours it heads for.

#include "game/rendering/CamBG.h"

#include "../core/GameFixture.h"
#include "engine/core/GameObject.h"

using namespace engine;

namespace {
// One object carries the background and both settings. Top and bottom differ within each setting,
// so swapping the two would be noticed.
struct Background : GameFixture {
    CamBG* bg = nullptr;
    BGColorSetting* red = nullptr;
    BGColorSetting* blue = nullptr;
    void SetUp() override {
        GameFixture::SetUp();
        GameObject* g = GameObject::Create("Root");
        bg = g->AddComponent<CamBG>();
        red = g->AddComponent<BGColorSetting>();
        red->m_Top = Color(1, 0, 0, 1);
        red->m_Btm = Color(0.5f, 0, 0, 1);
        blue = g->AddComponent<BGColorSetting>();
        blue->m_Top = Color(0, 0, 1, 1);
        blue->m_Btm = Color(0, 0, 0.5f, 1);
    }
};
} // namespace

TEST_F(Background, SetColorAppliesAtOnceWhenNoFadeRuns) {
    bg->SetColor(*red);
    EXPECT_EQ(bg->CurTop(), red->Top());
    EXPECT_EQ(bg->CurBtm(), red->Btm());
    EXPECT_FALSE(bg->IsFading());
}

TEST_F(Background, AFadeWaitsForItsDelayAndEndsOnTheTarget) {
    bg->SetColor(*red);
    bg->SetColorWithTween(*blue, 1.0f, 0.5f);
    // At 1/60 s a frame, the three checks fall at about 0.33 s, inside the 0.5 s delay, at 1.0 s,
    // halfway through the 1 s fade, and at 1.67 s, after its end at 1.5 s.
    Frames(20);
    EXPECT_EQ(bg->CurTop(), red->Top()) << "still in its delay";
    Frames(40);
    EXPECT_NE(bg->CurTop(), red->Top());
    EXPECT_NE(bg->CurTop(), blue->Top());
    Frames(40);
    EXPECT_EQ(bg->CurTop(), blue->Top());
    EXPECT_EQ(bg->CurBtm(), blue->Btm());
}

// With no fade running, SetColor applies at once, which here would jump from the mixed colour to
// blue. The 30 and 40 frames together outlast the 1 s fade.
TEST_F(Background, SetColorToARunningFadesTargetLetsItFinishUnchanged) {
    bg->SetColor(*red);
    bg->SetColorWithTween(*blue, 1.0f, 0.0f);
    Frames(30);
    Color mid = bg->CurTop();
    bg->SetColor(*blue); // the next level asks for the colours the flush is already fading to
    EXPECT_EQ(bg->CurTop(), mid) << "no jump";
    EXPECT_TRUE(bg->IsFading());
    Frames(40);
    EXPECT_EQ(bg->CurTop(), blue->Top());
}

TEST_F(Background, AFadeToTheColoursShownStartsNoTween) {
    bg->SetColor(*red);
    bg->SetColorWithTween(*red, 1.0f, 0.0f);
    // Checked without running a frame, so a fade that starts and ends quickly would still be
    // caught.
    EXPECT_FALSE(bg->IsFading());
    EXPECT_EQ(bg->CurTop(), red->Top());
}
