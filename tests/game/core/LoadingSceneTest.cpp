// The loading screen: its colour table, and the start-up road from the fade-in to the unloaded scene, with
// frames stepped by hand and a one-object stand-in for the main scene.

#include "GameFixture.h"
#include "engine/core/Content.h"
#include "engine/core/SceneLoad.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/platform/Application.h"
#include "engine/ui/CanvasGroup.h"
#include "game/core/GLevelM.h"
#include "game/core/LoadingSceneM.h"
#include "game/core/LvBGColorTable.h"
#include "game/rendering/QualityM.h"
#include "game/services/AppSettingM.h"
#include "game/ui/HInputModule.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Records the time scale the main scene's objects see when their hooks run.
struct MainProbe : Component {
    // Static, because the probe is built from the scene's JSON and no test holds a pointer to it.
    // -1 means OnCreate has not run yet, which keeps it apart from the frozen scale of 0.
    static inline float s_scaleAtCreate = -1.0f;
    static inline bool s_created = false;
    void OnCreate() override {
        s_created = true;
        s_scaleAtCreate = Time::TimeScale();
    }
};
// Runs during static initialisation, before the first test, so that the scene JSON can name the
// type "MainProbe" when it is loaded.
const bool s_probeRegistered = RegisterComponent<MainProbe>("MainProbe");

// All four colours differ, so a wrong row or a swapped top and bottom shows up in the comparisons.
constexpr const char* TABLE = R"({"BGList": [
    {"LvID": "lv-a", "Top": "#102030", "Btm": "#405060"},
    {"LvID": "lv-b", "Top": "#A0B0C0", "Btm": "#D0E0F0"}]})";

TEST(LvBGColorTable, ChoosesTheLevelsEntryElseTheFirstElseNone) {
    LvBGColorTable t;
    std::string error;
    ASSERT_TRUE(t.LoadText(TABLE, "bg.json", &error)) << error;
    EXPECT_EQ(t.Choose("lv-b")->LvID, "lv-b");
    EXPECT_EQ(t.Choose("lv-b")->Btm, *Color::ParseHex("#D0E0F0"));
    EXPECT_EQ(t.Choose("no-such-level")->LvID, "lv-a");
    EXPECT_EQ(t.Choose("")->LvID, "lv-a");
    // Loading again replaces the rows of the first load: had they been kept, "lv-a" would still be
    // found below.
    ASSERT_TRUE(t.LoadText(R"({"BGList": []})", "bg.json", &error));
    EXPECT_EQ(t.Choose("lv-a"), nullptr);
}

