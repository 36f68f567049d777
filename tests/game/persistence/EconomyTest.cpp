// The gem wallet, lives and the welcome-back bonus over the real save data and settings managers, with the
// wall clock set by hand: the caps, the change events, the wait for a life, refills, the version-change
// refill, the bonus after a restart and after a stay in the background, and clamping of broken saves.

#include "PersistFixture.h"
#include "engine/time/WallClock.h"
#include "game/persistence/AwardM.h"
#include "game/persistence/HoldGem.h"
#include "game/persistence/LifeM.h"
#include "game/persistence/RuvoDate.h"
#include "game/persistence/WelcomeBackBonus.h"
#include "game/services/AppSettingM.h"

#include <chrono>

using namespace engine;
using namespace std::chrono_literals;

namespace {

const DateTime T0 = RuvoDate::Make(2026, 3, 1, 12, 0, 0);

// The pointers are null until Start has run, and NextRun replaces them, so a test must not keep
// its own copies across a restart.
struct Economy : PersistFixture {
    PrefsM* prefs = nullptr;
    AppSettingM* settings = nullptr;
    HoldGem* wallet = nullptr;
    LifeM* life = nullptr;

    void SetUp() override {
        PersistFixture::SetUp();
        // Statics survive the world, so they are reset before the test as well as after it.
        AppSettingM::ResetStatics();
        WallClock::Set(T0);
    }
    void TearDown() override {
        PersistFixture::TearDown();
        AppSettingM::ResetStatics();
        WallClock::Reset();
    }
    // The managers in start-up order; the settings are set before the wallet and lives read them.
    void Start() {
        prefs = Launch();
        GameObject* g = GameObject::Create("Managers");
        settings = g->AddComponent<AppSettingM>();
        auto& s = settings->Dat;
        // With these values the gem bonus needs more than 1440 minutes away and is 30, each 60
        // minutes away are worth a life, the wait grows from 30 to 120 s between 5 and 25 unlocked
        // levels, and a refill costs 20 gems. Tests below rely on these numbers.
        s.Gem.DefCnt = 0;
        s.Gem.BonusSapn = 1440;
        s.Gem.BonusCnt = 30;
        s.Life.BonusSpan = 60;
        s.NoLife.UnlockMin = 5;
        s.NoLife.UnlockMax = 25;
        s.NoLife.WaitMin = 30;
        s.NoLife.WaitMax = 120;
        s.NoLife.NeedGemCnt = 20;
        s.Ads.IsShowAtRefillByGem = 0;
        wallet = g->AddComponent<HoldGem>();
        life = g->AddComponent<LifeM>();
        Frames(1);
    }
    void Save() { prefs->SaveFile(); }
    // The next run: everything goes, what reached storage is loaded again.
    void NextRun() {
        // The objects go first, then the static state they used. Whatever was not saved is lost,
        // as when a process ends. The trace is emptied so that Traced finds only what the new run
        // did.
        World::Reset();
        StonBase::deleteStonDic();
        AppSettingM::ResetStatics();
        PrefStore::Reset();
        PrefsM::ResetStatics();
        trace.clear();
        Start();
    }
};

// Keeps the last event and the number of calls. A count is never negative, so -1 means that no
// event came.
struct Cnt {
    int calls = 0, cur = -1, pre = -1;
    void On(int c, int p) {
        ++calls;
        cur = c;
        pre = p;
    }
};

} // namespace

TEST_F(Economy, TheWalletIsCappedAndReportsOnlyRealChanges) {
    Start();
    Cnt changed, shown;
    wallet->AddEvtCntChanged(HoldGem::CntEvt::Make(&changed, &Cnt::On));
    // The display event passes no previous count, so a 0 fills that place.
    auto onShow = [&shown](int c, float) { shown.On(c, 0); };
    wallet->AddEvtDisplay(HoldGem::DispEvt::Entry(nullptr, &shown, onShow));

    wallet->SetHoldGemCnt(HoldGem::MAX_CNT - 10);
    // Twenty gems are added where only ten fit. The event reports the count after the cap, not the
    // sum that was asked for.
    wallet->Add(20, 1.0f);
    EXPECT_EQ(wallet->HoldGemCnt(), HoldGem::MAX_CNT);
    EXPECT_EQ(changed.cur, HoldGem::MAX_CNT);
    EXPECT_EQ(changed.pre, HoldGem::MAX_CNT - 10);
    EXPECT_TRUE(Traced("wallet 999999999"));

    changed.calls = 0;
    wallet->SetHoldGemCnt(HoldGem::MAX_CNT);
    EXPECT_EQ(changed.calls, 0) << "the same count raises nothing";

    wallet->SetHoldGemCnt(3);
    shown.calls = 0;
    // Spending more than is held does not fail but empties the wallet. Code that sells something
    // must therefore check the price first, as the refill button does.
    wallet->UseGem(10, 1.0f);
    EXPECT_EQ(wallet->HoldGemCnt(), 0) << "spending stops at zero";
    EXPECT_EQ(shown.calls, 1);
    wallet->UseGem(5, 1.0f);
    EXPECT_EQ(shown.calls, 1) << "nothing changed: the display is left alone";
}

