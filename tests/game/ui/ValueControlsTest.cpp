// Value controls: the slider's mapping, its drags through real touches, the toggle's tap and drag rules, the
// swipe button, and values that reach the save data and come back at the next launch.

#include "game/ui/ValueControls.h"

#include "../persistence/PersistFixture.h"
#include "TouchFixture.h"
#include "game/persistence/PrefsSaveOnDeactivate.h"

using namespace engine;

namespace {

// Runs the controls on real save data. A pushed touch goes through HInputModule to a control,
// which hands its value to owner under its ValID; owner's values live in the device data, and
// saver stores them when the screen is deactivated. The base is PersistFixture for Launch and
// Restart, so only TouchFixture's static helpers can be used here, and the event system and canvas
// are built again by hand.
struct Values : PersistFixture {
    GameObject* canvas = nullptr;
    GameObject* screen = nullptr;
    PrefsSaveOnDeactivate* saver = nullptr;
    UIPrefsCtrlValues* owner = nullptr;

    // Launch comes before BuildScreen because the controls show stored values as soon as they are
    // enabled.
    void SetUp() override {
        PersistFixture::SetUp();
        TouchFixture::Reset();
        Screen::SetSize(720, 1280);
        Input::SetScreenHeight(1280);
        ScSizeM::ResetScrnData();
        GameObject* esObj = GameObject::Create("EventSystem");
        esObj->AddComponent<EventSystem>();
        esObj->AddComponent<HInputModule>();
        Launch();
        BuildScreen();
    }
    void TearDown() override {
        TouchFixture::Reset();
        PersistFixture::TearDown();
    }
    // The settings screen: a bar at (100..500, 600..640) inside a valid area (50..550, 500..740), a toggle
    // track at (100..200, 300..350), and a swipe area over the lower 200 pixels.
    void BuildScreen() {
        canvas = RectTransform::CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        screen = TouchFixture::MakeRect("Settings", canvas, {0, 0}, {720, 1280}, false);
        // Saver and owner sit on the screen object itself, so screen->SetActive(false) is enough
        // to trigger the save.
        saver = screen->AddComponent<PrefsSaveOnDeactivate>();
        owner = screen->AddComponent<UIPrefsCtrlValues>();
    }
    // The bar starts at 50 + 50 = 100 and is 400 pixels wide, so a finger at x stands at position
    // (x - 100) / 400: 300 gives 0.5, 400 gives 0.75. Range and units keep UISlider's defaults.
    UISlider* MakeSlider(int id) {
        GameObject* area = TouchFixture::MakeRect("SliderArea", screen, {50, 500}, {500, 240});
        GameObject* base = TouchFixture::MakeRect("Base", area, {50, 100}, {400, 40});
        GameObject* bar = TouchFixture::MakeRect("Bar", area, {50, 100}, {400, 40});
        auto* img = bar->GetComponent<Image>();
        img->type = ImageType::Filled;
        img->fillMethod = FillMethod::Horizontal;
        auto* baseImg = base->GetComponent<Image>();
        baseImg->type = ImageType::Filled;
        baseImg->fillMethod = FillMethod::Horizontal;
        // The base fills from the opposite end and takes the remainder, so the two amounts add up
        // to 1.
        baseImg->fillOrigin = 1;
        auto* s = bar->AddComponent<UISlider>();
        s->SliderImg = img;
        s->SliderBaseImg = baseImg;
        s->ValidArea = TouchFixture::Rect(area);
        s->PrefsSaver = saver;
        s->Target = owner;
        s->ValID = id;
        s->LogText = TouchFixture::MakeRect("Log", area, {0, 0}, {100, 40}, false)->AddComponent<Text>();
        // The bar was already active when the component was added, before its fields were set.
        // Enabling it by hand makes it read its value through Target and ValID.
        s->OnEnable();
        return s;
    }
    UIToggle* MakeToggle(int id) {
        GameObject* track = TouchFixture::MakeRect("Track", screen, {100, 300}, {100, 50});
        // With a zero size delta the thumb's size comes from its anchors alone, and those are what
        // the toggle moves: a span of 0.6 on this track is 60 pixels.
        GameObject* thumb = TouchFixture::MakeRect("Thumb", track, {0, 0}, {0, 0});
        auto* t = track->AddComponent<UIToggle>();
        t->ToggleThumb = thumb->GetComponent<Image>();
        t->BaseRectTra = TouchFixture::Rect(track);
        t->ValidArea = TouchFixture::Rect(track);
        t->PrefsSaver = saver;
        t->Target = owner;
        t->ValID = id;
        t->OnEnable();
        return t;
    }
    // Looks the record up on each call, so a read after Restart does not use a reference from
    // before it.
    PrefsM::DeviceData& Dvc() { return PrefsM::ST()->Dat->Device(); }
};

} // namespace

