/*
 * Checks the life of StonComponent managers through a log that each hook writes to. A manager
 * registers either when its object is created or when ST() looks it up below "Root" while it is
 * still inactive. initedSton runs once at registration, readySton at creation, and releaseSton
 * when a registered manager is destroyed. The lookup goes through a table shared by all manager
 * types, which is dropped on destruction and rebuilt on demand.
 */
#include "GameFixture.h"
#include "engine/core/Template.h"
#include "game/core/SettingForWholeGame.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

std::vector<std::string> g_log;

// Self is passed on to StonComponent so that MgrA and MgrB are separate singletons with the same
// logging.
template <class Self>
struct LoggingMgr : StonComponent<Self> {
    std::string tag;
    void initedSton() override { g_log.push_back(tag + ".inited"); }
    void readySton() override { g_log.push_back(tag + ".ready"); }
    void releaseSton() override { g_log.push_back(tag + ".release"); }
};
struct MgrA : LoggingMgr<MgrA> {};
struct MgrB : LoggingMgr<MgrB> {};

struct StonFixture : GameFixture {
    void SetUp() override {
        GameFixture::SetUp();
        g_log.clear();
    }
    // A manager on an inactive object below the one "Root" object.
    template <class T>
    T* InactiveUnderRoot(const std::string& tag) {
        GameObject* root = World::FindWithTag("Root");
        if (!root) {
            root = GameObject::Create("Root");
            root->SetTag("Root");
        }
        GameObject* holder = GameObject::Create("Holder", root);
        // Made inactive before the component is added, so that AddComponent runs no creation hooks
        // and the tag is set before anything is logged.
        holder->SetActive(false);
        T* m = holder->AddComponent<T>();
        m->tag = tag;
        return m;
    }
};

} // namespace

TEST_F(StonFixture, LookupFindsAnUncreatedInstanceUnderRootAndItsCreationThenRunsOnlyReady) {
    MgrA* a = InactiveUnderRoot<MgrA>("a");
    EXPECT_FALSE(MgrA::IsExistSton()) << "IsExistSton never looks anything up";
    EXPECT_EQ(MgrA::ST(), a);
    EXPECT_EQ(MgrA::ST(), a);
    // The first ST() logged this, with the object still inactive; the second found the manager
    // registered and ran nothing.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.inited"}));
    a->gameObject()->SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.inited", "a.ready"}));
}

TEST_F(StonFixture, SecondInstanceStaysInertAndDestroyingItLeavesTheFirstRegistered) {
    GameObject* g = GameObject::Create("G");
    auto* first = g->AddComponent<MgrA>();
    first->tag = "first"; // set after the hooks ran: they logged with an empty tag
    auto* second = g->AddComponent<MgrA>();
    second->tag = "second";
    EXPECT_EQ(g_log, (std::vector<std::string>{".inited", ".ready"}));
    // The second one never registered, so its destruction logs no release and does not clear the
    // registration of the first.
    World::DestroyImmediate(second);
    EXPECT_EQ(MgrA::ST(), first);
    EXPECT_EQ(g_log.size(), 2u);
    World::DestroyImmediate(first);
    EXPECT_EQ(g_log.back(), "first.release");
    EXPECT_FALSE(MgrA::IsExistSton());
    EXPECT_EQ(MgrA::ST(), nullptr);
}

TEST_F(StonFixture, DestroyingARegisteredManagerDropsTheTableAndTheNextLookupRebuildsIt) {
    MgrA* a = InactiveUnderRoot<MgrA>("a");
    InactiveUnderRoot<MgrB>("b");
    EXPECT_EQ(StonBase::getFromDic<MgrA>(), a);
    EXPECT_TRUE(StonBase::HasDic());
    ASSERT_NE(MgrB::ST(), nullptr);
    EXPECT_EQ(MgrB::ST()->tag, "b");
    // Activated first so that its creation hooks run; only then does its destruction run the
    // release hook.
    MgrB::ST()->gameObject()->SetActive(true);
    World::DestroyImmediate(MgrB::ST());
    EXPECT_EQ(g_log.back(), "b.release");
    EXPECT_FALSE(StonBase::HasDic());
    // This lookup builds a new table from the objects that are left, so a is found again and b is
    // not.
    EXPECT_EQ(StonBase::getFromDic<MgrA>(), a);
    EXPECT_EQ(StonBase::getFromDic<MgrB>(), nullptr);
}

TEST_F(StonFixture, AManagerDestroyedWithoutEverRunningItsHooksReadsAsGone) {
    MgrA* a = InactiveUnderRoot<MgrA>("a");
    EXPECT_EQ(MgrA::ST(), a);
    World::DestroyImmediate(a->gameObject()); // never active: no destruction hook ran
    // Without a destruction hook nothing dropped the table, so the test does. The registered
    // pointer must still read as gone.
    StonBase::deleteStonDic();
    EXPECT_FALSE(MgrA::IsExistSton());
    EXPECT_EQ(MgrA::ST(), nullptr);
}

// The side in millimetres is pixels / dpi * 25.4: 1080 / 420 * 25.4 is about 65, under the limit.
// A density of 0 cannot be converted and is allowed.
TEST(SettingForWholeGame, PortraitUpsideDownNeedsAShortSideOfNinetyMillimetres) {
    struct Case {
        int w, h;
        float dpi;
        bool allowed;
    } cases[] = {
        {1080, 1920, 420.0f, false}, // about 65 mm
        {1536, 2048, 264.0f, true},  // about 148 mm
        {1080, 1920, 0.0f, true},    // density unknown
        {1920, 1080, 420.0f, false}, // the shorter side counts in landscape too
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingForWholeGame::AllowPortraitUpsideDown(c.w, c.h, c.dpi), c.allowed)
            << c.w << "x" << c.h << " at " << c.dpi;
}