TEST_F(Economy, TheWalletAndTheCrownsSurviveARestartThroughTheSaveData) {
    Start();
    wallet->SetHoldGemCnt(42);
    prefs->Dat->cmn.LvDic["lv-a"] = LvData("lv-a", 0);
    // Each level has just one of its two flags set, so reading the wrong field or the wrong level
    // would turn one of the checks below.
    prefs->Dat->cmn.LvDic["lv-a"].ND = AwardM::FLAG_YES;
    prefs->Dat->cmn.LvDic["lv-b"] = LvData("lv-b", 1);
    prefs->Dat->cmn.LvDic["lv-b"].AG = AwardM::FLAG_YES;
    Save();
    NextRun();
    EXPECT_EQ(wallet->HoldGemCnt(), 42);
    EXPECT_TRUE(AwardM::IsNotDead("lv-a"));
    EXPECT_FALSE(AwardM::IsAllGems("lv-a"));
    EXPECT_FALSE(AwardM::IsNotDead("lv-b"));
    EXPECT_TRUE(AwardM::IsAllGems("lv-b"));
    // A level without an entry counts as having no crown.
    EXPECT_FALSE(AwardM::IsNotDead("no-such-level"));
}

TEST_F(Economy, ANewPlayerStartsWithTheDefaultGems) {
    prefs = Launch();
    GameObject* g = GameObject::Create("Managers");
    settings = g->AddComponent<AppSettingM>();
    // Start is not used here because it sets the default to 0. The value must be in place before
    // the wallet is added, since the count is checked without running a frame.
    settings->Dat.Gem.DefCnt = 12;
    wallet = g->AddComponent<HoldGem>();
    EXPECT_EQ(wallet->HoldGemCnt(), 12);
}

TEST_F(Economy, ADeathCostsOneLifeAndTheLastOneStartsTheWait) {
    Start();
    EXPECT_EQ(life->LifeCnt(), LifeM::DEFAULT_LIFE_CNT_5);
    life->LoseLife(1);
    EXPECT_EQ(life->LifeCnt(), 4);
    EXPECT_TRUE(life->CanAppearBall());
    EXPECT_TRUE(Traced("life 4"));
    // One life is left, so the next loss is the one that opens the dialog and starts the wait.
    life->SetLifeCnt(1);
    life->LoseLife(1);
    EXPECT_EQ(life->LifeCnt(), 0);
    EXPECT_FALSE(life->CanAppearBall()) << "no life: the ball stays away";
    EXPECT_EQ(prefs->Dat->dvc.To1UP, 30.0f) << "a beginner waits WaitMin";
    EXPECT_TRUE(Traced("nolife show true")) << "the dialog opens with its special entrance";
    EXPECT_TRUE(Traced("life wait 30"));
    EXPECT_TRUE(life->IsCounting());
    life->LoseLife(1);
    EXPECT_EQ(life->LifeCnt(), 0) << "no lower than zero";
    // A restarted wait would punish a second call for the same death with more time.
    EXPECT_EQ(prefs->Dat->dvc.To1UP, 30.0f) << "and the running wait is not restarted";
}

TEST_F(Economy, TheWaitRunsOutIntoOneLifeAndTheBallMayComeAfterTheHeartsFill) {
    Start();
    life->SetLifeCnt(1);
    life->LoseLife(1);
    // 29 of the 30 seconds have passed, which makes the progress about 0.97.
    Frames(29 * 60); // 29 s of frames at the game's time scale of 1 here
    EXPECT_EQ(life->LifeCnt(), 0);
    EXPECT_GT(life->WaitProgress(), 0.9f);
    // The last second takes 60 frames; two more absorb rounding in the summed time.
    Frames(62);
    EXPECT_EQ(life->LifeCnt(), 1);
    EXPECT_FALSE(life->CanAppearBall()) << "the hearts fill first";
    Frames(60 * 2);
    EXPECT_TRUE(life->CanAppearBall()) << "1.9 s after the grant";
    EXPECT_TRUE(Traced("nolife close"));
}