TEST(SliderMapping, ValuesAndPositionsAsATable) {
    struct Case {
        float minV, midV, maxV, lower, upper, pos, value;
    };
    // Each half of the bar is linear on its own: position 0 to 0.5 covers minV to midV, 0.5 to 1
    // covers midV to maxV, and the result is rounded to that half's unit. Position 0.75 gives 1 +
    // 0.5 * 3 = 2.5; 0.51 gives 1 + 0.02 * 3 = 1.06, which becomes 1.1 with a unit of 0.1.
    const Case cases[] = {
        {0.5f, 1, 4, 0.05f, 0.1f, 0.0f, 0.5f},  {0.5f, 1, 4, 0.05f, 0.1f, 0.25f, 0.75f},
        {0.5f, 1, 4, 0.05f, 0.1f, 0.5f, 1.0f},  {0.5f, 1, 4, 0.05f, 0.1f, 0.75f, 2.5f},
        {0.5f, 1, 4, 0.05f, 0.1f, 1.0f, 4.0f},  {0.5f, 1, 4, 0.05f, 0.1f, 0.51f, 1.1f},
        {0, 5, 10, 1, 1, 0.33f, 3.0f},          {0, 5, 10, 1, 1, 0.97f, 10.0f}, // whole numbers
        {0, 0.5f, 1, 0.01f, 0.01f, 0.5f, 0.5f}, {0, 0.5f, 1, 0.01f, 0.01f, 0.123f, 0.12f},
    };
    for (const Case& c : cases) {
        UISlider s;
        s.MinV = c.minV, s.MidV = c.midV, s.MaxV = c.maxV, s.UnitLower = c.lower, s.UnitUpper = c.upper;
        EXPECT_NEAR(s.PosToValue(c.pos), c.value, 1e-4) << c.pos;
    }
    // Default fields give the 0.5, 1, 4 range of the first rows, now mapped backwards: 2.5 is
    // halfway from 1 to 4, so it lands at 0.5 + 0.25 = 0.75.
    UISlider s;
    EXPECT_FLOAT_EQ(s.ValueToPos(1.0f), 0.5f);
    EXPECT_FLOAT_EQ(s.ValueToPos(0.75f), 0.25f);
    EXPECT_FLOAT_EQ(s.ValueToPos(2.5f), 0.75f);
    EXPECT_FLOAT_EQ(s.ValueToPos(0.1f), 0.0f); // clamped
    EXPECT_FLOAT_EQ(s.ValueToPos(9.0f), 1.0f);
    EXPECT_EQ(FormatValue("x{0:F2}", 1.0f), "x1.00");
    EXPECT_EQ(FormatValue("{0:F0}%", 42.4f), "42%");
}

TEST_F(Values, DraggingTheSliderSetsTheValueAndLeavingTheValidAreaSnapsBack) {
    UISlider* s = MakeSlider(0); // steering speed, 1 by default
    EXPECT_FLOAT_EQ(s->SliderImg->fillAmount, 0.5f);
    EXPECT_FLOAT_EQ(s->SliderBaseImg->fillAmount, 0.5f);
    EXPECT_EQ(s->LogText->text, "x1.00");

    // Four moves of 25 pixels, and the finger stays down because the next steps go on with the
    // same touch.
    TouchFixture::Drag({300, 620}, {400, 620}, 4, false); // to position 0.75
    EXPECT_NEAR(Dvc().MvSpd, 2.5f, 1e-5);
    EXPECT_NEAR(s->SliderImg->fillAmount, 0.75f, 1e-5);
    EXPECT_NEAR(s->SliderBaseImg->fillAmount, 0.25f, 1e-5);
    EXPECT_EQ(s->LogText->text, "x2.50");

    TouchFixture::Move({400, 900}); // out of the valid area: back to where the drag began, animated
    Frames(1);
    EXPECT_NEAR(Dvc().MvSpd, 1.0f, 1e-5);
    // The value returns at once while the bar is still on its way, so after one frame the two
    // disagree; 20 more frames let the bar arrive.
    EXPECT_GT(s->SliderImg->fillAmount, 0.5f);
    Frames(20);
    EXPECT_NEAR(s->SliderImg->fillAmount, 0.5f, 1e-4);

    TouchFixture::Move({450, 620}); // back in: follows the finger again
    Frames(1);
    // (450 - 100) / 400 = 0.875. The bar keeps this exact position, but the value is rounded: 1 +
    // 0.75 * 3 = 3.25 becomes 3.3.
    EXPECT_NEAR(s->SliderImg->fillAmount, 0.875f, 1e-5);
    EXPECT_NEAR(Dvc().MvSpd, 3.3f, 1e-5);
    TouchFixture::Up({450, 620});
    Frames(1);
    EXPECT_TRUE(saver->SaveFlag());

    screen->SetActive(false); // closing the screen saves
    Restart();
    EXPECT_NEAR(Dvc().MvSpd, 3.3f, 1e-5);
}

