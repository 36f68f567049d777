/*
 * Pins down when component hooks run and in which order, across creation, activation, frames,
 * scene loads and destruction. Tests build small object trees, attach Recorders and drive frames
 * by hand, then compare the shared log with the exact sequence expected. TakeLog empties the log,
 * so each comparison covers what happened since the previous one. Some tests act from inside a
 * hook, to check that the engine's walks survive changes made under them.
 */
#include "Recorder.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace engine;
using namespace engine::test;
using Strings = std::vector<std::string>;

namespace {

// The active flag is set before a test adds components, so a component added to an object made
// inactive logs nothing yet.
GameObject* Make(const std::string& name, GameObject* parent = nullptr, bool active = true) {
    GameObject* g = GameObject::Create(name, parent);
    g->SetActive(active);
    return g;
}
} // namespace

using Lifecycle = EngineFixture;

TEST_F(Lifecycle, HooksRunInOrderThroughAFrameAndDestruction) {
    GameObject* a = Make("A");
    a->AddComponent<Recorder>();
    // On an active object, Create and Enable run inside AddComponent; Start waits for the next
    // frame.
    EXPECT_EQ(TakeLog(), (Strings{"A.Create", "A.Enable"}));
    // The fixed step is as long as the frame, so each frame below is expected to hold one step.
    Time::SetFixedDeltaTime(1.0f / 60.0f);
    Frame(1.0 / 60.0);
    EXPECT_EQ(TakeLog(),
              (Strings{"A.Start", "A.Fixed", "A.Update", "A.Late"})); // started before its first step
    Frame(1.0 / 60.0);
    EXPECT_EQ(TakeLog(), (Strings{"A.Fixed", "A.Update", "A.Late"}));
    World::Destroy(a);
    EXPECT_TRUE(TakeLog().empty()); // deferred to the end of the frame
    Frame();
    EXPECT_EQ(TakeLog(), (Strings{"A.Fixed", "A.Update", "A.Late", "A.Disable", "A.Destroy"}));
    // The live list may hold null entries, so those are subtracted: what remains must be zero
    // components.
    EXPECT_EQ(World::LiveComponents().size() -
                  std::count(World::LiveComponents().begin(), World::LiveComponents().end(), nullptr),
              0u);
}

TEST_F(Lifecycle, InactiveObjectsWaitForActivationAndDeactivationDisablesTheSubtree) {
    GameObject* root = Make("Root", nullptr, false);
    GameObject* child = Make("Child", root);
    GameObject* off = Make("Off", root, false);
    root->AddComponent<Recorder>();
    child->AddComponent<Recorder>();
    off->AddComponent<Recorder>();
    EXPECT_TRUE(TakeLog().empty());

    root->SetActive(true);
    // Off is missing because its own flag is still false; activating a parent does not override
    // that. Parents come before children.
    EXPECT_EQ(TakeLog(), (Strings{"Root.Create", "Root.Enable", "Child.Create", "Child.Enable"}));
    root->SetActive(false);
    EXPECT_EQ(TakeLog(), (Strings{"Root.Disable", "Child.Disable"}));
    root->SetActive(true);
    EXPECT_EQ(TakeLog(), (Strings{"Root.Enable", "Child.Enable"})); // Create only once

    // Destroying an object that never became active runs neither OnDisable nor OnDestroy on it.
    World::DestroyImmediate(root);
    // The whole subtree is disabled before the first OnDestroy runs, so a component's OnDestroy
    // finds its relatives already disabled.
    EXPECT_EQ(TakeLog(), (Strings{"Root.Disable", "Child.Disable", "Root.Destroy", "Child.Destroy"}));
}

TEST_F(Lifecycle, AChildMovingItselfAwayInItsCreationHookDoesNotHideItsNextSibling) {
    GameObject* root = Make("Root", nullptr, false);
    GameObject* ball = Make("Ball", root);
    GameObject* plate = Make("Plate", ball);
    GameObject* figure = Make("Figure", ball);
    auto* r = plate->AddComponent<Recorder>();
    // Plate is Ball's first child and leaves while Ball's children are being activated. Figure
    // then moves from index 0 + 1 to index 0, and a plain walk by index would step over it.
    r->onHook = [root](Recorder& self, const std::string& hook) {
        if (hook == "Create") self.gameObject()->SetParent(root, true);
    };
    figure->AddComponent<Recorder>();
    root->SetActive(true);
    Strings log = TakeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "Figure.Create"), log.end());
    // Plate now sits under Root as well, where the same activation could meet it a second time;
    // Create must still run once.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Plate.Create"), 1);
    EXPECT_EQ(plate->Parent(), root);
}

