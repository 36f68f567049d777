// Background scene loads: work spread over frames, progress that tells the truth, activation held back.

#include "engine/core/SceneLoad.h"

#include "Recorder.h"
#include "engine/core/Content.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

namespace engine::test {
namespace {

// Holds a reference to another root; records when it is resolved and when its hooks run.
struct AsyncLink : Component {
    // Logs whether the reference was already set when OnAfterLoad ran, which shows that references
    // are resolved first.
    Ref<GameObject> target;
    void OnAfterLoad() override {
        Log().push_back(std::string("link.AfterLoad ") + (target ? "set" : "null"));
    }
    void OnCreate() override { Log().push_back("link.Create"); }
    static void Reflect(TypeBuilder<AsyncLink>& b) { b.Field("target", &AsyncLink::target); }
};
// Must have run before a scene that names this type is loaded, since components are created by
// their registered name.
const bool s_linkRegistered = RegisterComponent<AsyncLink>("AsyncLink");

struct SceneLoad : EngineFixture {
    void SetUp() override {
        EngineFixture::SetUp();
        // Set after the base SetUp, so the scene files named in the tests are looked up among the
        // test fixtures.
        Content::SetRoot(std::string(DRIPDALE_TEST_DIR) + "/fixtures");
    }
    // Compares whole entries, so "a.Create" does not match a longer entry that contains it.
    static bool Has(const std::vector<std::string>& log, const std::string& entry) {
        return std::find(log.begin(), log.end(), entry) != log.end();
    }
};

TEST_F(SceneLoad, HeldLoadBuildsOverFramesThenActivatesWhenAllowed) {
    Scene* before = World::ActiveScene();
    auto op = SceneLoads::LoadAsync("async-scene.json");
    // Set before the first frame, so the load cannot activate on its own; no work has been done
    // yet and progress is still 0.
    op->allowSceneActivation = false;
    EXPECT_EQ(op->progress(), 0.0f);

    // Parse, three roots, resolve: five frames, each moving the progress on, none of them past 0.9.
    std::vector<float> seen;
    for (int i = 0; i < 5; ++i) {
        Frame();
        seen.push_back(op->progress());
    }
    // Starts at the second sample, because each frame is compared with the one before it.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]) << "frame " << i;
    EXPECT_FLOAT_EQ(seen.back(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(World::Find("A"), nullptr) << "nothing is in a scene before activation";
    std::vector<std::string> log = TakeLog();
    EXPECT_TRUE(Has(log, "link.AfterLoad set")) << "references across roots are resolved before activation";
    // OnAfterLoad belongs to building and has run by now, while OnCreate belongs to activation and
    // must wait.
    EXPECT_FALSE(Has(log, "a.Create"));
    EXPECT_FALSE(Has(log, "link.Create"));

    // Extra frames must change nothing: progress stays put and no hook runs, however long the load
    // is held.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_FLOAT_EQ(op->progress(), 0.9f) << "a held load waits at 0.9";
    EXPECT_TRUE(TakeLog().empty());

    // The flag may be changed at any point while the load waits; the next frame acts on it.
    op->allowSceneActivation = true;
    Frame();
    // Asserted because the lines below use the finished scene.
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(op->progress(), 1.0f);
    ASSERT_NE(op->scene(), nullptr);
    EXPECT_TRUE(op->report().Ok()) << op->report().Joined();
    EXPECT_EQ(op->scene()->name, "Async");
    // Counts the inactive root too: it belongs to the scene although its hooks did not run.
    EXPECT_EQ(op->scene()->RootCount(), 3);
    EXPECT_EQ(World::ActiveScene(), before) << "an additive load leaves the active scene as it was";
    // AsyncLink logs just AfterLoad and Create, so the lack of a link.Enable entry says nothing
    // about whether it was enabled.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"a.Create", "a.Enable", "link.Create", "child.Create",
                                                   "child.Enable"}))
        << "hooks run in tree order at activation; the inactive root stays unhooked";
    Frame();
    log = TakeLog();
    // Guards the two indexed reads below against a short log.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "a.Start") << "the activated objects start in the next frame";
    EXPECT_EQ(log[1], "child.Start");
    // The engine's list lets go of the load even though the test still holds op.
    EXPECT_EQ(SceneLoads::RunningCount(), 0) << "finished loads are forgotten";
}

TEST_F(SceneLoad, UnheldLoadActivatesRightAfterItsLastBuildStep) {
    auto op = SceneLoads::LoadAsync("async-scene.json");
    int frames = 0;
    // The cap of 20 frames turns a load that does not finish into a failed expectation instead of
    // an endless loop.
    while (!op->isDone() && frames < 20) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 6) << "parse, three roots, resolve, activate";
    EXPECT_NE(World::Find("B/Child"), nullptr);
}

TEST_F(SceneLoad, UnusableFilesFinishAtOnceWithTheirErrorsAndNoScene) {
    struct Case {
        const char* path;
        const char* says;
        bool scene;
    } cases[] = {
        {"absent.json", "absent.json", false},
        {"door.json", "not a scene", false},
        {"async-broken.json", "field `target`: no object at path 'Nowhere'", true},
    };
    // The first two files give no scene at all. The third is a usable scene with one reference
    // that cannot be resolved, so it finishes with both a scene and an error.
    for (const Case& c : cases) {
        auto op = SceneLoads::LoadAsync(c.path);
        for (int i = 0; i < 10 && !op->isDone(); ++i) Frame();
        // Asserted, so that a load still running after ten frames is not inspected further.
        ASSERT_TRUE(op->isDone()) << c.path;
        EXPECT_EQ(op->progress(), 1.0f) << c.path;
        EXPECT_EQ(op->scene() != nullptr, c.scene) << c.path << ": a scene with bad fields still loads";
        EXPECT_NE(op->report().Joined().find(c.says), std::string::npos) << op->report().Joined();
    }
}

TEST_F(SceneLoad, ResetDropsAHeldLoadWithoutRunningItsHooks) {
    auto op = SceneLoads::LoadAsync("async-scene.json");
    op->allowSceneActivation = false;
    // Five frames build the scene and the sixth passes while it is held, so the objects exist but
    // are not active.
    for (int i = 0; i < 6; ++i) Frame();
    // Clears the AfterLoad entries that building wrote, so the final check sees just what dropping
    // the load causes.
    TakeLog();
    World::Reset();
    EXPECT_EQ(SceneLoads::RunningCount(), 0);
    // World::Reset makes the engine forget the load, but the test still holds it. Letting go here
    // comes before the log is read, so hooks run by either step would show.
    op.reset();
    EXPECT_TRUE(TakeLog().empty()) << "objects never activated are freed without hooks";
}

} // namespace
} // namespace engine::test
