// Gems and stars with the shipped gem template on a hand-made flat ground: birth, the touch distance of a
// single gem and of a stack, the stack's spread-out collection, gems that vanish, and (in a level with a goal
// item) stars that fly home and stars collected at once when the level reaches Goal.

#include "../../engine/gfx/GlContext.h"
#include "../ground/GroundFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Application.h"
#include "engine/platform/PrefStore.h"
#include "game/core/EffectLoaderM.h"
#include "game/core/GLevelM.h"
#include "game/core/LevelM.h"
#include "game/core/Markers.h"
#include "game/core/PoolM.h"
#include "game/gameplay/ItemGemCtrler.h"
#include "game/gameplay/ItemGemForAdd.h"
#include "game/gameplay/ItemGoalCtrler.h"
#include "game/gameplay/ItemStarCtrler.h"
#include "game/gameplay/PlayerBallM.h"
#include "game/ground/DFolderM.h"
#include "game/persistence/AwardM.h"
#include "game/persistence/HoldGem.h"
#include "game/persistence/PrefsM.h"
#include "game/services/SoundM.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace engine;
using Ruvo::Sound::SoundM;

namespace {

// Places gem markers on flat ground, lets frames turn them into gems and puts the ball by hand
// where it should or shouldn't touch them. The game state lets a birth begin; a touch then raises
// AwardM's hit count and releases stars. GemLevel adds a level written to a temporary folder,
// where stars reaching the goal item raise AddGemCnt and the Goal state pays that amount into
// HoldGem. Much of this lives in statics, so the order of set-up and tear-down matters.
const char* GEM_TPL = "templates/items/Gem.json";

// Managers, a ball without gravity that the test places by hand, and the level folder in sculpt space.
struct Gems : GroundFixture {
    GameObject* root = nullptr;
    GameObject* folder = nullptr;
    PlayerBallM* ball = nullptr;
    Rigidbody* rig = nullptr;
    AwardM* award = nullptr;

    void SetUp() override {
        GroundFixture::SetUp();
        Physics::Reset();
        // The heights expected in the tests build on this level: a gem riding the ground has its
        // figure at 0.02 + 0.011 = 0.031.
        grid->Fill(0.02f);
        SoundM::ClearLog();
        GameObject::Create("Sound")->AddComponent<SoundM>(); // the shipped cue library
        root = GameObject::Create("Root");
        root->SetTag("Root");
        root->AddComponent<PoolM>();
        root->AddComponent<EffectLoaderM>();
        award = root->AddComponent<AwardM>();
        folder = GameObject::Create("LvFolder");
        folder->SetParent(root);
        // The folder is shifted by 2 in x, but gems are expected at the marker's local x. A missed
        // conversion between the two spaces would show as an error of 2.
        folder->transform()->SetPosition({2.0f, 0.0f, 0.0f});
        folder->AddComponent<DFolderM>();
    }
    void TearDown() override {
        GroundFixture::TearDown();
        Physics::Reset();
    }
    // Called only where a test needs touches. With gravity off, the ball stays where BallAt puts
    // it while gems are born.
    void MakeBall() {
        GameObject* b = GameObject::Create("PlayerBall");
        b->SetActive(false);
        b->SetParent(root);
        rig = b->AddComponent<Rigidbody>();
        rig->useGravity = false;
        ball = b->AddComponent<PlayerBallM>();
        ball->Rigid = rig;
        b->SetActive(true); // the ball clears itself on creation...
        b->SetActive(true); // ...and is put in play here
    }
    // A gem marker at game-space (x, z), on the ground.
    MarkerGem* Marker(float x, float z, int worth) {
        // The marker only describes the gem, which is made in the frames that follow, so a test
        // can still change the marker's type or height after this returns.
        GameObject* g = GameObject::Create("GemMarker", folder);
        g->transform()->SetLocalPosition({x, 0.1f, z});
        auto* m = g->AddComponent<MarkerGem>();
        m->Tpl.path = GEM_TPL;
        m->Worth = worth;
        return m;
    }
    // Made, born and collectable: 2 frames for the marker, then the birth (about 2.3 s).
    ItemGemCtrler* ValidGem(MarkerGem* m) {
        // Tests call this once per gem, so the state is entered only when it isn't current yet;
        // later gems are born within the same state.
        if (GmStateM::Cur() != GmState::MakingBall) GmStateM::SetState(GmState::MakingBall);
        Frames(2);
        ItemGemCtrler* gem = m->Gem();
        // No gem after two frames gives null, which callers check before use.
        if (!gem) return nullptr;
        // The limit of 240 frames is 4 s, well past a normal birth. If it runs out, the gem is
        // returned in whatever state it has reached, so a returned gem is not proof of Valid.
        for (int i = 0; i < 240 && gem->State() != ItemGemCtrler::ItemState::Valid; ++i) Frames(1);
        return gem;
    }
    glm::vec3 FigPos(ItemGemCtrler* gem) { return gem->GrpFigTra->Position(); }
    void BallAt(glm::vec3 p) {
        ball->transform()->SetLocalPosition(p);
        // Without this, speed left over from an earlier step would carry the ball away from p.
        rig->SetVelocity(glm::vec3(0.0f));
    }
    // Rounds to the nearest frame: 0.25 s is 15 frames and 0.3 s is 18.
    static void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
};

} // namespace