TEST_F(Economy, AWaitAlreadyOverGivesALifeAtOnceWithoutTheDialog) {
    Start();
    life->SetLifeCnt(0);
    // A remaining time of 0 means the wait has run out, so asking for the dialog grants the life
    // instead of showing it.
    prefs->Dat->dvc.To1UP = 0.0f;
    life->ShowNoLifeDialog(false);
    EXPECT_EQ(life->LifeCnt(), 1);
    EXPECT_FALSE(life->IsCounting());
    EXPECT_FALSE(Traced("nolife show false"));
}

// The wait is a straight line held at both ends: 30 + 90 * (unlocked - 5) / 20 seconds. Ten levels
// give 52.5, rounded to 53, and from 25 levels on it stays at 120.
TEST(LifeWait, TheWaitGrowsWithTheUnlockedLevels) {
    struct Case {
        int unlocked, wait;
    } cases[] = {{0, 30}, {5, 30}, {10, 53}, {15, 75}, {25, 120}, {40, 120}};
    for (const Case& c : cases)
        EXPECT_EQ(LifeM::CalcWaitTime(5, 25, 30, 120, c.unlocked), c.wait) << c.unlocked;
}

TEST_F(Economy, RefillingWithGemsNeedsThePriceAndTakesExactlyIt) {
    Start();
    life->SetLifeCnt(0);
    GameObject* btn = GameObject::Create("Refill");
    auto* refill = btn->AddComponent<RefillLifeWithGem>();
    // One gem short of the price: neither the lives nor the wallet may change.
    wallet->SetHoldGemCnt(19);
    refill->OnBtnPressed();
    EXPECT_EQ(life->LifeCnt(), 0) << "too few gems: nothing";
    EXPECT_EQ(wallet->HoldGemCnt(), 19);
    wallet->SetHoldGemCnt(25);
    refill->OnBtnPressed();
    EXPECT_EQ(life->LifeCnt(), 5);
    EXPECT_EQ(wallet->HoldGemCnt(), 5);
    // The message is not expected at once after the press, so some frames run before it is read.
    Frames(10);
    EXPECT_EQ(life->LastLog(), LifeM::LogText("Log.Life.WithGem", 5));
    life->SetLifeCnt(3);
    // Exactly the price is enough.
    wallet->SetHoldGemCnt(20);
    refill->OnBtnPressed();
    EXPECT_EQ(life->LifeCnt(), 8) << "five more, not filled up to five";
}

TEST_F(Economy, LivesAreCappedAtNinetyNine) {
    Start();
    life->SetLifeCnt(98);
    // 98 + 3 would be 101 and is cut to 99.
    life->AddLife(3, 0.0f, "");
    EXPECT_EQ(life->LifeCnt(), LifeM::MAX_LIFE_CNT_99);
    life->AddLife(1, 0.0f, "ignored");
    Frames(2);
    EXPECT_EQ(life->LastLog(), "") << "a grant at 99 is ignored with its message";
}

TEST_F(Economy, ANewVersionRefillsTheLives) {
    Start();
    life->SetLifeCnt(0);
    Save();
    NextRun();
    EXPECT_EQ(life->LifeCnt(), 0) << "the same version keeps the count";
    // The file holds an older version and no lives, so the five lives found after the next start
    // can only come from the refill.
    PutFileJson(R"({"dt":"2026-03-01T12:00:00","dvc":{"dt":"2026-03-01T12:00:00","ID":"dev-1",
        "Model":"Pixel 7","Ver":"0.0.1","Life":0},"cmn":{"dt":"2026-03-01T12:00:00","ID":"prog-1"}})");
    // The stored copy is deleted as well, so that the file is what the next run loads.
    PrefStore::DeleteAll();
    PrefStore::Save();
    NextRun();
    EXPECT_EQ(life->LifeCnt(), LifeM::DEFAULT_LIFE_CNT_5);
}

TEST_F(Economy, ABrokenSavesCountsAreClampedAndNoted) {
    // The negative counts must become 0 and the large ones the caps. 2000000000 still fits into an
    // int, so it is the cap that is tested and not an overflow while reading.
    struct Case {
        int gems, lives, gemsAfter, livesAfter;
    } cases[] = {{-5, -3, 0, 0}, {2000000000, 500, HoldGem::MAX_CNT, LifeM::MAX_LIFE_CNT_99}};
    for (const Case& c : cases) {
        PutFileJson(
            R"({"dt":"2026-03-01T12:00:00","dvc":{"dt":"2026-03-01T12:00:00","ID":"dev-1",
            "Model":"Pixel 7","Ver":")" +
            Application::Version() + R"(","GemCnt":)" + std::to_string(c.gems) + R"(,"Life":)" +
            std::to_string(c.lives) +
            R"(},"cmn":{"dt":"2026-03-01T12:00:00","ID":"prog-1","LvDic":{"a":{"ID":"a"},"b":{"ID":"b"}}}})");
        PrefStore::DeleteAll();
        PrefStore::Save();
        ::testing::internal::CaptureStderr();
        NextRun();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(wallet->HoldGemCnt(), c.gemsAfter) << c.gems;
        EXPECT_EQ(life->LifeCnt(), c.livesAfter) << c.lives;
        EXPECT_NE(err.find("gem count"), std::string::npos) << err;
        EXPECT_NE(err.find("life count"), std::string::npos) << err;
        // Removes this row's managers before the next row writes its file, so that they cannot
        // save over it.
        World::Reset();
        StonBase::deleteStonDic();
    }
}