TEST_F(Lifecycle, DisabledComponentGetsNoUpdateAndStartsOnlyWhenEnabled) {
    GameObject* a = Make("A");
    auto* r = a->AddComponent<Recorder>();
    r->SetEnabled(false);
    // Drops the Create, Enable and Disable entries of the setup.
    TakeLog();
    Frame();
    EXPECT_EQ(TakeLog(), Strings{}) << "a component disabled before its first frame does not start";
    r->SetEnabled(true);
    Frame();
    // Enable is logged by SetEnabled itself, the rest by the frame. Create is absent because it
    // ran when the component was added.
    EXPECT_EQ(TakeLog(), (Strings{"A.Enable", "A.Start", "A.Fixed", "A.Update", "A.Late"}));
}

TEST_F(Lifecycle, RefsReadNullOnceTheTargetIsDestroyed) {
    GameObject* a = Make("A");
    auto* r = a->AddComponent<Recorder>();
    Ref<GameObject> ra = a;
    Ref<Recorder> rr = r;
    World::Destroy(a);
    EXPECT_EQ(ra.Get(), a) << "still alive until the end of the frame";
    EXPECT_TRUE(a->IsDestroyRequested());
    // Runs just the last phase of a frame, where requested destructions are carried out.
    World::RunEndOfFrame();
    EXPECT_EQ(ra.Get(), nullptr);
    EXPECT_EQ(rr.Get(), nullptr);
    EXPECT_FALSE(rr);
}

TEST_F(Lifecycle, DestroyingDuringUpdateIsSafeAndComponentsAddedInUpdateStartNextFrame) {
    Time::SetFixedDeltaTime(1.0f); // no physics steps in these frames
    GameObject* a = Make("A");
    GameObject* b = Make("B");
    auto* ra = a->AddComponent<Recorder>();
    b->AddComponent<Recorder>();
    // Gets both Starts out of the way, so the next frame's log begins with Update.
    Frame();
    TakeLog();
    ra->onHook = [&](Recorder&, const std::string& hook) {
        if (hook != "Update") return;
        World::DestroyImmediate(b); // the other one, mid-iteration
        GameObject* c = Make("C");
        c->AddComponent<Recorder>();
    };
    Frame();
    // B has no Update or Late, since it was destroyed before its turn. C is created and enabled at
    // once but gets neither Update nor Late in the frame that made it.
    EXPECT_EQ(TakeLog(), (Strings{"A.Update", "B.Disable", "B.Destroy", "C.Create", "C.Enable", "A.Late"}));
    // Without this the next Update would destroy b again through a pointer to a dead object and
    // add another C.
    ra->onHook = nullptr;
    Frame();
    Strings log = TakeLog();
    EXPECT_EQ(log[0], "C.Start");
}

TEST_F(Lifecycle, AComponentEnabledFromAnothersStartStartsAndUpdatesInThatFrame) {
    Time::SetFixedDeltaTime(1.0f); // no physics steps: one start pass in the frame
    GameObject* a = Make("A");
    GameObject* b = Make("B", nullptr, false);
    GameObject* c = Make("C", nullptr, false);
    auto* ra = a->AddComponent<Recorder>();
    auto* rb = b->AddComponent<Recorder>();
    c->AddComponent<Recorder>();
    // B and C are inactive so far, so their Create and Enable must also happen within this start
    // pass.
    ra->onHook = [&](Recorder&, const std::string& hook) {
        if (hook == "Start") b->SetActive(true);
    };
    rb->onHook = [&](Recorder&, const std::string& hook) {
        if (hook == "Start") c->SetActive(true); // a chain: enabled from a Start that was itself late
    };
    TakeLog();
    Frame();
    // All three Starts come before the first Update: the start pass goes on until the components
    // enabled during it have started too.
    EXPECT_EQ(TakeLog(),
              (Strings{"A.Start", "B.Create", "B.Enable", "B.Start", "C.Create", "C.Enable", "C.Start",
                       "A.Update", "B.Update", "C.Update", "A.Late", "B.Late", "C.Late"}));
}