// MakingStage alone makes the gem but leaves it waiting; MakingBall starts the birth. The 2.0 s
// wait passes the pop at 1.8 s, and another 0.6 s passes the end of the birth at about 2.3 s.
TEST_F(Gems, AGemIsBornOnceItemsMayBeMadeAndRidesTheGroundUpright) {
    MarkerGem* m = Marker(0.1f, 0.0f, 1);
    GmStateM::SetState(GmState::MakingStage);
    Frames(3);
    ItemGemCtrler* gem = m->Gem();
    ASSERT_NE(gem, nullptr);
    EXPECT_EQ(gem->State(), ItemGemCtrler::ItemState::WaitBirth) << "no birth before the ball is coming";
    EXPECT_FALSE(gem->GrpSubGO->ActiveSelf());
    GmStateM::SetState(GmState::MakingBall);
    Frames(1);
    EXPECT_EQ(gem->State(), ItemGemCtrler::ItemState::Making);
    EXPECT_TRUE(gem->GrpSubGO->ActiveSelf());
    EXPECT_EQ(gem->GrpFigTra->LocalScale(), glm::vec3(0.0f)) << "hidden until it pops at 1.8 s";
    Seconds(2.0);
    EXPECT_NEAR(gem->GrpFigTra->LocalScale().x, 1.0f, 1e-4f);
    Seconds(0.6);
    EXPECT_EQ(gem->State(), ItemGemCtrler::ItemState::Valid) << "valid once the birth effect is over";
    // On the ground: the figure 1.1 cm above the ground's 2 cm, upright; the shadow disc faces up.
    EXPECT_NEAR(FigPos(gem).y, 0.02f + ItemGemCtrler::GEM_LAND_H, 1e-4f);
    EXPECT_NEAR(FigPos(gem).x, 0.1f, 1e-5f);
    EXPECT_LT(glm::length(gem->GrpFigTra->Up() - glm::vec3(0, 1, 0)), 1e-4f);
    Transform* disc = gem->ShdRender->transform();
    EXPECT_LT(glm::length(disc->Up() - glm::vec3(0, 1, 0)), 1e-4f);
    EXPECT_TRUE(gem->ShdRender->Component::Enabled());
}