TEST_F(Values, ATapFlipsTheToggleALongPressDecidesBySideAndTheValueIsSaved) {
    UIToggle* t = MakeToggle(1); // haptics, on by default
    RectTransform* thumb = t->ToggleThumb->rectTransform();
    EXPECT_EQ(thumb->AnchorMin(), glm::vec2(0.4f, 0.0f));
    // 190 is in the right half, which means "on" for a long press. The toggle is on already, so
    // only a real flip can turn it off.
    TouchFixture::Tap({190, 325}); // a tap flips it wherever it lands
    EXPECT_FALSE(Dvc().Haptic);
    EXPECT_EQ(thumb->AnchorMin(), glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(thumb->AnchorMax(), glm::vec2(0.6f, 1.0f));

    for (glm::vec2 at :
         {glm::vec2{110, 325}, glm::vec2{190, 325}}) { // long presses: left keeps off, right on
        TouchFixture::Down(at);
        // Holding for 40 frames is what makes this a long press and not a tap.
        Frames(40);
        TouchFixture::Up(at);
        Frames(1);
    }
    // Starting from off, two plain flips would have ended at off again, so being on shows that the
    // side decided.
    EXPECT_TRUE(Dvc().Haptic);
    TouchFixture::Tap({150, 325});
    EXPECT_FALSE(Dvc().Haptic);
    EXPECT_TRUE(saver->SaveFlag());
    screen->SetActive(false);
    Restart();
    EXPECT_FALSE(Dvc().Haptic);
    // The neighbouring setting must not change when the toggle writes under its own ValID.
    EXPECT_FALSE(Dvc().PowSave);

    // The next launch's screen shows the stored value.
    screen->SetActive(true);
    owner = screen->GetComponent<UIPrefsCtrlValues>();
    // Enabling reads the value again; the default, on, would put the thumb's left anchor at 0.4.
    t->OnEnable();
    EXPECT_EQ(thumb->AnchorMin(), glm::vec2(0.0f, 0.0f));
}

TEST_F(Values, OnlyAQuickLongSwipeRunsItsAction) {
    GameObject* area = TouchFixture::MakeRect("Swipe", screen, {0, 0}, {720, 200});
    auto* swipe = area->AddComponent<UISwipeBtn>();
    GameObject* left = GameObject::Create("Left");
    GameObject* right = GameObject::Create("Right");
    // Each action flips an object of its own, and both start active, so an inactive object shows
    // which list ran.
    swipe->ActionSwipeR = {{left->transform(), "ToggleActive", ""}};
    swipe->ActionSwipeL = {{right->transform(), "ToggleActive", ""}};
    // Measured from the first moving frame: 2/3 of each stroke.
    TouchFixture::Drag({400, 100}, {300, 100}, 3);  // 93 UI units: too short
    // 59/60 of 200 pixels is more travel than the quick strokes below have, so only the time taken
    // can reject it.
    TouchFixture::Drag({400, 100}, {200, 100}, 60); // long but slow
    EXPECT_TRUE(left->ActiveSelf());
    // Two thirds of 200 is 133 pixels, about 187 UI units at the scale noted above, so the minimum
    // length lies between 93 and 187.
    TouchFixture::Drag({400, 100}, {200, 100}, 3); // leftward: the right-hand action
    EXPECT_FALSE(left->ActiveSelf());
    TouchFixture::Drag({200, 100}, {400, 100}, 3);
    EXPECT_FALSE(right->ActiveSelf());
}
