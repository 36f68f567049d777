// The quality rules as a table: frame times, time scales, cancellers, screens and settings in; the level and
// the set applied out, with the trace lines of each change.

#include "../persistence/PersistFixture.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/time/Time.h"
#include "game/core/TimeM.h"
#include "game/rendering/FpsM.h"
#include "game/rendering/GShaderM.h"
#include "game/rendering/PowSaveM.h"
#include "game/rendering/QualityM.h"
#include "game/rendering/ScSizeM.h"
#include "game/rendering/UIDebugInfo.h"

#include <functional>

using namespace engine;

namespace {

// Adds the quality objects to a launched game with a known screen and target rate. Building them
// is left to Start, so that a test can first change the stored settings they begin from.
struct QualityRules : PersistFixture {
    PrefsM* prefs = nullptr;
    QualityM* q = nullptr;

    // The order matters: the screen size is set before ResetScrnData computes from it, and the
    // target rate of 60 is in place before any frame is measured. Launch comes last and supplies
    // the settings that Dvc returns.
    void SetUp() override {
        PersistFixture::SetUp();
        FpsM::ResetStatics();
        ScSizeM::ResetStatics();
        Screen::SetSize(720, 1280);
        ScSizeM::ResetScrnData();
        Application::SetTargetFrameRate(60);
        prefs = Launch();
    }
    // Undoes the process-wide state before the base fixture goes. The table test calls this and
    // SetUp by hand for each row, so both must stand being run repeatedly.
    void TearDown() override {
        GShaderM::ForceGLES2(false);
        Screen::SetSize(720, 1280);
        ScSizeM::ResetStatics();
        FpsM::ResetStatics();
        PersistFixture::TearDown();
    }
    PrefsM::DeviceData& Dvc() { return prefs->Dat->dvc; }