// Land ignores the marker's height and sits 0.011 above the ground. Float keeps the marker's
// height but never goes below that level, so 0.1 stays and 0.0 becomes 0.031. Fix keeps its height
// even under the ground. The shadow shows for figures 0.011 and 0.015 above the ground, but not
// 0.08 above it or 0.02 below.
TEST_F(Gems, GemsRideTheGroundFloatAboveItOrHangFixedWithTheirShadowOnlyNearTheGround) {
    struct Case {
        MarkerGem::TypPos typ;
        float markerY, figY; // the ground lies at 0.02
        bool shadow;
    } cases[] = {
        {MarkerGem::TypPos::Land, 0.1f, 0.031f, true},  {MarkerGem::TypPos::Float, 0.1f, 0.1f, false},
        {MarkerGem::TypPos::Float, 0.0f, 0.031f, true}, {MarkerGem::TypPos::Fix, 0.0f, 0.0f, false},
        {MarkerGem::TypPos::Fix, 0.035f, 0.035f, true},
    };
    float x = -0.3f;
    for (const Case& c : cases) {
        MarkerGem* m = Marker(x, 0.0f, 1);
        x += 0.15f;
        m->PosTyp = c.typ;
        // Type and height have to be in place before ValidGem runs the frames that make the gem.
        m->transform()->SetLocalPosition({m->transform()->LocalPosition().x, c.markerY, 0.0f});
        ItemGemCtrler* gem = ValidGem(m);
        ASSERT_NE(gem, nullptr);
        EXPECT_NEAR(FigPos(gem).y, c.figY, 1e-4f) << static_cast<int>(c.typ) << " at " << c.markerY;
        EXPECT_EQ(gem->ShdRender->Component::Enabled(), c.shadow)
            << static_cast<int>(c.typ) << " at " << c.markerY;
        if (c.shadow) {
            EXPECT_NEAR(gem->GrpShdTra->Position().y, 0.02f, 1e-4f) << "the shadow lies on the ground";
        }
    }
}

// The diagonal cases show that the reach is round and not a box: 0.028 * 1.414 = 0.0396 hits,
// 0.029 * 1.414 = 0.0410 misses, although both offsets are below 0.04 on each axis.
TEST_F(Gems, ASingleGemIsTouchedWithinFourCentimetresOfItsFigure) {
    MakeBall();
    struct Case {
        glm::vec3 offset;
        bool hit;
    } cases[] = {{{0.039f, 0.0f, 0.0f}, true},   {{0.041f, 0.0f, 0.0f}, false},
                 {{0.0f, 0.039f, 0.0f}, true},   {{0.0f, 0.041f, 0.0f}, false},
                 {{0.028f, 0.0f, 0.028f}, true}, {{0.029f, 0.0f, 0.029f}, false}};
    float x = -0.3f;
    for (const Case& c : cases) {
        MarkerGem* m = Marker(x, -0.2f, 1);
        // Missed gems stay in play, so the spacing must keep them out of reach: a ball 0.041
        // beside one gem is still at least 0.079 from the next.
        x += 0.12f;
        ItemGemCtrler* gem = ValidGem(m);
        ASSERT_NE(gem, nullptr);
        ASSERT_EQ(gem->State(), ItemGemCtrler::ItemState::Valid);
        const int before = award->hitGemCnt();
        BallAt(FigPos(gem) + c.offset);
        Frames(1);
        EXPECT_EQ(award->hitGemCnt() - before, c.hit ? 1 : 0) << c.offset.x << " " << c.offset.y;
        EXPECT_EQ(gem->gameObject()->ActiveSelf(), !c.hit);
        // Parked at height 1, the ball touches nothing while the next gem is born.
        BallAt({0.0f, 1.0f, 0.0f});
        Frames(1);
    }
    EXPECT_EQ(SoundM::CountOf("SE_HitGem"), 3);
}

