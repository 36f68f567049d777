// Haptics: support and the player's setting gate everything, cancellers silence game impacts only, delays
// count real time, and the ball's power bands.

#include "../persistence/PersistFixture.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Haptics.h"
#include "game/persistence/PrefsM.h"
#include "game/services/HapticM.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

// A plug-in that records what it is asked to do.
struct Recorder : Haptics {
    bool supported = true;
    std::vector<std::string> got;
    bool IsSupported() override { return supported; }
    // Records a letter and one digit, so kind 1 reads "n1"; this holds for kinds 0 to 9.
    void Notification(int k) override { got.push_back({'n', char('0' + k)}); }
    void Impact(int k) override { got.push_back({'i', char('0' + k)}); }
    void Selection() override { got.push_back("s"); }
};

struct Haptic : PersistFixture {
    Recorder rec;
    void SetUp() override {
        PersistFixture::SetUp();
        // HapticM gets a pointer to a member of the fixture, so it must not call the plug-in once
        // the test object is gone.
        HapticM::SetPlugin(&rec);
    }
    void TearDown() override {
        HapticM::ResetStatics();
        PersistFixture::TearDown();
    }
};

TEST_F(Haptic, LifeUpGivesLightNowAndMediumLaterEvenWithACanceller) {
    GameObject* screen = GameObject::Create("Screen");
    screen->AddComponent<HapticGmCanceller>();
    ASSERT_TRUE(HapticM::ExistCanceller());
    // A user-interface impact passes the canceller: light comes now, medium later. The three game
    // impacts after it are dropped, so only "i0" is recorded.
    HapticM::ImpactUiLifeUp(0.0f);
    HapticM::ImpactGmLight(0.0f);
    HapticM::ImpactGmSwOn();
    HapticM::impactPw(0.9f);
    EXPECT_EQ(rec.got, std::vector<std::string>{"i0"});
    Frames(8); // 0.13 s
    EXPECT_EQ(rec.got.size(), 1u);
    // Nothing new after eight frames, the medium impact after ten: its delay ends between the two.
    Frames(2);
    EXPECT_EQ(rec.got, (std::vector<std::string>{"i0", "i1"}));
    screen->SetActive(false);
    EXPECT_FALSE(HapticM::ExistCanceller());
    HapticM::ImpactGmLight(0.0f);
    EXPECT_EQ(rec.got.back(), "i0");
    // HapticM's own log uses names where the plug-in gets numbers. Silenced calls are in neither.
    EXPECT_EQ(HapticM::Log(), (std::vector<std::string>{"ui light", "ui medium", "gm light"}));
}

TEST_F(Haptic, PowerBandsAndTheFloor) {
    struct Case {
        float pw;
        const char* kind; // "" for nothing
    };
    // The upper edge belongs to the lower band: 0.25 still gives i3 and 0.26 gives i0. The same
    // holds at 0.5 and 0.75, and 0.001 is already enough to be felt.
    const Case cases[] = {{0.0005f, ""}, {0.001f, "i3"}, {0.25f, "i3"}, {0.26f, "i0"},
                          {0.5f, "i0"},  {0.6f, "i1"},   {0.75f, "i1"}, {0.8f, "i2"}};
    for (const Case& c : cases) {
        rec.got.clear();
        HapticM::impactPw(c.pw);
        EXPECT_EQ(rec.got.empty() ? std::string() : rec.got[0], std::string(c.kind)) << c.pw;
    }
}

TEST_F(Haptic, NoSupportOrTheSettingOffMakesEveryCallSilent) {
    PrefsM* prefs = Launch();
    ASSERT_TRUE(prefs->Dat);
    prefs->Dat->dvc.Haptic = false;
    EXPECT_TRUE(HapticM::IsSupport());
    EXPECT_FALSE(HapticM::CanUse());
    HapticM::Notification(HapticM::NType::Error);
    HapticM::Selection();
    HapticM::ImpactUiMedium(0.0f);
    prefs->Dat->dvc.Haptic = true;
    HapticM::Selection();
    HapticM::Notification(HapticM::NType::Warning);
    // The three calls made while the setting was off are lost, not kept for later; only the two
    // after it was turned on arrive.
    EXPECT_EQ(rec.got, (std::vector<std::string>{"s", "n1"}));

    // The toggle reads and writes the same preference that CanUse depends on, with no copy of its
    // own.
    UIHapticFeedbackBtn toggle;
    EXPECT_TRUE(toggle.GetToggleVal(0));
    toggle.SetToggleVal(0, false);
    EXPECT_FALSE(prefs->Dat->dvc.Haptic);
    toggle.SetToggleVal(0, true);
    GameObject* row = GameObject::Create("HapticRow");
    row->AddComponent<UIHapticFeedbackBtn>();
    EXPECT_TRUE(row->ActiveSelf());

    rec.supported = false;
    // Support is asked for when a plug-in is set, so changing the recorder's flag has no effect
    // until this call. The last check turns the flag back on without it and still gets false.
    HapticM::SetPlugin(&rec); // asked again
    GameObject* row2 = GameObject::Create("HapticRow2");
    row2->AddComponent<UIHapticFeedbackBtn>();
    EXPECT_FALSE(row2->ActiveSelf()) << "hidden on a device without haptics";
    HapticM::Selection();
    HapticM::ImpactUiLight(0.0f);
    EXPECT_FALSE(HapticM::IsSupport());
    // Still the "s" and "n1" from above: nothing reached the plug-in after support was gone.
    EXPECT_EQ(rec.got.size(), 2u);
    rec.supported = true;
    EXPECT_FALSE(HapticM::IsSupport()) << "asked once and kept";
}

} // namespace