TEST_F(Lifecycle, ApplicationEventsReachEnabledComponents) {
    GameObject* a = Make("A");
    a->AddComponent<Recorder>();
    GameObject* b = Make("B");
    // B is disabled before the log is cleared, so an entry from it below would mean an event
    // reached a disabled component.
    b->AddComponent<Recorder>()->SetEnabled(false);
    Frame();
    TakeLog();
    World::SendAppFocus(false);
    World::SendAppPause(true);
    World::SendAppPause(false);
    World::SendAppFocus(true);
    World::SendAppQuit();
    EXPECT_EQ(TakeLog(), (Strings{"A.Blur", "A.Pause", "A.Resume", "A.Focus", "A.Quit"}));
}

TEST_F(Lifecycle, RoutinesStopWhenTheirComponentIsDisabled) {
    GameObject* a = Make("A");
    auto* r = a->AddComponent<Recorder>();
    int ticks = 0;
    // The routine keeps a reference to the counter in its frame, so ticks has to outlive the
    // routine.
    auto loop = [](int& n) -> Routine {
        while (true) {
            ++n;
            co_await WaitFrame();
        }
    };
    r->StartRoutine(loop(ticks));
    EXPECT_EQ(ticks, 1) << "a routine runs at once up to its first wait";
    Frame();
    Frame();
    // One tick from StartRoutine plus one for each of the two frames.
    EXPECT_EQ(ticks, 3);
    r->SetEnabled(false);
    Frame();
    EXPECT_EQ(ticks, 3);
    // Disabling removes the routine rather than pausing it, so nothing is left registered for the
    // component.
    EXPECT_EQ(Routines::CountFor(r), 0);
}

TEST_F(Lifecycle, TransformsComposeThroughParentsAndKeepWorldPoseOnReparent) {
    GameObject* p = Make("P");
    GameObject* c = Make("C", p);
    p->transform()->SetLocalPosition({2, 0, 0});
    p->transform()->SetLocalEulerAngles({0, 90, 0}); // +z turns toward +x
    p->transform()->SetLocalScale(glm::vec3(2.0f));
    c->transform()->SetLocalPosition({0, 0, 1});
    // Worked through: the local point (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0), then
    // moved by the parent's (2, 0, 0) to (4, 0, 0).
    glm::vec3 w = c->transform()->Position();
    EXPECT_NEAR(w.x, 4.0f, 1e-5f);
    EXPECT_NEAR(w.z, 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(c->transform()->Forward() - glm::vec3(1, 0, 0)), 0.0f, 1e-5f);

    // The true asks for the world pose to be kept, so the local values must take over what the
    // parent contributed, such as its scale of 2.
    c->SetParent(nullptr, true);
    EXPECT_NEAR(glm::length(c->transform()->Position() - w), 0.0f, 1e-5f);
    EXPECT_NEAR(c->transform()->LocalScale().x, 2.0f, 1e-5f);
    // The inverse undoes the steps backwards: (4, 0, 0) less (2, 0, 0) is (2, 0, 0), turned back
    // it is (0, 0, 2), and divided by 2 it is (0, 0, 1).
    glm::vec3 back = p->transform()->InverseTransformPoint(w);
    EXPECT_NEAR(glm::length(back - glm::vec3(0, 0, 1)), 0.0f, 1e-5f);
    EXPECT_EQ(p->Find(""), p);
    // C left P in the reparenting above, so a search below P no longer finds it.
    EXPECT_EQ(p->Find("C"), nullptr);
}

TEST_F(Lifecycle, ScenesLoadAdditivelyAndPersistentObjectsSurviveASingleLoad) {
    Scene* first = World::CreateScene("First", false);
    GameObject* keep = Make("Keep");
    keep->AddComponent<Recorder>();
    GameObject* drop = Make("Drop");
    drop->AddComponent<Recorder>();
    // Moves the object out of the scene it was made in, which is why the later load leaves it
    // alone.
    World::KeepAcrossLoads(keep);
    EXPECT_EQ(keep->GetScene(), World::PersistentScene());
    EXPECT_EQ(drop->GetScene(), first);

    Scene* extra = World::CreateScene("Extra", true);
    EXPECT_EQ(World::ActiveScene(), first) << "an additive scene does not take over";
    (void)extra;
    // Clears the creation entries, so the next comparison shows just what the second load
    // destroys.
    TakeLog();
    World::CreateScene("Second", false);
    // Lets the destructions caused by the load finish; the log is read after this phase.
    World::RunEndOfFrame();
    EXPECT_EQ(TakeLog(), (Strings{"Drop.Disable", "Drop.Destroy"}));
    // Drop's Recorder is gone, so the search by type can find just the one on the kept object.
    EXPECT_EQ(World::FindObjectOfType<Recorder>()->gameObject(), keep);
    EXPECT_EQ(World::ActiveScene()->name, "Second");
}