// For a stack, sideways and vertical distance are judged separately: within 0.04 to the side, and
// from 0.04 below the figure to 0.07 above it. The case (0.035, -0.039) is 0.052 away and still
// hits, where a single gem would be missed.
TEST_F(Gems, AStackOfThreeIsAColumnAndOneTouchCollectsItAllOverAFifthOfASecond) {
    MakeBall();
    struct Case {
        float dx, dy;
        bool hit;
    } cases[] = {{0.035f, 0.0f, true},    {0.035f, 0.069f, true},   {0.035f, -0.039f, true},
                 {0.035f, 0.071f, false}, {0.035f, -0.041f, false}, {0.041f, 0.02f, false}};
    float x = -0.3f;
    for (const Case& c : cases) {
        MarkerGem* m = Marker(x, 0.2f, 3);
        x += 0.12f;
        ItemGemCtrler* gem = ValidGem(m);
        ASSERT_NE(gem, nullptr);
        ASSERT_EQ(gem->AddGems().size(), 2u);
        const int before = award->hitGemCnt();
        BallAt(FigPos(gem) + glm::vec3(c.dx, c.dy, 0.0f));
        Frames(1);
        EXPECT_EQ(award->hitGemCnt() - before, c.hit ? 1 : 0) << c.dx << " " << c.dy;
        // The ball leaves right after the touch, so the extra gems must be collected by the first
        // touch alone and not by later ones.
        BallAt({0.0f, 1.0f, 0.0f});
        if (!c.hit) continue;
        // The extra gems follow 0.096 s and 0.184 s later, each with its own count (the touching frame's
        // delayed actions already count that frame).
        Frames(4); // 0.083 s
        EXPECT_EQ(award->hitGemCnt() - before, 1);
        Frames(1); // 0.1 s
        EXPECT_EQ(award->hitGemCnt() - before, 2);
        Frames(5); // 0.167 s
        EXPECT_EQ(award->hitGemCnt() - before, 2);
        Frames(2); // 0.2 s
        EXPECT_EQ(award->hitGemCnt() - before, 3);
        // The star count runs on through the whole test, so it should read 3, 6 and 9 after the
        // three stacks that are hit; one star too few or too many breaks the remainder.
        EXPECT_EQ(award->GenStrCnt() % 3, 0) << "one star per gem";
        for (const Ref<ItemGemForAdd>& a : gem->AddGems()) EXPECT_FALSE(a->gameObject()->ActiveSelf());
    }
}

TEST_F(Gems, AGemWhoseMarkerIsSwitchedOffVanishesWithItsStack) {
    MarkerGem* m = Marker(0.0f, 0.0f, 2);
    ItemGemCtrler* gem = ValidGem(m);
    ASSERT_NE(gem, nullptr);
    ASSERT_EQ(gem->State(), ItemGemCtrler::ItemState::Valid);
    m->gameObject()->SetActive(false);
    Frames(1);
    EXPECT_EQ(gem->State(), ItemGemCtrler::ItemState::Cleared);
    EXPECT_TRUE(gem->gameObject()->ActiveSelf()) << "shrinks for 0.2 s first";
    // 15 frames, a little more than the 0.2 s of shrinking.
    Seconds(0.25);
    EXPECT_FALSE(gem->gameObject()->ActiveSelf());
    // A worth of 2 means the gem itself and one extra, hence index 0.
    EXPECT_FALSE(gem->AddGems()[0]->gameObject()->ActiveSelf());
}

TEST_F(Gems, GemsOverTheEdgeAreValidAtOnceNeverTouchedAndGoneAtGoal) {
    MakeBall();
    MarkerGem* m = Marker(0.55f, 0.0f, 1);
    GmStateM::SetState(GmState::MakingBall);
    // Three frames are far too few for a birth of 2.3 s, so a Valid gem here must have skipped it.
    Frames(3);
    ItemGemCtrler* gem = m->Gem();
    ASSERT_NE(gem, nullptr);
    EXPECT_FALSE(gem->IsInside());
    EXPECT_EQ(gem->State(), ItemGemCtrler::ItemState::Valid) << "no birth animation outside the patch";
    EXPECT_FALSE(gem->GrpHTra->gameObject()->ActiveSelf());
    // The ball sits right on the gem for two frames, so only its place outside the patch keeps the
    // count at 0.
    BallAt(gem->transform()->Position());
    Frames(2);
    EXPECT_EQ(award->hitGemCnt(), 0);
    GmStateM::SetState(GmState::Play);
    GmStateM::SetState(GmState::Goal);
    // A single frame is enough here, whereas a gem inside the patch would still be shrinking.
    Frames(1);
    EXPECT_FALSE(gem->gameObject()->ActiveSelf()) << "outside, it goes at once";
}

// No frame runs between making the star and checking it, so it has to switch itself off while it
// is being created.
TEST_F(Gems, AStarWithoutAGoalItemGoesAtOnce) {
    Transform* t = EffectLoaderM::ST()->MakeObj(TemplateRef{"templates/items/Star.json"}, {0.0f, 0.1f, 0.0f});
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->gameObject()->ActiveSelf());
    EXPECT_FALSE(t->gameObject()->GetComponent<ItemStarCtrler>()->IsAlive());
}

