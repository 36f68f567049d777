// The level catalogue on small orders of empty levels: index arithmetic, unlocking from the save data,
// where play resumes, unlocking by ad, and loading.

#include "../persistence/PersistFixture.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "game/core/GLevelM.h"
#include "game/core/LevelM.h"
#include "game/ground/DFolderM.h"
#include "game/services/AnalyticM.h"
#include "game/services/AppSettingM.h"

#include <fstream>

using namespace engine;

namespace {

// Builds a catalogue over level files written for the test. To start from a given save, a test
// sets prefs = Launch() and edits Dic() first, then calls Make, which launches by itself only when
// prefs is still null.
struct LevelCatalogue : PersistFixture {
    // These statics outlive the objects of a test, so they are put back here; otherwise the next
    // test would read this one's order or start with its stage held.
    void TearDown() override {
        GLevelM::s_orderOverride.clear();
        GLevelM::s_startIdxOverride = -1;
        LevelM::s_CanMakeStage = true;
        LevelM::s_isFirstLv = true;
        GLevelM::s_StayGameStart = false;
        PersistFixture::TearDown();
    }
    static std::string Id(int i) { return "id-" + std::to_string(i); }

    // An order of n levels "id-0".."id-<n-1>" in the test's folder.
    void WriteOrder(int n) {
        // Level files are rewritten under the same names, so templates read earlier must not be
        // served from the cache.
        Templates::ClearCache();
        std::filesystem::create_directories(dir / "levels");
        std::ofstream order(dir / "levels" / "order.json");
        order << "{\"LvDataList\": [";
        // Each level file closes at the end of its turn, and the order file on return. With n = 2
        // the list holds lv-0.json and lv-1.json, whose ids are id-0 and id-1.
        for (int i = 0; i < n; ++i) {
            std::ofstream lv(dir / "levels" / ("lv-" + std::to_string(i) + ".json"));
            lv << "{\"name\": \"Lv" << i << "\", \"components\": [{\"type\": \"LevelM\", \"_guid\": \""
               << Id(i) << "\", \"Description\": \"Level " << i << "\"}]}";
            order << (i ? ", " : "") << "{\"Tpl\": \"lv-" << i << ".json\"}";
        }
        order << "]}";
        GLevelM::s_orderOverride = (dir / "levels" / "order.json").string();
    }
    // The save data's progress table before the catalogue reads it.
    std::map<std::string, LvData>& Dic() { return prefs->Dat->cmn.LvDic; }
    // A goal count of 1 in GT is what makes the record a cleared one. Dic() goes through prefs, so
    // prefs must be set before this is called.
    void Cleared(int i) {
        Dic()[Id(i)] = LvData(Id(i), i);
        Dic()[Id(i)].GT = 1;
    }

    // n matters only while no order has been set; a later call keeps the files already written.
    // The catalogue is created last, so the save data, the tagged root with its services and the
    // level folder all exist when it starts.
    GLevelM* Make(int n) {
        if (!prefs) prefs = Launch();
        if (GLevelM::s_orderOverride.empty()) WriteOrder(n);
        GameObject* root = GameObject::Create("Root");
        root->SetTag("Root");
        analytics = root->AddComponent<AnalyticM>();
        settings = root->AddComponent<AppSettingM>();
        GameObject* folder = GameObject::Create("LvFolder");
        folder->SetParent(root);
        folder->AddComponent<DFolderM>();
        return GameObject::Create("Catalogue")->AddComponent<GLevelM>();
    }

    PrefsM* prefs = nullptr;
    AnalyticM* analytics = nullptr;
    AppSettingM* settings = nullptr;
};

} // namespace

TEST_F(LevelCatalogue, IndicesWrapBothWaysAndIdsMapToPositions) {
    GLevelM* g = Make(4);
    EXPECT_EQ(g->AllLvCnt(), 4);
    // The two clamps differ outside 0..3: the loop version wraps, so 9 becomes 1, while clampIdx
    // stops at the nearest end, so 7 becomes 3.
    EXPECT_EQ(g->clampLoopIdx(-1), 3);
    EXPECT_EQ(g->clampLoopIdx(4), 0);
    EXPECT_EQ(g->clampLoopIdx(9), 1);
    EXPECT_EQ(g->clampIdx(-3), 0);
    EXPECT_EQ(g->clampIdx(7), 3);
    EXPECT_EQ(g->IdxToLvID(-1), Id(3));
    EXPECT_EQ(g->LvIDtoIdx(Id(2), -1), 2);
    // The second argument is handed back for an id that is not in the order.
    EXPECT_EQ(g->LvIDtoIdx("nope", -1), -1);
    EXPECT_EQ(g->LvDescription(5), "Level 1");
    ASSERT_NE(g->LvMTplFromIdx(2), nullptr);
    EXPECT_EQ(g->LvMTplFromIdx(2)->LvID(), Id(2));
}

