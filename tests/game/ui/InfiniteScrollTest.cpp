// The endless card strip and its scroll view, through real drags: card counts and recycling, inertia, the
// rubber band, pausing, deselection by long drags and centring a chosen card.

#include "game/ui/InfiniteScroll.h"

#include "TouchFixture.h"
#include "engine/app/Trace.h"
#include "engine/ui/CanvasGroup.h"
#include "game/core/TimeM.h"

#include <cmath>
#include <string>

using namespace engine;

namespace {

// On the 720 x 1280 screen the short side is 1000 UI units: one pixel is 1000 / 720 units.
constexpr float PX_TO_UI = 1000.0f / 720.0f;

struct Scroll : TouchFixture {
    GameObject* view = nullptr;
    HScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;

    // A view across the screen's middle (y 490..790) with a content rect of the given width.
    void MakeView(float contentW, bool fit) {
        view = MakeRect("View", canvas, {0, 490}, {720, 300});
        scroll = view->AddComponent<HScrollRect>();
        GameObject* c = RectTransform::CreateObject("Content", view);
        content = Rect(c);
        content->SetAnchorMin({0.5f, 0.5f});
        content->SetAnchorMax({0.5f, 0.5f});
        content->SetSizeDelta({contentW, 300});
        scroll->Content = content;
        scroll->isFitContentSize = fit;
        view->SetActive(false); // enabled again with its settings
        view->SetActive(true);
    }
    InfiniteScroll* MakeStrip(float cardW, int total) {
        MakeView(0, false);
        GameObject* card = MakeRect("Card", content->gameObject(), {0, 0}, {cardW, 250});
        Rect(card)->SetAnchorMin({0.5f, 0.5f});
        Rect(card)->SetAnchorMax({0.5f, 0.5f});
        Rect(card)->SetPivot({0.5f, 0.5f});
        Rect(card)->SetAnchoredPosition({0, 0});
        auto* item = card->AddComponent<UIStageItem>();
        card->AddComponent<UIPassTchDragEvent>(); // a drag along the strip goes to the view
        content->gameObject()->SetActive(false);
        auto* strip = content->gameObject()->AddComponent<InfiniteScroll>();
        strip->ItemSource = item;
        strip->ItemTotal = total;
        content->gameObject()->SetActive(true);
        strip->OnCreate(); // as a template load does, with the fields set
        content->gameObject()->SetActive(false);
        content->gameObject()->SetActive(true);
        return strip;
    }
    // Every card shows the level of its relative index and stands at its place.
    static void ExpectConsistent(const InfiniteScroll* s, int total, float cardW) {
        const int dist = (s->ItemCnt() - 1) / 2;
        for (int i = 0; i < s->ItemCnt(); ++i) {
            UIStageItem* st = s->Items()[static_cast<size_t>(i)].Get();
            ASSERT_NE(st, nullptr);
            const int r = i + s->CenterIdx() - dist;
            EXPECT_EQ(st->LvIdx(), ((r % total) + total) % total) << i;
            EXPECT_FLOAT_EQ(Rect(st->gameObject())->AnchoredPosition().x, cardW * static_cast<float>(r));
        }
    }
};

} // namespace

TEST_F(Scroll, CardCountsAndRecyclingKeepTheStripWholeAndWrapTheLevels) {
    struct Case {
        float cardW;
        int total, cards;
    };
    // 1000 UI units wide: 4 cards fit -> 7, 5 -> 7, 6 -> 9, 33 -> capped at 31.
    const Case cases[] = {{250, 7, 7}, {200, 8, 7}, {160, 31, 9}, {30, 31, 31}, {30, 8, 31}};
    for (const Case& c : cases) {
        InfiniteScroll* s = MakeStrip(c.cardW, c.total);
        ASSERT_EQ(s->ItemCnt(), c.cards) << c.cardW;
        EXPECT_EQ(s->Items().size(), static_cast<size_t>(c.cards));
        EXPECT_EQ(s->SelectedLvIdx(), 0);
        ExpectConsistent(s, c.total, c.cardW);
        for (float x : {-c.cardW * 40.3f, c.cardW * 75.6f, 0.0f}) { // far left, far right, home
            content->SetAnchoredPosition({x, 0});
            Frames(1);
            EXPECT_EQ(s->Items().size(), static_cast<size_t>(c.cards));
            ExpectConsistent(s, c.total, c.cardW);
            const float centre = x / c.cardW + static_cast<float>(s->CenterIdx());
            EXPECT_LE(std::abs(centre), 0.5f) << x;
        }
        World::DestroyImmediate(view);
    }
}

TEST_F(Scroll, ReleasedDragsCoastWithDecayingSpeedAndAPausedGameHoldsTheContent) {
    MakeView(5000, false);
    Drag({500, 640}, {200, 640}, 6, false); // quick leftward drag
    Up({200, 640});
    Frames(1);
    const float v0 = scroll->Velocity();
    EXPECT_LT(v0, -5.0f);
    const float x0 = content->AnchoredPosition().x;
    Frames(10);
    EXPECT_LT(content->AnchoredPosition().x, x0);
    EXPECT_GT(scroll->Velocity(), v0);
    Frames(600);
    EXPECT_EQ(scroll->Velocity(), 0.0f);
    const float rest = content->AnchoredPosition().x;
    Frames(5);
    EXPECT_EQ(content->AnchoredPosition().x, rest);

    TimeM::SetScalePause(0.0f);
    Drag({300, 640}, {600, 640}, 6, false);
    EXPECT_EQ(content->AnchoredPosition().x, rest);
    TimeM::SetScalePause(1.0f);
    Frames(30); // the finger's aim is still held: the content catches up
    EXPECT_NEAR(content->AnchoredPosition().x, rest + 300 * PX_TO_UI, 1.0f);
    Up({600, 640});
    Frames(1);
}