// ---- in a level, with its goal item ----------------------------------------------------------------

namespace {

// Adds a real level to the gem scene: GemA is worth 1 and GemB 2, which together make the level's
// GemCnt of 3. The record is kept under the level's _guid, "gems", which is the key the tests look
// up.
struct GemLevel : Gems {
    std::filesystem::path dir;
    GLevelM* catalogue = nullptr;
    HoldGem* wallet = nullptr;
    PrefsM* prefs = nullptr;

    void SetUp() override {
        // The shipped goal item loads its textures and sounds.
        ASSERT_TRUE(engine::test::GlContext::Shared().Ok()) << engine::test::GlContext::Shared().Error();
        // Has to run before the rest, because the wallet and the catalogue are attached to the
        // root it creates.
        Gems::SetUp();
        // Templates are cached, so without this a level file read by an earlier test could be used
        // again.
        Templates::ClearCache();
        // The process id keeps test processes that run side by side out of each other's files.
        dir = std::filesystem::temp_directory_path() / ("dd-gems-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // A level with the shipped goal item, a gem and a stack of two, and the ball held by the test.
        std::ofstream(dir / "lv.json") << R"({"name": "Lv", "components": [{"type": "LevelM", "_guid": "gems",
            "GemCnt": 3, "TimeDuringMakeLevel": 0.2, "TplGoalItem": "templates/items/GoalItem.json",
            "markerGoalItem": {"path": "Goal", "type": "MarkerRef"},
            "markerPlayerBall": {"path": "Ball", "type": "MarkerRef"}}],
            "children": [
              {"name": "Ball", "transform": {"pos": [0, 0.1, -0.3]}, "components": [{"type": "MarkerRef"}]},
              {"name": "Goal", "transform": {"pos": [0, 0.1, 0.3]}, "components": [{"type": "MarkerRef"}]},
              {"name": "GemA", "transform": {"pos": [-0.2, 0.1, 0]},
               "components": [{"type": "MarkerGem", "Tpl": "templates/items/Gem.json"}]},
              {"name": "GemB", "transform": {"pos": [0.2, 0.1, 0]},
               "components": [{"type": "MarkerGem", "Tpl": "templates/items/Gem.json", "Worth": 2}]}]})";
        std::ofstream(dir / "order.json") << R"({"LvDataList": [{"Tpl": "lv.json"}]})";
        // Set before the catalogue is created below, so that it works from this one-level list.
        GLevelM::s_orderOverride = (dir / "order.json").string();
        // The save data, for the level's record and its crowns.
        Application::SetDataDir((dir / "data").string());
        PrefStore::Reset();
        PrefsM::ResetStatics();
        prefs = GameObject::Create("Manager")->AddComponent<PrefsM>();
        wallet = root->AddComponent<HoldGem>();
        MakeBall();
        catalogue = GameObject::Create("Catalogue")->AddComponent<GLevelM>();
        catalogue->gameObject()->SetParent(root);
        Frames(3);
    }
    void TearDown() override {
        // The objects go first, while the save folder and the statics they use are still in place.
        // The files are removed last.
        Gems::TearDown();
        PrefStore::Reset();
        PrefsM::ResetStatics();
        Application::SetDataDir("");
        GLevelM::s_orderOverride.clear();
        // These statics outlive the fixture, so they are set back for whichever test runs next.
        LevelM::s_CanMakeStage = true;
        LevelM::s_isFirstLv = true;
        std::filesystem::remove_all(dir);
    }
    ItemGemCtrler* GemAt(const char* name) {
        // Looked up afresh on each call, because making the level again replaces its gems; a
        // pointer taken before that must not be used afterwards. The name must belong to a child
        // that carries a MarkerGem.
        Transform* t = catalogue->CurLvMger()->transform()->Find(name);
        return t ? t->gameObject()->GetComponent<MarkerGem>()->Gem() : nullptr;
    }
    // Until both gems are collectable (the level's goal item and ball appear meanwhile).
    void WaitForGems() {
        // At most 10 s. The gems may not exist in the first frames, hence the null checks. FAIL
        // leaves only this helper, so the calling test carries on after a timeout.
        for (int i = 0; i < 600; ++i) {
            ItemGemCtrler* a = GemAt("GemA");
            ItemGemCtrler* b = GemAt("GemB");
            if (a && b && a->State() == ItemGemCtrler::ItemState::Valid &&
                b->State() == ItemGemCtrler::ItemState::Valid)
                return;
            Frames(1);
        }
        FAIL() << "the gems never became valid";
    }
    ItemGoalCtrler* Goal() { return catalogue->CurLvMger()->GoalItem(); }
};

} // namespace

