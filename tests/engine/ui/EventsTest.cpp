/*
 * Exercises the path from an input module through the event system to handlers on game objects,
 * plus the per-pointer records that travel with the events. Test components append a line to one
 * shared log, and the tests compare the whole log, so a missing, extra or misplaced call fails.
 * Fixture tests start with that log empty. The pointer table and velocity tests stand apart from
 * it and check the records directly.
 */
#include "UiFixture.h"
#include "engine/ui/EventSystem.h"

#include <functional>
#include <gtest/gtest.h>

using namespace engine;
using namespace engine::test;

namespace {

// The log is static, so it outlives each test; EventsTest::SetUp empties it, and tests clear it
// again midway to look at one step alone.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Takes presses and drags, and logs them as "<label>.<event>".
struct Pad : Component, IPointerDownHandler, IDragHandler {
    std::string label;
    // Runs after the press is logged, so a handler that destroys or disables others still leaves
    // its own line. It may be left empty.
    std::function<void()> onDown;
    explicit Pad(std::string l = "pad") : label(std::move(l)) {}
    void OnPointerDown(PointerEventData& e) override {
        Calls().push_back(label + ".down" + std::to_string(e.pointerId));
        if (onDown) onDown();
    }
    void OnDrag(PointerEventData&) override { Calls().push_back(label + ".drag"); }
};

// Implements no handler interface; it sits between two Pads to show that dispatch steps over such
// components.
struct Plain : Component {};

struct EventsTest : UiFixture {
    void SetUp() override {
        UiFixture::SetUp();
        Calls().clear();
    }
};

TEST_F(EventsTest, ExecuteDeliversToEveryEnabledImplementerOnThatObjectOnly) {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* target = GameObject::Create("Target", parent);
    GameObject* child = GameObject::Create("Child", target);
    parent->AddComponent<Pad>("parent");
    target->AddComponent<Pad>("first");
    target->AddComponent<Plain>();
    target->AddComponent<Pad>("off")->SetEnabled(false);
    target->AddComponent<Pad>("second");
    child->AddComponent<Pad>("child");
    PointerEventData data;
    data.pointerId = 3;

    EXPECT_TRUE(
        ExecuteEvents::Execute<IPointerDownHandler>(target, data, &IPointerDownHandler::OnPointerDown));
    // Handlers run in the order they were added. The disabled Pad is skipped, and the Pads on the
    // parent and child hear nothing, because Execute neither climbs nor descends. The 3 is the
    // pointerId set above.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"first.down3", "second.down3"}));
    EXPECT_TRUE(ExecuteEvents::HasEnabledHandler<IDragHandler>(target));
    EXPECT_FALSE(ExecuteEvents::HasEnabledHandler<IEndDragHandler>(target));
    // The result tells whether a handler was called: it is false when no component implements the
    // interface, and also for a null target.
    EXPECT_FALSE(ExecuteEvents::Execute<IEndDragHandler>(target, data, &IEndDragHandler::OnEndDrag));
    EXPECT_FALSE(
        ExecuteEvents::Execute<IPointerDownHandler>(nullptr, data, &IPointerDownHandler::OnPointerDown));
    // The search starts at the object itself and then climbs its parents, giving null when none of
    // them handles the event.
    EXPECT_EQ(ExecuteEvents::GetEventHandler<IDragHandler>(child), child);
    EXPECT_EQ(ExecuteEvents::GetEventHandler<IBeginDragHandler>(child), nullptr);

    // Components of an inactive object are not enabled handlers.
    target->SetActive(false);
    Calls().clear();
    EXPECT_FALSE(ExecuteEvents::HasEnabledHandler<IPointerDownHandler>(target));
    EXPECT_FALSE(
        ExecuteEvents::Execute<IPointerDownHandler>(target, data, &IPointerDownHandler::OnPointerDown));
    EXPECT_TRUE(Calls().empty());
    // Deactivating Target also makes Child inactive, so the Pad on Child no longer counts. The
    // search passes both and stops at Parent.
    EXPECT_EQ(ExecuteEvents::GetEventHandler<IPointerDownHandler>(child), parent);
}

TEST_F(EventsTest, AHandlerThatDestroysOrDisablesAnotherStopsItsCall) {
    GameObject* target = GameObject::Create("Target");
    Pad* first = target->AddComponent<Pad>("first");
    Pad* second = target->AddComponent<Pad>("second");
    Pad* third = target->AddComponent<Pad>("third");
    first->onDown = [&] {
        // Happens while Execute is still working through this object's handlers, so it must check
        // that each one is still alive and enabled just before calling it. Calling from a list
        // gathered beforehand without that check would reach a destroyed component.
        World::DestroyImmediate(second);
        third->SetEnabled(false);
    };
    PointerEventData data;
    EXPECT_TRUE(
        ExecuteEvents::Execute<IPointerDownHandler>(target, data, &IPointerDownHandler::OnPointerDown));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"first.down0"}));
}