TEST_F(Scroll, TheRubberBandHoldsOvershootBelowItsLimitAndPullsBack) {
    MakeView(1200, true);
    Frames(2); // the first fit puts the content's left edge on the view's
    const float home = content->AnchoredPosition().x;
    EXPECT_NEAR(home, (1200 - 720) / 2.0f, 0.1f);
    EXPECT_TRUE(scroll->CanReceivePassTch());

    Drag({100, 640}, {600, 640}, 10, false); // pull right, past the left edge
    Frames(20);
    const float over = content->AnchoredPosition().x - home;
    EXPECT_GT(over, 10.0f);
    EXPECT_LE(over, 720 * scroll->FitMax + 1.0f);
    Up({600, 640});
    Frames(120);
    EXPECT_NEAR(content->AnchoredPosition().x, home, 0.5f);

    // Shorter than the view: centred, drags ignored, no pass taken.
    World::DestroyImmediate(view);
    MakeView(300, true);
    Frames(2);
    EXPECT_NEAR(content->AnchoredPosition().x, 0.0f, 0.1f);
    EXPECT_FALSE(scroll->CanReceivePassTch());
    Drag({100, 640}, {600, 640}, 10);
    Frames(30);
    EXPECT_NEAR(content->AnchoredPosition().x, 0.0f, 0.1f);
}

TEST_F(Scroll, TappingACardCentresItExactlyAndALongDragDropsTheSelection) {
    std::string trace;
    Trace::SetSink(&trace);
    Trace::SetEnabled(true);
    InfiniteScroll* s = MakeStrip(250, 12);
    // A short drag keeps the selection, a long one drops it.
    Drag({360, 640}, {360 - 90, 640}, 4); // released over the middle card: it is centred again
    EXPECT_EQ(s->SelectedLvIdx(), 0);
    Frames(20);
    EXPECT_NEAR(content->AnchoredPosition().x, 0.0f, 1e-3);
    Drag({360, 640}, {100, 640}, 6, false);
    EXPECT_EQ(s->SelectedLvIdx(), -1);
    Up({100, 640});
    Frames(3); // still coasting

    // Tap the card just right of the screen's centre: it is centred in 0.25 s despite the inertia.
    GameObject* target = nullptr;
    for (auto& st : s->Items())
        if (auto corners = Rect(st->gameObject())->WorldCorners(); corners[0].x > 360 && corners[0].x < 610)
            target = st->gameObject();
    ASSERT_NE(target, nullptr);
    const int lv = target->GetComponent<UIStageItem>()->LvIdx();
    Tap({Rect(target)->WorldCorners()[0].x + 125, 640});
    Frames(15);
    EXPECT_EQ(s->SelectedLvIdx(), lv);
    auto corners = Rect(target)->WorldCorners();
    EXPECT_NEAR((corners[0].x + corners[2].x) / 2, 360.0f, 1e-3);
    EXPECT_NE(trace.find("ui centre " + std::to_string(lv) + "\n"), std::string::npos) << trace;

    s->CentreOnCard(0); // the leftmost card
    const int first = s->Items()[0]->LvIdx();
    Frames(16);
    auto c0 = Rect(s->Items()[static_cast<size_t>((s->ItemCnt() - 1) / 2)]->gameObject())->WorldCorners();
    EXPECT_NEAR((c0[0].x + c0[2].x) / 2, 360.0f, 1e-3);
    EXPECT_EQ(s->SelectedLvIdx(), first);
    Trace::SetSink(nullptr);
}

TEST_F(Scroll, TheBarShowsTheVisiblePartAndFadesOutWhileCalm) {
    MakeView(2000, false);
    GameObject* barObj = MakeRect("Bar", canvas, {0, 480}, {720, 8});
    GameObject* thumb = MakeRect("Thumb", barObj, {0, 0}, {0, 0});
    auto* bar = barObj->AddComponent<HScrollBar>();
    bar->m_ScrollRect = Rect(view);
    bar->m_ContentRect = content;
    bar->m_BarRect = Rect(thumb);
    bar->OnCreate();
    Frames(1);
    EXPECT_TRUE(thumb->ActiveSelf());
    EXPECT_NEAR(Rect(thumb)->AnchorMin().x, 0.32f, 1e-4);
    EXPECT_NEAR(Rect(thumb)->AnchorMax().x, 0.68f, 1e-4);
    EXPECT_FLOAT_EQ(barObj->GetComponent<CanvasGroup>()->alpha, 1.0f);
    content->SetAnchoredPosition({-500, 0});
    Frames(1);
    EXPECT_NEAR(Rect(thumb)->AnchorMin().x, 0.57f, 1e-4);
    EXPECT_NEAR(Rect(thumb)->AnchorMax().x, 0.93f, 1e-4);
    Frames(150); // still for 150 frames: fully shown for about 100, then fading
    EXPECT_LT(barObj->GetComponent<CanvasGroup>()->alpha, 1.0f);
    EXPECT_GT(barObj->GetComponent<CanvasGroup>()->alpha, 0.0f);
    Frames(100);
    EXPECT_FLOAT_EQ(barObj->GetComponent<CanvasGroup>()->alpha, 0.0f);
    content->SetSizeDelta({300, 300}); // shorter than the view: no bar
    Frames(1);
    EXPECT_FALSE(thumb->ActiveSelf());
}