TEST_F(GemLevel, StarsFlyHomeMakeTheGoalFlashAndAreAwardedAtTheGoal) {
    WaitForGems();
    ASSERT_NE(Goal(), nullptr);
    const int wallet0 = wallet->HoldGemCnt();
    BallAt(FigPos(GemAt("GemA")));
    Frames(1);
    BallAt(FigPos(GemAt("GemB")));
    // The ball stays on the stack for 18 frames, longer than the extra gem's delay, so the count
    // reaches 1 + 2 = 3.
    Seconds(0.3);
    BallAt({0.0f, 1.0f, 0.0f});
    EXPECT_EQ(award->hitGemCnt(), 3);
    EXPECT_TRUE(award->IsCompGem());
    EXPECT_EQ(award->AddGemCnt(), 0) << "stars are still rising";
    // Long enough for all three stars to rise and fly to the goal item.
    Seconds(8.0);
    EXPECT_EQ(award->AddGemCnt(), 3) << "every star reached the goal item";
    EXPECT_TRUE(award->IsCompStar());
    EXPECT_EQ(SoundM::CountOf("SE_CorrectedAllGems"), 1);
    // The wallet is read with no frame in between, so the payment has to happen inside SetState.
    GmStateM::SetState(GmState::Goal);
    EXPECT_EQ(wallet->HoldGemCnt(), wallet0 + 3);
}

TEST_F(GemLevel, AtTheGoalStarsInFlightAreCollectedAtOnceAndUntouchedGemsVanish) {
    WaitForGems();
    const int wallet0 = wallet->HoldGemCnt();
    ItemGemCtrler* b = GemAt("GemB");
    BallAt(FigPos(GemAt("GemA")));
    Frames(2);
    BallAt({0.0f, 1.0f, 0.0f});
    Seconds(0.2); // the star is still rising
    ASSERT_EQ(award->AddGemCnt(), 0);
    GmStateM::SetState(GmState::Goal);
    // The order at Goal is what counts: the star in flight raises the amount to 1, then the award
    // pays 1 into the wallet and clears the amount. The other way round, the amount would be left
    // at 1 and the wallet unchanged.
    EXPECT_EQ(award->AddGemCnt(), 0) << "the award was settled by then: the star came in before it";
    EXPECT_EQ(wallet->HoldGemCnt(), wallet0 + 1);
    // One of the level's three gems was collected, so the set isn't complete.
    EXPECT_FALSE(award->IsCompGem());
    Seconds(0.3);
    EXPECT_FALSE(b->gameObject()->ActiveSelf()) << "the untouched gem vanished";
    EXPECT_FALSE(b->AddGems()[0]->gameObject()->ActiveSelf());
    EXPECT_FALSE(AwardM::IsAllGems("gems"));
}

// AddGemCnt is an amount still to be paid, and the wallet grows only at Goal. A death leaves the
// amount at 1, while making the level again clears it without paying, so the wallet ends where it
// began.
TEST_F(GemLevel, AnAwardNotPaidAtTheGoalIsLostWhenTheLevelIsMadeAgain) {
    WaitForGems();
    const int wallet0 = wallet->HoldGemCnt();
    BallAt(FigPos(GemAt("GemA")));
    Frames(1);
    BallAt({0.0f, 1.0f, 0.0f});
    Seconds(8.0);
    ASSERT_EQ(award->AddGemCnt(), 1);
    GmStateM::SetState(GmState::Dead);
    EXPECT_EQ(award->AddGemCnt(), 1) << "a death keeps what was earned";
    catalogue->CurLvMger()->ForceEndLevelAndLoadNext(0); // the level is made again before its goal
    Seconds(1.0);
    EXPECT_EQ(award->AddGemCnt(), 0);
    EXPECT_EQ(wallet->HoldGemCnt(), wallet0);
}