// ---- welcome back ------------------------------------------------------------------------------------

TEST_F(Economy, TimeAwayAcrossARestartGivesLivesUpToFiveAndGemsOnlyAfterTheSpan) {
    // Each full hour away gives one life, filled up to five: 3 lives and 130 minutes give 5, 61
    // minutes give one and 59 none. Six lives are not cut back. The 30 gems need more than the
    // span, so 1440 minutes give none and 1441 do, and a wallet of 45 gets nothing even after two
    // days. A clock set back by 90 minutes neither gives nor takes.
    struct Case {
        int lives, gems;
        std::chrono::minutes away;
        int livesAfter, gemsAfter;
    } cases[] = {
        {3, 0, 130min, 5, 0},    {4, 0, 130min, 5, 0},   {5, 0, 130min, 5, 0},  {6, 0, 600min, 6, 0},
        {3, 0, 59min, 3, 0},     {3, 0, 61min, 4, 0},    {0, 0, 1440min, 5, 0}, {0, 0, 1441min, 5, 30},
        {5, 45, 2880min, 5, 45}, {5, 10, -90min, 5, 10},
    };
    for (const Case& c : cases) {
        WallClock::Set(T0);
        Start();
        life->SetLifeCnt(c.lives);
        wallet->SetHoldGemCnt(c.gems);
        Save(); // dated T0
        // The clock moves before the restart, so everything in the new run sees the later time.
        WallClock::Set(T0 + c.away);
        NextRun();
        GameObject::Create("Bonus")->AddComponent<WelcomeBackBonus>();
        Frames(5);
        EXPECT_EQ(life->LifeCnt(), c.livesAfter) << c.lives << " lives, away " << c.away.count();
        EXPECT_EQ(wallet->HoldGemCnt(), c.gemsAfter) << c.gems << " gems, away " << c.away.count();
        const long long m = c.away.count();
        // The trace holds minutes, lives given and gems given: the row with 61 minutes reads
        // "welcome 61 1 0". The negative time appears as it is, with zeros behind it.
        EXPECT_TRUE(Traced("welcome " + std::to_string(m) + " " + std::to_string(c.livesAfter - c.lives) +
                           " " + std::to_string(c.gemsAfter - c.gems)))
            << trace;
        // Both the stored copy and the file are removed, otherwise the next row would start from
        // this row's save and not as a new player.
        World::Reset();
        StonBase::deleteStonDic();
        PrefStore::DeleteAll();
        PrefStore::Save();
        std::filesystem::remove(FilePath());
    }
}

TEST_F(Economy, TheFirstLaunchHasNoBonus) {
    Start();
    GameObject::Create("Bonus")->AddComponent<WelcomeBackBonus>();
    Frames(5);
    // Without an earlier save there is no time to count from, so the minutes are 0 as well.
    EXPECT_TRUE(Traced("welcome 0 0 0")) << trace;
}

TEST_F(Economy, TimeInTheBackgroundCountsFromTheMomentTheGameLeft) {
    Start();
    life->SetLifeCnt(3);
    auto* bonus = GameObject::Create("Bonus")->AddComponent<WelcomeBackBonus>();
    Frames(5);
    bonus->OnAppPause(true);
    WallClock::Set(T0 + 59min);
    bonus->OnAppPause(false);
    Frames(5);
    EXPECT_EQ(life->LifeCnt(), 3) << "59 minutes: no life";
    // The second absence starts at minute 59. Had the two been added up, 120 minutes would give
    // two lives and not one.
    bonus->OnAppFocus(false);
    WallClock::Set(T0 + 59min + 61min);
    bonus->OnAppFocus(true);
    // Two frames and then three more lie on either side of the bonus step's three-frame wait.
    Frames(2);
    EXPECT_EQ(life->LifeCnt(), 3) << "the bonus step waits three frames";
    Frames(3);
    EXPECT_EQ(life->LifeCnt(), 4) << "61 minutes without focus: one life";
    EXPECT_TRUE(Traced("welcome 61 1 0"));
}