TEST_F(LevelCatalogue, ClearedRecordsUnlockTheirNextLevelAtLoad) {
    prefs = Launch();
    for (int i = 0; i < 4; ++i) Cleared(i);
    Dic()["gone"] = LvData("gone", 7);
    Dic()["gone"].GT = 2; // a level no longer in the order: unlocks level 0, its record stays
    GLevelM* g = Make(10);
    for (int i = 0; i <= 4; ++i) EXPECT_TRUE(g->IsUnlocked(i)) << i;
    EXPECT_FALSE(g->IsUnlocked(5));
    // The counts take in the record "gone" too: levels 0 to 4 plus it make 6 unlocked, and the
    // four cleared levels plus it make 5 cleared.
    EXPECT_EQ(g->UnlockedCnt(), 6);
    EXPECT_EQ(g->ClearedLvCnt(), 5);
    // The stored index is renewed at load: 7 becomes 0 for the lost level, while id-3 keeps 3.
    EXPECT_EQ(Dic().at("gone").LV, 0);
    EXPECT_EQ(Dic().at(Id(3)).LV, 3);
}

TEST_F(LevelCatalogue, PlayResumesAtTheNearestUnlockedLevelBelowALockedSavedOne) {
    prefs = Launch();
    Cleared(0);
    Cleared(1);
    // Levels 0 and 1 are cleared, which opens 0 to 2. The saved level 6 is locked, so the search
    // goes down from there and stops at 2.
    prefs->Dat->cmn.LstLv = Id(6);
    GLevelM* g = Make(10);
    EXPECT_EQ(g->LastIdx(), 2);

    prefs->Dat->cmn.LstLv = Id(1);
    // The save is read when a catalogue starts, so a second one is needed to see the changed
    // LstLv. The order and the root objects are still in place, so Make is not called again.
    World::DestroyImmediate(g->gameObject());
    GLevelM* again = GameObject::Create("Catalogue")->AddComponent<GLevelM>();
    EXPECT_EQ(again->LastIdx(), 1);
}

TEST_F(LevelCatalogue, ClearingTheLastLevelWrapsToTheFirstAndReportsOnlyTheFirstClear) {
    GLevelM* g = Make(10);
    g->LoadLv(9);
    EXPECT_EQ(g->NextLvIdx(), 0);
    g->Goaled_SetLastLvNext();
    EXPECT_EQ(g->LastIdx(), 0);
    EXPECT_EQ(g->LvGoalTimes(Id(9)), 1);
    EXPECT_EQ(analytics->lvLastGoalCnt, 1);
    g->LoadLv(9);
    g->Goaled_SetLastLvNext();
    // The repeated clear of level 9 sends no second report, so the count stays at 1.
    EXPECT_EQ(analytics->lvLastGoalCnt, 1);

    g->LoadLv(3);
    g->Goaled_SetLastLvNext();
    EXPECT_EQ(g->LastIdx(), 4);
    EXPECT_TRUE(g->IsUnlocked(4));
    EXPECT_TRUE(g->IsLvCleared(Id(3)));
}

TEST_F(LevelCatalogue, UnlockByAdLooksOnlyAtNeighboursWithinTheClampedRange) {
    GLevelM* g = Make(10);
    // With a range of 1, level 5 looks at 4 and 6 only. Both are locked at first; unlocking 4 is
    // enough to open the offer.
    settings->Dat.Ads.LvUnlockRange = 1;
    EXPECT_FALSE(g->CanUnlockByAd(5));
    g->UnlockLv(4);
    EXPECT_TRUE(g->CanUnlockByAd(5));
    // Its neighbours 6 and 8 are both locked, and the unlocked level 4 is too far away.
    EXPECT_FALSE(g->CanUnlockByAd(7));
    g->UnlockLv(7);
    EXPECT_TRUE(g->CanUnlockByAd(6)) << "either side counts";
    EXPECT_FALSE(g->CanUnlockByAd(0)) << "level 0 itself is never counted; only index 1 is examined";
    g->UnlockLv(1);
    EXPECT_TRUE(g->CanUnlockByAd(0));
    EXPECT_FALSE(g->CanUnlockByAd(9)) << "the range does not wrap to level 0";
}