// In the award texts the second number is the gems paid and the third is one plus the marks
// earned: 3 for no death and all gems, 2 for either of them, 1 for neither. Collecting GemB alone
// pays 2 gems but doesn't earn the mark for all gems.
TEST_F(GemLevel, TheCrownsFollowDeathsAndGemsAndOnlyEverGetSet) {
    std::string trace;
    Trace::SetSink(&trace);
    Trace::SetEnabled(true);
    struct Case {
        bool gemA, gemB;
        int deaths;
        bool nd, ag; // the record's marks after this attempt, given the marks before it were cleared
        int gems;
        const char* award;
    } cases[] = {
        {true, true, 0, true, true, 3, "award 0 3 3"},    {true, true, 1, false, true, 3, "award 0 3 2"},
        {true, false, 0, true, false, 1, "award 0 1 2"},  {false, true, 2, false, false, 2, "award 0 2 1"},
        {false, false, 0, true, false, 0, "award 0 0 2"},
    };
    for (const Case& c : cases) {
        catalogue->CurLvMger()->ForceEndLevelAndLoadNext(0); // the level made afresh
        Frames(3);
        // The lookup throws if the level has no record, so it comes after the frames that make the
        // level.
        LvData& rec = prefs->Dat->cmn.LvDic.at("gems");
        // Marks already set are never taken back, so without clearing them one case's marks would
        // carry over into the next.
        rec.ND = 0;
        rec.AG = 0;
        WaitForGems();
        // The wallet keeps growing from case to case, so each one checks only its own gain.
        const int wallet0 = wallet->HoldGemCnt();
        if (c.gemA) BallAt(FigPos(GemAt("GemA")));
        Frames(1);
        if (c.gemB) BallAt(FigPos(GemAt("GemB")));
        Seconds(0.3);
        BallAt({0.0f, 1.0f, 0.0f});
        // Each pass adds one death and returns to Play, from where the level can still reach Goal.
        for (int i = 0; i < c.deaths; ++i) {
            GmStateM::SetState(GmState::Dead);
            GmStateM::SetState(GmState::Play);
        }
        Seconds(8.0);
        // Only what Goal itself writes should be searched, not lines from making the level or from
        // the deaths.
        trace.clear();
        GmStateM::SetState(GmState::Goal);
        EXPECT_EQ(rec.ND == AwardM::FLAG_YES, c.nd) << c.award;
        EXPECT_EQ(rec.AG == AwardM::FLAG_YES, c.ag) << c.award;
        EXPECT_EQ(wallet->HoldGemCnt() - wallet0, c.gems) << c.award;
        // The space in front and the line end behind make the whole text match, so a last number
        // with more digits can't pass.
        EXPECT_NE(trace.find(std::string(" ") + c.award + "\n"), std::string::npos) << trace;
    }
    // A later attempt with a death and no gems leaves the marks it cannot earn as they were.
    catalogue->CurLvMger()->ForceEndLevelAndLoadNext(0);
    Frames(3);
    LvData& rec = prefs->Dat->cmn.LvDic.at("gems");
    // Both marks are set by hand, then the level is finished with one death and no gems. Neither
    // mark is earned this time, yet both must still be there.
    rec.ND = AwardM::FLAG_YES;
    rec.AG = AwardM::FLAG_YES;
    WaitForGems();
    GmStateM::SetState(GmState::Dead);
    GmStateM::SetState(GmState::Play);
    GmStateM::SetState(GmState::Goal);
    EXPECT_TRUE(AwardM::IsNotDead("gems"));
    EXPECT_TRUE(AwardM::IsAllGems("gems"));
    // The sink points at a string local to this test, so it is detached before that string goes
    // away.
    Trace::SetSink(nullptr);
}
