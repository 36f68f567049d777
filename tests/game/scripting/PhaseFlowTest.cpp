// The phase engine's flow rules, on probe phases that record their calls: step order with shared steps and
// anchors, skipped steps, the end of a group, comments, starts while inactive, invalidation, destruction
// and reverting.

#include "ScriptFixture.h"
#include "game/core/TwHelper.h"
#include "game/scripting/PhaseKinds.h"

using namespace engine;
using namespace GOAP;

namespace {
// Registration runs during static initialisation, so the loader can resolve these names in JSON
// before a test starts. PHTplTest.cpp and PhaseKindsTest.cpp use the same type names without
// registering them themselves.
const bool s_regProbe = RegisterComponent<PHProbe, Phase>("PHProbe");
const bool s_regSwProbe = RegisterComponent<SWProbe, Switch>("SWProbe");

using PhaseFlow = ScriptFixture;

// Text is joined without escaping: memo must not hold quotes, and extra is a list of JSON members
// without a leading comma, such as "fin": 3.
std::string Probe(const std::string& memo, int step, const std::string& extra = "") {
    return R"({"type": "PHProbe", "_memo": ")" + memo + R"(", "_phIdx": )" + std::to_string(step) +
           (extra.empty() ? "" : ", " + extra) + "}";
}
// Unlike the extra of Probe, more lands directly after the name and must bring its own leading
// comma.
std::string Obj(const std::vector<std::string>& comps, const std::string& more = "") {
    std::string s = R"({"name": "Gimmick")" + more + R"(, "components": [)";
    for (size_t i = 0; i < comps.size(); ++i) s += (i ? ", " : "") + comps[i];
    return s + "]}";
}

TEST_F(PhaseFlow, TheLongestPhaseAnchorsItsStepStartsLastAndMovesTheGroupOn) {
    GameObject* g = Make(Obj({Probe("a", 0, "\"fin\": 3"), Probe("b", 0, "\"fin\": 2"), Probe("c", 1)}));
    auto* a = Nth<PHProbe>(g, 0);
    auto* b = Nth<PHProbe>(g, 1);
    EXPECT_TRUE(a->IsAnchor(false));
    EXPECT_FALSE(b->IsAnchor(false));
    EXPECT_EQ(a->MaxPhIdx(), 1);
    Frames(1);
    EXPECT_EQ(Log(), "b nom, a nom"); // the anchor starts last
    // Only the anchor's End moves the group, so the index stays at 0 although b has finished.
    b->End();                         // not the anchor: nothing happens
    EXPECT_EQ(a->CurrentIdx(), 0);
    a->End();
    // On leaving step 0 the phase that did not end the step itself gets its "other" call, and this
    // comes before the next step starts.
    EXPECT_EQ(Log(), "b nom, a nom, b other, c nom");
    // The index belongs to the whole group: phases of step 0 report 1 just as the phase of step 1
    // does.
    for (auto* p : {a, b, Nth<PHProbe>(g, 2)}) EXPECT_EQ(p->CurrentIdx(), 1);
    Nth<PHProbe>(g, 2)->End();
    for (auto* p : {a, b}) EXPECT_EQ(p->CurrentIdx(), -1) << "past the last step the group has ended";
    a->End(); // a late call of an ended step is harmless
    EXPECT_EQ(a->CurrentIdx(), -1);
}

TEST_F(PhaseFlow, AnchorChoice) {
    struct Case {
        const char* name;
        std::vector<std::string> comps;
        // One entry for each component, in order. Each direction has its own choice: with fin 5
        // forward and fin 1 marked for reverse, the first phase anchors forward, and the second
        // anchors reverse although it is shorter.
        std::vector<bool> nomAnchor, revAnchor;
    } cases[] = {
        {"equal finish times: the earlier one",
         {Probe("a", 0, "\"fin\": 2"), Probe("b", 0, "\"fin\": 2")},
         {true, false},
         {false, false}},
        {"alone beats a longer one",
         {Probe("a", 0, "\"fin\": 5"), Probe("b", 0, "\"alone\": true")},
         {true, true},
         {false, false}},
        {"reverse tables apart",
         {Probe("a", 0, "\"fin\": 5"), Probe("b", 0, "\"fin\": 1, \"_forRev\": true")},
         {true, false},
         {false, true}},
        {"not for normal: never the normal anchor",
         {Probe("a", 0, "\"_forNom\": false, \"_forRev\": true")},
         {false},
         {true}},
    };
    for (auto& c : cases) {
        GameObject* g = Make(Obj(c.comps, R"(, "active": false)"));
        // Activation alone makes the anchor tables ready. No frame runs here, so the checks see
        // them before a step has started.
        g->SetActive(true);
        for (size_t i = 0; i < c.comps.size(); ++i) {
            EXPECT_EQ(Nth<PHProbe>(g, static_cast<int>(i))->IsAnchor(false), c.nomAnchor[i]) << c.name << i;
            EXPECT_EQ(Nth<PHProbe>(g, static_cast<int>(i))->IsAnchor(true), c.revAnchor[i]) << c.name << i;
        }
        World::DestroyImmediate(g);
    }
}

TEST_F(PhaseFlow, StepsWithNothingForTheDirectionAreSkipped) {
    // Step 1 runs only in reverse, step 2 only forward; the reverse anchor of step 3 sends the group back.
    GameObject* g =
        Make(Obj({Probe("s0", 0, "\"_forRev\": true"),
                  Probe("s1", 1, "\"_forNom\": false, \"_forRev\": true"), Probe("s2", 2), Probe("s3", 3)}));
    Frames(1);
    Nth<PHProbe>(g, 0)->End();
    EXPECT_EQ(Log(), "s0 nom, s2 nom");
    EXPECT_EQ(Nth<PHProbe>(g, 2)->CurrentIdx(), 2);
    Nth<PHProbe>(g, 2)->flowUp(); // back in reverse: step 1 runs, then step 0
    EXPECT_EQ(Log(), "s0 nom, s2 nom, s1 rev");
    EXPECT_TRUE(Nth<PHProbe>(g, 1)->IsCurRev());
    // End follows the direction the phase is running in, so from step 1 in reverse it leads down
    // to step 0, which is marked for reverse and starts.
    Nth<PHProbe>(g, 1)->End();
    EXPECT_EQ(Log(), "s0 nom, s2 nom, s1 rev, s0 rev");
    Nth<PHProbe>(g, 0)->End(); // reverse past step 0 ends the group
    EXPECT_EQ(Nth<PHProbe>(g, 3)->CurrentIdx(), -1);
}

TEST_F(PhaseFlow, GroupsOnOneObjectRunApartAndAJumpOutOfRangeEndsOnlyItsGroup) {
    GameObject* g = Make(Obj({Probe("a0", 0), Probe("a1", 1), Probe("b0", 0, "\"_phGrpIdx\": 1"),
                              Probe("b1", 1, "\"_phGrpIdx\": 1")}));
    Frames(1);
    EXPECT_EQ(Log(), "a0 nom, b0 nom");
    // Step 5 lies beyond the last step, 1, so group 0 ends at once. Group 1 keeps its own index
    // and still stands at step 0.
    Nth<PHProbe>(g, 0)->flow(5, false, false);
    EXPECT_EQ(Nth<PHProbe>(g, 1)->CurrentIdx(), -1);
    EXPECT_EQ(Nth<PHProbe>(g, 3)->CurrentIdx(), 0);
    // The array holds the two phases of its own group, not all four on the object.
    EXPECT_EQ(Nth<PHProbe>(g, 0)->PhAry().size(), 2u);
}

TEST_F(PhaseFlow, AGroupWhoseStepZeroIsOnlyACommentNeverStartsByItself) {
    GameObject* g = Make(Obj({R"({"type": "PHComment"})", Probe("a", 1)}));
    EXPECT_FALSE(Nth<PHComment>(g, 0)->Enabled());
    Frames(3);
    EXPECT_EQ(Log(), "");
    // The comment is left out of the group's phases, so the table for step 0 is empty and nothing
    // there can start or lead on to the probe at step 1.
    EXPECT_EQ(Nth<PHProbe>(g, 0)->PhAry().size(), 1u);
    EXPECT_TRUE(Nth<PHProbe>(g, 0)->NomAry()[0].empty());
}

TEST_F(PhaseFlow, PhasesThatEndAtOnceRunTheWholeGroupInOneCallAndAnEndlessLoopStops) {
    GameObject* g = Make(Obj({Probe("a", 0, "\"endAtOnce\": true"), Probe("b", 1, "\"endAtOnce\": true")}));
    // One frame is enough for both steps because the End of a is called inside its own start and
    // starts b in the same call.
    Frames(1);
    EXPECT_EQ(Log(), "a nom, b nom");
    EXPECT_EQ(Nth<PHProbe>(g, 0)->CurrentIdx(), -1);
    // A jump back to step 0 whose steps all end at once: the group ends instead of the stack.
    ProbeLog().clear();
    GameObject* loop =
        Make(Obj({Probe("a", 0, "\"endAtOnce\": true"),
                  R"({"type": "PHJump", "_phIdx": 1, "_jmpPh": {"path": "", "type": "PHProbe"}})"}));
    Frames(1);
    EXPECT_EQ(Nth<PHProbe>(loop, 0)->CurrentIdx(), -1);
    // The lower bound shows that the loop really went round before it was stopped, without tying
    // the test to the exact nesting limit.
    EXPECT_GT(ProbeLog().size(), 10u);
}

TEST_F(PhaseFlow, AStartWhileTheObjectIsInactiveRunsWhenItIsShownAgain) {
    GameObject* root = Make(R"({"name": "Root", "children": [)" + Obj({Probe("a", 0), Probe("b", 1)}) + "]}");
    GameObject* g = root->Child(0);
    Frames(1);
    g->SetActive(false);
    Nth<PHProbe>(g, 0)->End(); // step 1 starts while the object is hidden
    EXPECT_EQ(Log(), "a nom");
    // The start is not lost: the phase holds it as pending, and SetActive(true) delivers it at
    // once, with no frame in between.
    EXPECT_TRUE(Nth<PHProbe>(g, 1)->IsStoppingStart());
    g->SetActive(true);
    EXPECT_EQ(Log(), "a nom, b nom");
    EXPECT_FALSE(Nth<PHProbe>(g, 1)->IsStoppingStart());
}

TEST_F(PhaseFlow, DisablingPausesThePhasesTweensAndEnablingResumesThem) {
    GameObject* g = Make(Obj({R"({"type": "PHWait", "_delay": 0.5})", Probe("b", 1)}));
    auto* w = Nth<PHWait>(g, 0);
    Frames(10); // 1/6 s
    w->SetEnabled(false);
    EXPECT_TRUE(w->IsStoppingTw());
    // Sixty frames are longer than the whole 0.5 s wait, so a timer that kept running would have
    // started b by now.
    Frames(60);
    EXPECT_EQ(Log(), "");
    w->SetEnabled(true);
    // The 10 frames before the pause and these 25 make about 0.58 s. A wait that began again from
    // zero would reach just 0.42 s and leave the log empty.
    Frames(25);
    EXPECT_EQ(Log(), "b nom");
}

TEST_F(PhaseFlow, InvalidationStopsEveryPhaseForGood) {
    GameObject* g = Make(Obj({R"({"type": "PHWait", "_delay": 0.2})", Probe("b", 1)}));
    Frames(2);
    std::vector<Phase*> all;
    g->GetComponents(all);
    // Every phase is invalidated, not just the waiting one; the probe reports this as its "clear"
    // call, the one entry expected in the log.
    for (Phase* p : all) p->ForceInvalidatio();
    // Half a second is well past the 0.2 s delay, so a surviving delayed call would have started
    // b.
    Frames(30);
    EXPECT_EQ(Log(), "b clear");
    for (Phase* p : all) {
        EXPECT_EQ(p->CurrentIdx(), -1);
        EXPECT_FALSE(p->Enabled());
    }
    EXPECT_FALSE(TwHelper::IsTweening(all[0]->InstanceId()));
}

TEST_F(PhaseFlow, DestroyingTheObjectWhileAStepWaitsCancelsItsCalls) {
    GameObject* g = Make(Obj({R"({"type": "PHWait", "_delay": 0.2})", Probe("b", 1)}));
    // The id is read while the component still exists, because the pointer must not be used after
    // the destruction. Tweens are looked up by this id, so it can still be asked about later.
    const int id = Nth<PHWait>(g, 0)->InstanceId();
    Frames(2);
    World::Destroy(g);
    Frames(30);
    EXPECT_EQ(Log(), "b clear");
    EXPECT_FALSE(TwHelper::IsTweening(id));
}

TEST_F(PhaseFlow, ResetOnDeactivateRestartsTheGroupsBelowFromStepZero) {
    GameObject* root = Make(R"({"name": "Root", "components": [{"type": "ResetPhaseOnDeactivate"}],
        "children": [)" + Obj({Probe("a", 0), Probe("b", 1)}) +
                            "]}");
    GameObject* g = root->Child(0);
    Frames(1);
    Nth<PHProbe>(g, 0)->End();
    EXPECT_EQ(Nth<PHProbe>(g, 0)->CurrentIdx(), 1);
    root->SetActive(false);
    // The reset happens during deactivation, not when the object is shown again. Both phases are
    // cleared, whichever step was current, and activation then starts step 0 afresh.
    EXPECT_EQ(Nth<PHProbe>(g, 0)->CurrentIdx(), 0);
    root->SetActive(true);
    EXPECT_EQ(Log(), "a nom, b nom, a clear, b clear, a nom");
}

TEST_F(PhaseFlow, TracesStepsAndLabels) {
    std::string sink;
    // The sink is a local string, so it has to be detached before the test returns; otherwise
    // later trace output would write to a dead object.
    Trace::SetSink(&sink);
    Trace::SetEnabled(true);
    GameObject* root = Make(
        R"({"name": "Root", "children": [)" +
        Obj({Probe("a", 0, "\"_wholeIdx\": 7, \"_phGrpIdx\": 1"), Probe("b", 3, "\"_phGrpIdx\": 1")}) + "]}");
    Frames(1);
    // Steps 1 and 2 have no phases in this group, so the flow goes from 0 straight to 3.
    Nth<PHProbe>(root->Child(0), 0)->End();
    Trace::SetSink(nullptr);
    EXPECT_NE(sink.find("phase Root/Gimmick 0 fwd"), std::string::npos) << sink;
    EXPECT_NE(sink.find("phase Root/Gimmick 0 end"), std::string::npos) << sink;
    EXPECT_NE(sink.find("phase Root/Gimmick 3 fwd"), std::string::npos) << sink;
    // The label gives _wholeIdx in brackets, then group and step: 7, group 1 and step 0 make "(7)
    // 1-0".
    EXPECT_EQ(Nth<PHProbe>(root->Child(0), 0)->StrIdxs(), "(7) 1-0");
    EXPECT_EQ(Nth<PHProbe>(root->Child(0), 0)->Introduct(), "Gimmick (7) 1-0 PHProbe");
}

} // namespace