// The first case has a good row 0 and a bad row 1, so an empty BGList afterwards shows that rows
// already read are not kept when a later one fails. The expected texts are searched for as parts
// of the message, so wording around them may change.
TEST(LvBGColorTable, BadDataIsRefusedWholeWithFileEntryAndKey) {
    struct Case {
        const char* json;
        const char* says;
    } cases[] = {
        {R"({"BGList": [{"LvID": "a", "Top": "#102030", "Btm": "#405060"}, {"LvID": "b", "Top": "red",
            "Btm": "#405060"}]})",
         "bg.json: BGList[1]: Top: expected a colour \"#RRGGBB\", got \"red\""},
        {R"({"BGList": [{"LvID": "a", "Top": "#102030"}]})", "bg.json: BGList[0]: missing key 'Btm'"},
        {R"({"BGList": [{"LvID": 7, "Top": "#102030", "Btm": "#405060"}]})", "BGList[0]: LvID"},
        {R"({"BGList": {}})", "bg.json: expected {\"BGList\""},
        {R"({"BGList": [)", "bg.json: invalid JSON"},
    };
    for (const Case& c : cases) {
        LvBGColorTable t;
        std::string error;
        EXPECT_FALSE(t.LoadText(c.json, "bg.json", &error)) << c.json;
        EXPECT_TRUE(t.BGList.empty()) << "no half table: " << c.json;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    LvBGColorTable t;
    std::string error;
    EXPECT_FALSE(t.Load("/nonexistent/bgcolors.json", &error));
    EXPECT_NE(error.find("bgcolors.json"), std::string::npos) << error;
}

// Each test gets its own content folder holding a tiny main scene. SetUp points several
// process-wide settings at this fixture (content root, data folder, trace sink, input hook), and
// TearDown has to undo every one of them.
struct LoadingScene : GameFixture {
    fs::path dir;
    std::string savedRoot;
    std::string trace;
    LoadingSceneM* ctl = nullptr;
    CanvasGroup* screen = nullptr;
    Camera* cam = nullptr;

    void SetUp() override {
        GameFixture::SetUp();
        // The process id and the test name keep runs side by side from deleting each other's
        // files; the removal below clears what an aborted run with the same id may have left.
        dir = fs::temp_directory_path() / ("dd-loading-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "content" / "scenes");
        fs::create_directories(dir / "data");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything tries to load the scene.
        std::ofstream(dir / "content" / "scenes" / "FakeMain.json")
            << R"({"scene": true, "name": "FakeMain", "children": [
                 {"name": "Root", "tag": "Root", "components": [{"type": "QualityM"}, {"type": "MainProbe"}]}]})";
        savedRoot = Content::Root();
        Content::SetRoot((dir / "content").string());
        Application::SetDataDir((dir / "data").string());
        // As the game does: the touch-disabled flag lasts until the next input phase.
        Frame::AddHook(FramePhase::Input, [] { HInputModule::ClearDT(); });
        // The trace is collected in a string so that a test can search it for the line that marks
        // the end of loading.
        Trace::SetSink(&trace);
        Trace::SetEnabled(true);
        // These statics outlive a test, so each one has to start from known values.
        MainProbe::s_created = false;
        MainProbe::s_scaleAtCreate = -1.0f;
        GLevelM::s_StayGameStart = false;
        // The engine's scale and TimeM's product are two separate values. The tests compare frames
        // with CurScale(), so the two must agree before the first frame.
        Time::SetTimeScale(TimeM::CurScale());
    }
    void TearDown() override {
        GameFixture::TearDown();
        // The sink points at a member of this fixture and would dangle once the fixture is
        // destroyed.
        Trace::SetSink(nullptr);
        Frame::ClearHooks();
        HInputModule::ClearDT();
        GLevelM::s_StayGameStart = false;
        Content::SetRoot(savedRoot);
        Application::SetDataDir("");
        fs::remove_all(dir);
    }

    // The persistent managers with the remote loading settings, and the loading screen's controller.
    void Make(float fadeIn, float workTime) {
        GameObject* mgr = GameObject::Create("Manager");
        // The settings have to outlive the change from the loading scene to the main scene.
        World::KeepAcrossLoads(mgr);
        ::testing::internal::CaptureStderr(); // no shipped default settings in this content folder
        AppSettingM* s = mgr->AddComponent<AppSettingM>();
        ::testing::internal::GetCapturedStderr();
        // Set before the controller exists, so that its hooks already find these values.
        s->Dat.Loading2.FadeinDur = fadeIn;
        s->Dat.Loading2.WorkTime = workTime;

        GameObject* g = GameObject::Create("Loading");
        screen = g->AddComponent<CanvasGroup>();
        cam = g->AddComponent<Camera>();
        // Built and filled in before it is added: AddComponent on an active object runs the
        // creation hooks inside the call, and they would otherwise meet a controller without its
        // scene path, canvas group and camera.
        auto c = std::make_unique<LoadingSceneM>();
        c->MainScene = "scenes/FakeMain.json";
        c->CanvasGrp = screen;
        c->Cam = cam;
        c->FadeOutDuration = 0.25f;
        ctl = static_cast<LoadingSceneM*>(g->AddComponent(std::move(c)));
    }

    // One frame's view of the start-up.
    struct Snap {
        // True from the frame in which the probe's OnCreate ran, which the tests take as the
        // moment the main scene is activated.
        bool activated;
        // The first frame with this set is taken as the start of the fade-out.
        bool canTouch;
        bool touchBlocked;
        float timeScale;
        float alpha;
        float bar;
        bool depthOnly; // the loading camera clears depth only: the main scene shows behind it
    };
    // Steps up to the given number of frames and records the state after each, so index 0 is the
    // state after the first frame. The result is shorter when the loading scene unloads itself
    // first. The controller is watched through a Ref because the raw pointer in ctl would then
    // dangle.
    std::vector<Snap> Run(int frames) {
        std::vector<Snap> v;
        Ref<LoadingSceneM> c = ctl;
        Ref<Camera> camera = cam;
        for (int i = 0; i < frames && c; ++i) {
            Frames(1);
            // The frame just stepped may have destroyed the controller. The raw screen pointer is
            // read only past this check, since the canvas group sits on the same object.
            if (!c) break;
            v.push_back({MainProbe::s_created, c->CanTouch(), HInputModule::IsDT(), Time::TimeScale(),
                         screen->alpha, c->progBarAmt(),
                         camera && camera->clearFlags == CameraClear::DepthOnly});
        }
        return v;
    }
    // Takes a pointer to member so that one search serves every bool in Snap. Gives -1 when no
    // frame has the flag, so callers must check before using the result as an index.
    static int FirstWhere(const std::vector<Snap>& v, bool Snap::*flag) {
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i].*flag) return static_cast<int>(i);
        return -1;
    }
    // Compares exactly: the fade-in has to end on 1, not merely close to it.
    static int FirstOpaque(const std::vector<Snap>& v) {
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i].alpha == 1.0f) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(LoadingScene, TheLevelsColoursGoOnACopyOfTheMaterialAndAnEmptyTableLeavesItAsAuthored) {
    Make(0.5f, 1.0f);
    MeshRenderer* bg = GameObject::Create("BG")->AddComponent<MeshRenderer>();
    auto authored = std::make_shared<Material>(nullptr);
    authored->SetColor("_Top", Color::White());
    bg->SetMaterial(authored);
    ctl->BGImg = bg;

    LvBGColorTable table;
    ASSERT_TRUE(table.LoadText(TABLE, "bg.json", nullptr));
    struct Case {
        const char* lvID;
        const char* top;
        const char* btm;
    } cases[] = {{"lv-b", "#A0B0C0", "#D0E0F0"}, {"unknown", "#102030", "#405060"}};
    // The second case starts from the material the first one left behind, so colours must be
    // overwritten on a repeated call. The unknown level takes the table's first row.
    for (const Case& c : cases) {
        ASSERT_TRUE(ctl->ApplyBGColor(table, c.lvID));
        const std::shared_ptr<Material>& m = bg->GetMaterial();
        EXPECT_NE(m, authored) << "the shared material is not written";
        EXPECT_EQ(m->GetColor("_Top"), *Color::ParseHex(c.top)) << c.lvID;
        EXPECT_EQ(m->GetColor("_Btm"), *Color::ParseHex(c.btm)) << c.lvID;
    }
    EXPECT_EQ(authored->GetColor("_Top"), Color::White());

    // The authored material is put back so that the check below can compare pointers: with no row
    // to choose, not even a copy may be made.
    bg->SetMaterial(authored);
    LvBGColorTable empty;
    EXPECT_FALSE(ctl->ApplyBGColor(empty, "lv-a"));
    EXPECT_EQ(bg->GetMaterial(), authored);
}