    // The main scene's quality objects, made after the stored settings are in place.
    void Start() {
        GameObject* root = GameObject::Create("Root");
        root->SetTag("Root");
        q = root->AddComponent<QualityM>();
        root->AddComponent<FpsM>();
        root->AddComponent<PowSaveM>();
        Time::SetTimeScale(TimeM::CurScale()); // the game's base scale
    }
    // Frames at a steady rate, each also advancing the screen check as the game's input phase does.
    void Run(double seconds, double fps) {
        // Rounds to the nearest whole frame, so 1.9 s at 30 fps gives 57 frames even if the
        // product comes out slightly below 57.
        int n = static_cast<int>(seconds * fps + 0.5);
        for (int i = 0; i < n; ++i) {
            // Checked before the frame, so that a resize is already known when the quality rules
            // run in that frame.
            ScSizeM::CheckSize();
            Frames(1, 1.0 / fps);
        }
    }
    std::string Set() const { return q->LastQS() ? QualityM::SetName(*q->LastQS()) : "none"; }
    // Counts every occurrence of the text. Callers include the leading space and the line end, so
    // a match can't stop in the middle of a longer line.
    int Count(const std::string& needle) const {
        int n = 0;
        for (size_t at = trace.find(needle); at != std::string::npos; at = trace.find(needle, at + 1)) ++n;
        return n;
    }
};

struct Case {
    const char* name;
    std::function<void(QualityRules&)> before; // stored settings and device, before start
    std::function<void(QualityRules&)> run;    // what happens after start
    int level;                                 // stored automatic level at the end
    const char* set;                           // set applied at the end
};

TEST_F(QualityRules, TableOfRules) {
    const auto none = [](QualityRules&) {};
    // In automatic mode, level -n goes with set qn. A fixed mode leaves the stored level alone and
    // picks the set itself, which is why fixed low ends with level 0 and "q3". Rows that begin on
    // a lower level set LchCntV to 1, so that the bonus of the third launch (-2 to -1 with LchCntV
    // 3) doesn't move the level before the rule under test acts.
    const Case cases[] = {
        {"a fast device keeps the best set", none, [](QualityRules& t) { t.Run(6, 60); }, 0, "q0"},
        {"missed frames step down once per check until the lowest set", none,
         [](QualityRules& t) { t.Run(12, 30); }, -3, "q3"},
        {"no step before the start's cancel timer", none, [](QualityRules& t) { t.Run(1.5, 30); }, 0, "q0"},
        {"at the lowest level no further step",
         [](QualityRules& t) { t.Dvc().DrawQAuto = -3, t.Dvc().LchCntV = 1; },
         [](QualityRules& t) { t.Run(6, 20); }, -3, "q3"},
        {"every third launch starts one level better",
         [](QualityRules& t) { t.Dvc().DrawQAuto = -2, t.Dvc().LchCntV = 3; },
         [](QualityRules& t) { t.Run(1, 60); }, -1, "q1"},
        {"other launches start where they left off",
         [](QualityRules& t) { t.Dvc().DrawQAuto = -2, t.Dvc().LchCntV = 4; },
         [](QualityRules& t) { t.Run(1, 60); }, -2, "q2"},
        {"a registered canceller holds every step", none,
         [](QualityRules& t) {
             // Eight seconds at half the target rate would bring steps down without the canceller.
             // The 1.9 s afterwards end just inside the 2 s of quiet that follow the removal, so
             // the level must still be 0.
             engine::GameObject* who = engine::GameObject::Create("Canceller");
             QualityM::AddCanceller(who);
             t.Run(8, 30);
             QualityM::RemCanceller(who);
             t.Run(1.9, 30); // removal adds 2 s of quiet
         },
         0, "q0"},
        {"paused time holds every step", none,
         [](QualityRules& t) {
             // Set here and not in the row's first function, because Start sets the time scale to
             // the game's base value.
             Time::SetTimeScale(0.0f);
             t.Run(8, 30);
         },
         0, "q0"},
        {"fast-forward holds every step", none,
         [](QualityRules& t) {
             // Twice the game's own base scale, which need not be 1.
             Time::SetTimeScale(2.0f * TimeM::DEFAULT_SCALE);
             t.Run(8, 30);
         },
         0, "q0"},
        {"a collection delays the next check by 2 s", none,
         [](QualityRules& t) {
             // The 2.5 s at full rate get past the cancel timer of the start without a step. The
             // slow stretch of 1.5 s then fits inside the 2 s delay.
             t.Run(2.5, 60);
             QualityM::NoteCollection();
             t.Run(1.5, 20); // the check that sees it only sets the timer; fps falls meanwhile
         },
         0, "q0"},
        {"a smaller screen steps up", [](QualityRules& t) { t.Dvc().DrawQAuto = -2, t.Dvc().LchCntV = 1; },
         [](QualityRules& t) {
             // The level begins at -2. The new screen has a quarter of the pixels (360x640 against
             // 720x1280), and the 3.5 s leave room for one step after the quiet, to -1.
             t.Run(2.5, 60);
             Screen::SetSize(360, 640);
             t.Run(3.5, 60); // 3 s of quiet after a resize, then the step
         },
         -1, "q1"},
        {"a larger screen does not", [](QualityRules& t) { t.Dvc().DrawQAuto = -2, t.Dvc().LchCntV = 1; },
         [](QualityRules& t) {
             // 2.25 times the pixels, with the same timing as the row above. At a full 60 fps
             // there is no reason to step down either, so the level stays at -2.
             t.Run(2.5, 60);
             Screen::SetSize(1080, 1920);
             t.Run(3.5, 60);
         },
         -2, "q2"},
        {"fixed high never changes by itself", [](QualityRules& t) { t.Dvc().DrawQMode = 1; },
         [](QualityRules& t) { t.Run(12, 20); }, 0, "q0"},
        {"fixed low never changes by itself", [](QualityRules& t) { t.Dvc().DrawQMode = 2; },
         [](QualityRules& t) { t.Run(12, 20); }, 0, "q3"},
        {"power saving has its own set and no steps", [](QualityRules& t) { t.Dvc().PowSave = true; },
         [](QualityRules& t) { t.Run(12, 20); }, 0, "powersave"},
        {"a handheld's best is the first set without anti-aliasing",
         [](QualityRules&) { QualityM::s_isHandheld = true; }, [](QualityRules& t) { t.Run(1, 60); }, -2,
         "q2"},
        {"a handheld in high mode uses that set too",
         [](QualityRules& t) { QualityM::s_isHandheld = true, t.Dvc().DrawQMode = 1; },
         [](QualityRules& t) { t.Run(1, 60); }, -2, "q2"},
        {"an OpenGL ES 2 device has nothing to choose and is never measured",
         [](QualityRules&) { GShaderM::ForceGLES2(true); }, [](QualityRules& t) { t.Run(8, 20); }, -3, "q3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row gets a fresh game. The first TearDown closes the SetUp that the test framework
        // ran, and the framework's own TearDown closes the last row.
        TearDown();
        SetUp();
        // The stored settings have to be changed before Start creates the quality objects, or the
        // row would test a change at run time instead.
        c.before(*this);
        Start();
        c.run(*this);
        // Level and set are checked separately because they may differ: with power saving on, the
        // level stays 0 while the set is "powersave".
        EXPECT_EQ(q->qualityAuto(), c.level);
        EXPECT_EQ(Set(), c.set);
    }
}

// The same run as the second row of the table. The total of four, one start and three steps down,
// shows that the many frames in between write nothing.
TEST_F(QualityRules, EachChangeIsTracedOnceWithItsReason) {
    Start();
    Run(12, 30);
    EXPECT_EQ(Count(" quality q0 start\n"), 1) << trace;
    EXPECT_EQ(Count(" quality q1 down\n"), 1) << trace;
    EXPECT_EQ(Count(" quality q2 down\n"), 1) << trace;
    EXPECT_EQ(Count(" quality q3 down\n"), 1) << trace;
    EXPECT_EQ(Count(" quality "), 4) << "no line without a change";
}

TEST_F(QualityRules, ModeButtonsCycleAndPowerSavingSwitchesSets) {
    Start();
    EXPECT_TRUE(q->CanUsePrefMenu());
    // With false the mode goes Auto, Low, High and back to Auto. With true, used further down, it
    // goes the other way, from Auto straight to High.
    q->PrefBtnChangeMode(false);
    EXPECT_EQ(q->CurMode(), QualityM::Mode::Low);
    EXPECT_EQ(Set(), "q3");
    q->PrefBtnChangeMode(false);
    EXPECT_EQ(q->CurMode(), QualityM::Mode::High);
    EXPECT_EQ(Set(), "q0");
    q->PrefBtnChangeMode(false);
    EXPECT_EQ(q->CurMode(), QualityM::Mode::Auto) << "three presses come back to Auto";

    std::vector<std::string> shown;
    // The hook is static and captures the local list by reference, so it has to be cleared again
    // before the list goes out of scope.
    PowSaveM::s_showDialog = [&](std::string_view key) { shown.emplace_back(key); };
    PowSaveM::ST()->SetToggleVal(0, true);
    EXPECT_EQ(Set(), "powersave");
    EXPECT_EQ(shown, std::vector<std::string>{"PowSave"});
    PowSaveM::ST()->SetToggleVal(0, true);
    EXPECT_EQ(shown.size(), 1u) << "no change, no notice";
    // Power saving only covers the mode and doesn't replace it, so switching it off brings back
    // the set of Auto at level 0.
    PowSaveM::ST()->SetToggleVal(0, false);
    EXPECT_EQ(Set(), "q0") << "the mode's set again";
    EXPECT_EQ(Count(" powersave on\n"), 1) << trace;
    EXPECT_EQ(Count(" powersave off\n"), 1) << trace;
    PowSaveM::s_showDialog = nullptr;

    q->PrefBtnChangeMode(true);
    EXPECT_EQ(q->CurMode(), QualityM::Mode::High);
    q->PrefBtnQualityModeReset();
    EXPECT_EQ(q->CurMode(), QualityM::Mode::Auto);
}

TEST_F(QualityRules, FrameRateFollowsRisesFastAndDropsSlowly) {
    // Starts from the target rate of 60 with no frames left to ignore, which the next expectation
    // relies on.
    FpsM::Ignore(0);
    FpsM::Sample(1.0f / 30.0f);
    // A slower frame moves the value by 1/15 of the gap: from 60 towards 30 that is 2, giving 58.
    EXPECT_NEAR(FpsM::FPS(), 60.0f - 30.0f / 15.0f, 1e-3f);
    FpsM::Sample(1.0f / 120.0f);
    // A faster frame closes half of the gap: from 58 towards 120 gives 89.
    EXPECT_NEAR(FpsM::FPS(), (58.0f + 120.0f) * 0.5f, 1e-3f);
    float before = FpsM::FPS();
    // A frame of zero length has no rate, and one of 0.25 s is treated as a stall. Both are
    // skipped, so the value stays at 89.
    FpsM::Sample(0.0f);
    FpsM::Sample(0.25f); // a stall
    EXPECT_EQ(FpsM::FPS(), before);
    FpsM::Ignore(5);
    // Measured, these five frames at 10 fps would pull the value down. Ignored, they leave it at
    // the target of 60.
    for (int i = 0; i < 5; ++i) FpsM::Sample(1.0f / 10.0f);
    EXPECT_EQ(FpsM::FPS(), 60.0f) << "ignored frames measure nothing and start from the target rate";
}

} // namespace

namespace {

TEST_F(QualityRules, FiveQuickTapsToggleTheDiagnosticsPanelWhichShowsRateAndLevel) {
    Start();
    GameObject* panel = GameObject::Create("DebugInfo");
    panel->SetActive(false);
    auto* trigger = GameObject::Create("Trigger")->AddComponent<UIActivateDebugInfo>();
    trigger->debugInfo = panel;
    // The times are passed in, so the 1.5 s window can be tested without running frames.
    for (float t : {0.0f, 0.3f, 0.6f, 0.9f}) trigger->Tap(t);
    EXPECT_FALSE(panel->ActiveSelf()) << "four taps are not enough";
    trigger->Tap(1.6f); // 1.6 s after the first: the first is dropped
    EXPECT_FALSE(panel->ActiveSelf());
    // The taps at 0.3, 0.6, 0.9 and 1.6 remain.
    EXPECT_EQ(trigger->tchTime.size(), 4u);
    trigger->Tap(1.7f); // 0.3 .. 1.7: five taps within 1.5 s
    EXPECT_TRUE(panel->ActiveSelf());
    // The list is emptied after a toggle, so the next one needs five new taps.
    EXPECT_TRUE(trigger->tchTime.empty());

    // The taps above made the panel active, so the texts placed under it are updated by the frames
    // that follow. Each Text is in place before the component that fills it is added.
    auto* quality = GameObject::Create("Q", panel);
    auto* qText = quality->AddComponent<Text>();
    quality->AddComponent<UIDebugText_Quality>();
    auto* fps = GameObject::Create("F", panel);
    auto* fText = fps->AddComponent<Text>();
    fps->AddComponent<UIDebugText_FpsCounter>();
    auto* info = GameObject::Create("I", panel);
    auto* iText = info->AddComponent<Text>();
    info->AddComponent<UIDebugText_Info>();
    Run(0.1, 60);
    EXPECT_EQ(qText->text, "0");
    EXPECT_EQ(fText->text, "60");
    EXPECT_EQ(iText->text, "BuildNo." + Application::Version());
    // The level is shown without its sign, so -2 appears as "2".
    q->SetQualityAuto(-2);
    Run(0.1, 60);
    EXPECT_EQ(qText->text, "2");
    q->PrefBtnChangeMode(true);
    Run(0.1, 60);
    EXPECT_EQ(qText->text, "HQ");
    // High mode is still chosen at this point, and the panel shows power saving in its place.
    PowSaveM::ST()->Change(true, true);
    Run(0.1, 60);
    EXPECT_EQ(qText->text, "PS");
}

} // namespace