TEST_F(LevelCatalogue, LoadingReplacesTheLevelObjectAndCountsEachPlay) {
    GLevelM* g = Make(3);
    std::vector<int> told;
    // Added before the first frame so that the load done by the start-up is heard as well; it
    // gives the leading 0 in the expected list.
    GLevelM::AddEventNewLvLoaded(HCallback<int>::Make(nullptr, 1, [&told](int i) { told.push_back(i); }));
    Frames(1); // the start-up loads the level to resume at: 0
    g->LoadLv(1);
    GameObject* first = g->CurLvIns();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Parent(), DFolderM::Tra()->gameObject());
    EXPECT_EQ(g->CurLvMger()->LvID(), Id(1));
    g->LoadLv(1);
    Frames(1);
    EXPECT_EQ(g->LvPlayTimes(1), 2) << "a retry counts as another play";
    EXPECT_NE(g->CurLvIns(), nullptr);
    EXPECT_EQ(g->CurLvMger()->LvID(), Id(1));
    std::vector<LevelM*> levels;
    World::FindObjectsOfType(levels);
    EXPECT_EQ(levels.size(), 1u) << "the previous level object is gone";
    // Each load is announced, even when the level is the same as before, hence 1 twice.
    EXPECT_EQ(told, (std::vector<int>{0, 1, 1}));
}

TEST_F(LevelCatalogue, StartUpHoldsTheStageUntilTheLoadingScreenLetsGo) {
    // Has to be set before the first frame runs, since the start-up reads it to decide whether the
    // stage may be made.
    GLevelM::s_StayGameStart = true;
    GLevelM* g = Make(3);
    Frames(4);
    // The level object already exists at this point; only the step from MakingLevel to MakingStage
    // is held back.
    EXPECT_FALSE(LevelM::s_CanMakeStage);
    ASSERT_NE(g->CurLvMger(), nullptr);
    EXPECT_EQ(GmStateM::Cur(), GmState::MakingLevel);
    GLevelM::s_StayGameStart = false;
    Frames(2);
    EXPECT_TRUE(LevelM::s_CanMakeStage);
    EXPECT_EQ(GmStateM::Cur(), GmState::MakingStage);
}

// An order's Tpl entries stay inside their root: the content folder for a shipped order, the order's own
// folder for one given from outside content/.
TEST_F(LevelCatalogue, OrderEntriesThatLeaveTheirRootAreRefused) {
    std::filesystem::create_directories(dir / "levels");
    struct Case {
        const char* tpl;
        bool inside; // for the order under content/, and for the outside one
        bool insideOutside;
    };
    const Case cases[] = {
        {"lv.json", true, true},         {"sub/../lv.json", true, true},  {"../lv.json", true, false},
        {"../../lv.json", false, false}, {"/etc/hostname", false, false}, {"../levels/../../x", false, false},
    };
    // The content root is shared by the whole process, so it is saved here and restored at the
    // end.
    const std::string savedRoot = Content::Root();
    Content::SetRoot(dir.string());
    for (const Case& c : cases) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Load opens it. None of the named level files are written, so the outcome rests on the
        // path alone.
        std::ofstream(dir / "levels" / "o.json") << "{\"LvDataList\": [{\"Tpl\": \"" << c.tpl << "\"}]}";
        for (bool outside : {false, true}) {
            LevelOrder order;
            std::string error;
            // Both paths lead to the same file, but the relative one counts as shipped content
            // with dir as its root, and the absolute one has dir/levels as its root. That is why
            // "../lv.json" passes for the first and fails for the second.
            const std::string path = outside ? (dir / "levels" / "o.json").string() : "levels/o.json";
            EXPECT_EQ(order.Load(path, &error), outside ? c.insideOutside : c.inside)
                << c.tpl << ": " << error;
            if (!error.empty()) {
                // The message must name the position in the list and the field, so that a bad
                // entry can be found in a long order.
                EXPECT_NE(error.find("LvDataList/0: Tpl: the path"), std::string::npos) << error;
            }
        }
    }
    Content::SetRoot(savedRoot);
}