TEST_F(LoadingScene, MainSceneActivatesOnceFadeInAndWorkTimeAreOver) {
    struct Case {
        float workTime;
        // At 60 frames a second a work time of 0.5 s is 30 frames, and the upper limit leaves
        // three more for the steps in between. With no work time, one to three frames remain.
        int minFrames, maxFrames; // from the fade-in's end to the activation
    } cases[] = {{0.0f, 1, 3}, {0.5f, 30, 33}};
    for (const Case& c : cases) {
        // Both cases share one SetUp, so its state is restored by hand. With s_created still true
        // from the first case, the second would seem activated at frame 0.
        ResetAll();
        Time::SetTimeScale(TimeM::CurScale());
        MainProbe::s_created = false;
        Make(0.25f, c.workTime);
        std::vector<Snap> v = Run(200);
        int opaque = FirstOpaque(v), activated = FirstWhere(v, &Snap::activated);
        // 0.25 s is 15 frames, and the fifteenth frame has index 14.
        ASSERT_GE(opaque, 14) << "a quarter second of fade-in at 60 frames a second";
        ASSERT_GE(activated, 0) << "work time " << c.workTime;
        EXPECT_GE(activated - opaque, c.minFrames) << "work time " << c.workTime;
        EXPECT_LE(activated - opaque, c.maxFrames) << "work time " << c.workTime;
    }
}

