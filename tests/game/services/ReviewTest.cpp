// The review prompt's thresholds, its once-per-version memory in the save data, the return from the
// background and the network check.

#include "../persistence/PersistFixture.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "game/ads/AdIStitialM.h"
#include "game/core/GLevelM.h"
#include "game/persistence/Useful.h"
#include "game/services/AppSettingM.h"
#include "game/services/ReviewM.h"
#include "game/services/UrlDataM.h"

#include <gtest/gtest.h>

using engine::GameObject;

namespace {

// prefs, review and ads stay null until Make has run, so each test calls it first. Tests then
// raise the level-loaded event through Load and read the outcome mostly from the trace.
struct Review : PersistFixture {
    PrefsM* prefs = nullptr;
    ReviewM* review = nullptr;
    AdIStitialM* ads = nullptr;

    void SetUp() override {
        PersistFixture::SetUp();
        engine::Application::SetReachableOverride(1);
        ReviewM::s_IsValid = true;
    }
    void TearDown() override {
        engine::Application::SetReachableOverride(-1);
        // The event is static and outlives the scene: left as it is, it would still hold this
        // test's callbacks when the next one invokes it.
        GLevelM::s_evtNewLvLoaded = HCallback<int>::WithEmptyEntry();
        PersistFixture::TearDown();
    }
    // Third launch of this version, 12 levels unlocked, thresholds 3 launches, 5 levels, 10 unlocked, 7 days.
    void Make() {
        // The save data is filled before ReviewM is added. With 3 launches against a limit of 3
        // and 12 unlocks against 10, the count of levels loaded is what the tests are left to
        // vary.
        prefs = Launch();
        prefs->Dat->dvc.LchCntV = 3;
        for (int i = 0; i < 12; ++i)
            prefs->Dat->cmn.LvDic["id-" + std::to_string(i)] = LvData("id-" + std::to_string(i), i);
        ::testing::internal::CaptureStderr();
        AppSettingM* s = prefs->gameObject()->AddComponent<AppSettingM>();
        s->Dat.Review.LchCntVer = 3;
        s->Dat.Review.TodayLvCnt = 5;
        s->Dat.Review.UnlockCnt = 10;
        s->Dat.Review.SpanDays = 7;
        // The catalogue only answers the unlocked count here: kept inactive, so it loads no level.
        GameObject* root = GameObject::Create("Root");
        root->SetTag("Root");
        root->SetActive(false);
        GameObject* cat = GameObject::Create("Catalogue");
        cat->SetParent(root);
        cat->AddComponent<GLevelM>();
        ASSERT_NE(GLevelM::ST(), nullptr);
        ::testing::internal::GetCapturedStderr();
        ads = GameObject::Create("Ads")->AddComponent<AdIStitialM>();
        GameObject* g = GameObject::Create("Review");
        g->AddComponent<UrlDataM>();
        review = g->AddComponent<ReviewM>();
    }
    int Prompts() const {
        // The trace is not cleared here, so this is the total since the test began, not since the
        // last Load.
        int n = 0;
        for (size_t at = trace.find("review_prompt"); at != std::string::npos;
             at = trace.find("review_prompt", at + 1))
            ++n;
        return n;
    }
    void Load(int n) {
        // No level is really loaded; the event is raised with 0 to n - 1, starting at 0 again on
        // each call. Load(4) then Load(1) sends 0, 1, 2, 3, 0 and still counts as five.
        for (int i = 0; i < n; ++i) GLevelM::s_evtNewLvLoaded.Invoke(i);
    }
};

} // namespace

TEST_F(Review, TheFifthLevelLoadedBringsThePromptOncePerVersion) {
    Make();
    Load(4);
    EXPECT_EQ(Prompts(), 0);
    Load(1);
    EXPECT_EQ(Prompts(), 1);
    EXPECT_NE(trace.find("dialog open Review"), std::string::npos) << trace;
    EXPECT_EQ(ads->EscapeSec(), 5.0f) << "interstitials are held back for the prompt";
    Load(1);
    EXPECT_EQ(Prompts(), 1) << "the same version is not asked again";
    prefs->SaveFile();
    EXPECT_EQ(prefs->Dat->dvc.ReviewVer, engine::Application::Version())
        << "the prompt reaches the save data";
}

TEST_F(Review, AReturnFromTheBackgroundCountsLevelsFromOne) {
    Make();
    Load(3);
    review->OnAppPause(true);
    review->OnAppPause(false);
    EXPECT_EQ(review->LvCnt(), 1);
    // The return itself counts as 1, so three more loads make 4, one short of the limit of 5, and
    // the next one prompts.
    Load(3);
    EXPECT_EQ(Prompts(), 0);
    Load(1);
    EXPECT_EQ(Prompts(), 1) << "the fourth level loaded after the return";
}

TEST_F(Review, WithoutNetworkNothingIsShownOrRecordedAndTheNextLevelTriesAgain) {
    Make();
    engine::Application::SetReachableOverride(0);
    Frames(1); // the reachability answer is kept for the frame
    Load(5);
    EXPECT_EQ(Prompts(), 0);
    EXPECT_EQ(review->LastAppVer(), "");
    engine::Application::SetReachableOverride(1);
    Frames(1); // the reachability answer is kept for the frame
    // The five loads made offline were not lost: one more is enough, with no new run of five.
    Load(1);
    EXPECT_EQ(Prompts(), 1);
}

TEST_F(Review, ThePlayerWhoRatedIsNotAskedInThisVersion) {
    Make();
    std::string opened;
    engine::Application::SetUrlOpener([&](const std::string& url) { opened = url; });
    review->InfoRateBtnPressed();
    // The opener holds a reference to the local string, so it is taken out before the test
    // returns.
    engine::Application::SetUrlOpener({});
    EXPECT_EQ(opened, UrlDataM::GetURLFor(AppSettingM::ST()->Dat, AppSettingM::UrlTyp::Review, Useful::OSID(),
                                          Useful::SysVerF(), engine::Application::Identifier()));
    // Eight loads are well past the limit of 5, so the silence comes from the button press.
    Load(8);
    EXPECT_EQ(Prompts(), 0);
}