namespace {

// Every scripting component saves, loads and saves to the same JSON.
TEST_F(PhaseFlow, EveryScriptingTypeRoundTrips) {
    int n = 0;
    for (const TypeInfo* t : TypeRegistry::All()) {
        const std::string name = t->name;
        // Types are picked by name, so a new scripting type outside these patterns must be added
        // here to be covered. The probes match the prefixes and are tested too.
        const bool scripting = name.rfind("PH", 0) == 0 || name.rfind("SW", 0) == 0 ||
                               name.find("ActiveEvent") != std::string::npos || name == "MimicWhileSwOn" ||
                               name == "ResetPhaseOnDeactivate" || name == "HeightTrace";
        if (!t->create || !scripting) continue;
        ++n;
        GameObject* g = GameObject::Create("Holder");
        // The holder is inactive before the component is added, so the component is saved without
        // being started.
        g->SetActive(false);
        g->AddComponent(TypeRegistry::Create(t->name));
        const std::string saved = Templates::Save(g);
        LoadReport rep;
        GameObject* back = Templates::InstantiateText(saved, name, nullptr, &rep);
        ASSERT_NE(back, nullptr) << name;
        EXPECT_TRUE(rep.Ok()) << name << ": " << rep.Joined();
        // Comparing the two texts catches a field that is written but not read back, as long as
        // its value differs from the default.
        EXPECT_EQ(Templates::Save(back), saved) << name;
        World::DestroyImmediate(g);
        World::DestroyImmediate(back);
    }
    // The floor keeps the test from passing on an empty registry or a filter that matches too
    // little.
    EXPECT_GE(n, 35);
}

} // namespace