TEST_F(LoadingScene, TouchesAreBlockedAndTimeFrozenUntilTheFadeOutBegins) {
    Make(0.25f, 0.1f);
    std::vector<Snap> v = Run(300);
    int activated = FirstWhere(v, &Snap::activated), fadeOut = FirstWhere(v, &Snap::canTouch);
    int opaque = FirstOpaque(v);
    // These three also guard the indexing below: each search gives -1 on failure, and v[fadeOut -
    // 1] needs a positive fadeOut.
    ASSERT_GT(opaque, 0);
    ASSERT_GT(activated, opaque);
    ASSERT_GT(fadeOut, activated);
    EXPECT_EQ(MainProbe::s_scaleAtCreate, 0.0f) << "the main scene's objects wake with time frozen";
    for (int i = 0; i < fadeOut; ++i) {
        EXPECT_TRUE(v[i].touchBlocked) << "frame " << i;
        // Time runs normally while the main scene loads, stops in the frame it is activated, and
        // stays at 0 up to the fade-out.
        EXPECT_EQ(v[i].timeScale, i >= activated ? 0.0f : TimeM::CurScale()) << "frame " << i;
        if (i >= opaque) {
            EXPECT_EQ(v[i].alpha, 1.0f) << "the screen stays fully up until the fade-out";
        }
    }
    // Starts one frame late, because the touch flag lasts until the next input phase and may still
    // be set in the frame where the fade-out begins.
    for (size_t i = fadeOut + 1; i < v.size(); ++i) {
        EXPECT_FALSE(v[i].touchBlocked) << "frame " << i;
        EXPECT_EQ(v[i].timeScale, TimeM::CurScale()) << "frame " << i;
    }
    EXPECT_LT(v.back().alpha, v[fadeOut].alpha) << "the fade-out begins with the touches";
    EXPECT_FALSE(v[fadeOut - 1].depthOnly);
    EXPECT_TRUE(v.back().depthOnly) << "the main scene shows behind the fading screen";
    for (size_t i = 1; i < v.size(); ++i) EXPECT_GE(v[i].bar, v[i - 1].bar) << "the bar never goes back";
    EXPECT_GT(v.back().bar, 0.9f);
}

TEST_F(LoadingScene, TheEndReleasesTheFirstLevelAndTheQualityCheckAndUnloadsTheScene) {
    Make(0.1f, 0.0f);
    Ref<LoadingSceneM> c = ctl;
    // Kept only to compare addresses at the end; the scene is gone by then and must not be read
    // through this pointer.
    Scene* loadingScene = ctl->gameObject()->GetScene();
    bool heldWhileFrozen = false, qualityHeld = false;
    for (int i = 0; i < 300 && c; ++i) {
        Frames(1);
        // Both flags are overwritten on each matching frame, so they end with the latest value:
        // this one from the last frame before touches are allowed, the next from the last frame in
        // which the controller still exists, fade-out included.
        if (c && MainProbe::s_created && !c->CanTouch()) heldWhileFrozen = GLevelM::s_StayGameStart;
        if (c && MainProbe::s_created) qualityHeld = QualityM::ST() && QualityM::ST()->IsCancelled();
    }
    EXPECT_FALSE(c) << "the loading scene is unloaded at the end";
    EXPECT_TRUE(heldWhileFrozen) << "the first level waits while the screen is up";
    EXPECT_TRUE(qualityHeld) << "the quality check is held while the screen is up";
    EXPECT_FALSE(GLevelM::s_StayGameStart);
    ASSERT_NE(QualityM::ST(), nullptr);
    EXPECT_FALSE(QualityM::ST()->IsCancelled());
    for (int i = 0; i < World::SceneCount(); ++i) EXPECT_NE(World::GetScene(i), loadingScene);
    EXPECT_EQ(World::ActiveScene()->name, "FakeMain") << "objects made later belong to the main scene";
    EXPECT_NE(trace.find(" loading done\n"), std::string::npos) << trace;
}

} // namespace

TEST_F(LoadingScene, SettingsNotProvidedAreUsedAsTheyStandAndTheScreenStillEnds) {
    Make(-1.0f, -1.0f); // every loading setting "not provided"
    // Make() sets only the fade-in and the work time. The other settings keep -1 because this
    // content folder ships no defaults.
    ASSERT_EQ(LoadingSceneM::ProgBarSpd(), -1.0f);
    ASSERT_EQ(LoadingSceneM::QCPassTime(), -1.0f);
    std::vector<Snap> v = Run(300);
    const int opaque = FirstOpaque(v), activated = FirstWhere(v, &Snap::activated);
    ASSERT_GE(opaque, 0);
    EXPECT_LE(opaque, 2) << "a fade of -1 counts as the shortest fade";
    ASSERT_GE(activated, 0);
    EXPECT_LE(activated - opaque, 3) << "a least showing time of -1 is no wait";
    const int fadeOut = FirstWhere(v, &Snap::canTouch);
    ASSERT_GT(fadeOut, 0);
    // Stops at the fade-out: this test makes no claim about the bar after it.
    for (int i = 0; i < fadeOut; ++i)
        EXPECT_EQ(v[i].bar, 0.0f) << "a negative bar speed holds the bar, frame " << i;
}