TEST(PointerEventTable, RecordsAreMadeOnceFoundRemovedAndWalkedInIdOrder) {
    PointerEventTable table;
    bool created = false;
    // This reference is held while another record is added, so the table must not move its records
    // when it grows.
    PointerEventData& a = table.GetOrCreate(7, created);
    EXPECT_TRUE(created);
    EXPECT_EQ(a.pointerId, 7);
    a.position = {10, 20};
    table.GetOrCreate(-1, created); // the mouse's id
    EXPECT_TRUE(created);
    PointerEventData& again = table.GetOrCreate(7, created);
    EXPECT_FALSE(created);
    EXPECT_EQ(&again, &a);
    EXPECT_EQ(again.position, glm::vec2(10, 20));
    EXPECT_EQ(table.Count(), 2);
    EXPECT_EQ(table.Find(7), &a); // still the same record after another was added
    // Id 7 was added before -1, so getting -1 first shows that the walk follows ids and not the
    // order of insertion.
    std::vector<int> ids;
    for (auto& [id, rec] : table.Records()) ids.push_back(rec.pointerId);
    EXPECT_EQ(ids, (std::vector<int>{-1, 7}));

    EXPECT_TRUE(table.Remove(7));
    EXPECT_FALSE(table.Remove(7));
    EXPECT_EQ(table.Find(7), nullptr);
    // Removal ended the old record, so a and again must not be used from here on. The new one
    // starts with a zero position instead of the {10, 20} stored earlier. The && matters: its left
    // side runs first, so created is read after GetOrCreate has set it.
    EXPECT_TRUE(table.GetOrCreate(7, created).position == glm::vec2(0, 0) && created);
    table.Clear();
    EXPECT_EQ(table.Count(), 0);
}

// Logs its three lifecycle calls, so the tests can see when the event system switches modules and
// in which order.
struct Module : BaseInputModule {
    std::string label;
    explicit Module(std::string l = "module") : label(std::move(l)) {}
    void Process() override { Calls().push_back(label + ".process"); }
    void ActivateModule() override { Calls().push_back(label + ".activate"); }
    void DeactivateModule() override { Calls().push_back(label + ".deactivate"); }
};

TEST_F(EventsTest, ProcessAllRunsTheCurrentSystemsFirstEnabledModuleOncePerCall) {
    EXPECT_EQ(EventSystem::Current(), nullptr);
    EventSystem::ProcessAll(); // nothing to run

    GameObject* g = GameObject::Create("EventSystem");
    auto* es = g->AddComponent<EventSystem>();
    Module* a = g->AddComponent<Module>("a");
    g->AddComponent<Module>("b");
    GameObject* other = GameObject::Create("Other");
    other->AddComponent<EventSystem>();
    other->AddComponent<Module>("other");
    // Module a was added first but is disabled before the first ProcessAll, so the choice falls to
    // b.
    a->SetEnabled(false);
    EXPECT_EQ(EventSystem::Current(), es);
    EventSystem::ProcessAll();
    EventSystem::ProcessAll();
    // Activation happens once, when the module is taken up, while processing happens on each call.
    // The module named other stays silent because its event system is not the current one.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"b.activate", "b.process", "b.process"}));

    Calls().clear();
    a->SetEnabled(true);
    EventSystem::ProcessAll();
    // The choice is made anew on each call, so a takes over as soon as it is enabled. The outgoing
    // module is deactivated before the new one is activated, and a is processed in that same call.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"b.deactivate", "a.activate", "a.process"}));
    EXPECT_EQ(es->CurrentInputModule(), a);

    es->SetSelectedGameObject(other);
    EXPECT_EQ(es->CurrentSelectedGameObject(), other);
    es->ClearSelection();
    EXPECT_EQ(es->CurrentSelectedGameObject(), nullptr);
    es->SetSelectedGameObject(other);
    World::DestroyImmediate(other); // the selection reads as null once its object is gone
    EXPECT_EQ(es->CurrentSelectedGameObject(), nullptr);

    Calls().clear();
    es->SetEnabled(false);
    // The module is let go at once, without waiting for another ProcessAll. Current() is null
    // afterwards because the second event system was destroyed along with Other.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a.deactivate"}));
    EXPECT_EQ(EventSystem::Current(), nullptr);
}

// A module for another platform: updated every frame, never taken up.
struct Unsupported : Module {
    using Module::Module;
    void UpdateModule() override { Calls().push_back(label + ".update"); }
    bool IsModuleSupported() const override { return false; }
};

TEST_F(EventsTest, EveryModuleIsUpdatedEachFrameAndOnlySupportedOnesAreTakenUp) {
    GameObject* g = GameObject::Create("EventSystem");
    g->AddComponent<EventSystem>();
    g->AddComponent<Unsupported>("u");
    g->AddComponent<Module>("m");
    EventSystem::ProcessAll();
    // Updating comes before the choice of module, so u logs its update even though m is the one
    // taken up. Module does not override UpdateModule, which is why m leaves no update line.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"u.update", "m.activate", "m.process"}));
}

} // namespace

TEST(PointerVelocity, FollowsASteadyDragWithinAFewFramesAndSettlesWhenStill) {
    PointerEventData p;
    // The velocity is smoothed over frames, so it needs some to catch up. Ten units in 1/60 of a
    // second is 600 a second, and 20 frames must bring it within 1 of that.
    for (int i = 0; i < 20; ++i) {
        p.delta = {10.0f, -5.0f}; // a steady drag at 60 frames a second
        p.UpdateVelocity(1.0f / 60.0f);
    }
    EXPECT_NEAR(p.velocity.x, 600.0f, 1.0f);
    EXPECT_NEAR(p.velocity.y, -300.0f, 0.5f);
    p.delta = {0.0f, 0.0f};
    for (int i = 0; i < 6; ++i) p.UpdateVelocity(1.0f / 60.0f);
    // Six still frames, a tenth of a second, must bring the speed below 120, a fifth of what it
    // was.
    EXPECT_LT(p.velocity.x, 600.0f * 0.2f);
    p.UpdateVelocity(0.0f); // a frame that took no time changes nothing
    // With no movement and no time, a plain delta / time would be 0/0, a NaN that would then stay
    // in the smoothed value.
    EXPECT_TRUE(std::isfinite(p.velocity.x));

    GameObject* g = GameObject::Create("View");
    // One call makes the object the target of both the press and the drag.
    p.Capture(g);
    EXPECT_EQ(p.pointerPress.Get(), g);
    EXPECT_EQ(p.pointerDrag.Get(), g);
}
