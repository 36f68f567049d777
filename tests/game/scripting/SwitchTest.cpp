// Switches: the region shapes and their boundaries, moving and static regions, one computation a frame,
// change events, group logic and counting, the inverter, the game-state switch, and the copy while on.

#include "ScriptFixture.h"
#include "game/gameplay/ITarget.h"
#include "game/ground/DFolderM.h"
#include "game/scripting/CheckActiveEvent.h"

using namespace engine;
using namespace GOAP;

namespace {

// A target the test places (stands in for the ball).
class FakeTarget : public Component, public ITarget {
public:
    // Already in game space: GmSpcPos hands it on unchanged, while the regions are placed in
    // sculpt space. A target at x 0 therefore sits at the centre of a region whose transform says
    // x 2.
    glm::vec3 pos{0.0f};
    bool usable = true;
    bool CanUseAsTar() const override { return usable; }
    glm::vec3 GmSpcPos() const override { return pos; }
};

struct Switches : ScriptFixture {
    // Made anew for each test after the base SetUp; Region hands this same pointer to the switches
    // it builds, so moving the target affects all of them.
    FakeTarget* tar = nullptr;
    void SetUp() override {
        ScriptFixture::SetUp();
        tar = GameObject::Create("Target")->AddComponent<FakeTarget>();
    }
    // A region switch of the given type in sculpt space (x + 2), watching the fake target.
    SWRegionBase* Region(const std::string& type, const std::string& transform,
                         const std::string& more = "") {
        // The extra text is spliced in straight after the closing quote of the type, so it must
        // start with a comma, as in `, "isStatic": true`. The transform is pasted as it stands and
        // has to be a complete JSON object.
        GameObject* g = Make(R"({"name": "Sw", "transform": )" + transform +
                             R"(, "components": [{"type": ")" + type + "\"" + more + "}]}");
        // Looked up by the base class, so one helper serves the sphere, plane, cube, cylinder and
        // rectangle types.
        auto* sw = g->GetComponent<SWRegionBase>();
        sw->SetTar(tar);
        return sw;
    }
};

// Surface points count as inside. The sphere reaches half its x scale, 0.1, and (0.1, 0.01) lies
// 0.1005 away, just outside. A plane is on towards its local up, so a half turn puts a higher
// point behind it. Under a 45 degree turn the cube and rectangle see (0.1, 0.1) as 0.141 along one
// local axis, past 0.1, while (0.07, 0.07) gives 0.099. The turned cylinder expects y 0.05 and z
// 0.2, half its scales along unturned axes, so its rotation does not count.
TEST_F(Switches, RegionShapesAndTheirBoundaries) {
    struct Case {
        const char* type;
        const char* transform;
        glm::vec3 at; // game space
        bool inside;
    } cases[] = {
        {"SWSphere", R"({"pos": [2, 0, 0], "scale": [0.2, 0.1, 0.1]})", {0.1f, 0, 0}, true}, // on the surface
        {"SWSphere", R"({"pos": [2, 0, 0], "scale": [0.2, 0.1, 0.1]})", {0.1f, 0.01f, 0}, false},
        {"SWPlanar", R"({"pos": [2, 0.1, 0]})", {0.3f, 0.1f, 0.3f}, true}, // exactly on the plane
        {"SWPlanar", R"({"pos": [2, 0.1, 0], "rot": [180, 0, 0]})", {0, 0.2f, 0}, false},
        {"SWCube", R"({"pos": [2, 0, 0], "scale": [0.2, 0.2, 0.2]})", {0.1f, 0.1f, -0.1f}, true},
        {"SWCube",
         R"({"pos": [2, 0, 0], "rot": [0, 45, 0], "scale": [0.2, 0.2, 0.2]})",
         {0.1f, 0, 0.1f},
         false},
        {"SWCube",
         R"({"pos": [2, 0, 0], "rot": [0, 45, 0], "scale": [0.2, 0.2, 0.2]})",
         {0.07f, 0, 0.07f},
         true},
        {"SWCylinder",
         R"({"pos": [2, 0, 0], "rot": [90, 0, 0], "scale": [0.2, 0.1, 0.4]})",
         {0, 0.05f, 0.2f},
         true},
        {"SWCylinder", R"({"pos": [2, 0, 0], "scale": [0.2, 0.1, 0.4]})", {0, 0.06f, 0}, false},
        {"SWRect",
         R"({"pos": [2, 0, 0], "scale": [0.2, 0.01, 0.2]})",
         {0.1f, 5.0f, 0.1f},
         true}, // height ignored
        {"SWRect",
         R"({"pos": [2, 0, 0], "rot": [0, 45, 0], "scale": [0.2, 0.01, 0.2]})",
         {0.1f, 0, 0.1f},
         false},
    };
    for (auto& c : cases) {
        // A new switch for each case starts without an answer kept from an earlier check in the
        // same frame, so the target can be moved without stepping a frame.
        SWRegionBase* sw = Region(c.type, c.transform);
        tar->pos = c.at;
        EXPECT_EQ(sw->IsOn(), c.inside) << c.type << " " << c.transform;
        World::DestroyImmediate(sw->gameObject());
    }
}

// Both spheres have radius 0.05 and start at game x 0. After the move to 0.3 the target is at the
// centre of the moving one but 0.3 away from the place the static one kept.
TEST_F(Switches, AnUnusableTargetIsOffAndAStaticRegionKeepsItsFirstPlace) {
    SWRegionBase* moving = Region("SWSphere", R"({"pos": [2, 0, 0], "scale": [0.1, 0.1, 0.1]})");
    SWRegionBase* fixed =
        Region("SWSphere", R"({"pos": [2, 0, 0], "scale": [0.1, 0.1, 0.1]})", R"(, "isStatic": true)");
    tar->usable = false;
    EXPECT_FALSE(moving->IsOn());
    tar->usable = true;
    tar->pos = {0.3f, 0, 0};
    moving->transform()->SetPosition({2.3f, 0, 0});
    // Nothing asks the static switch for its state before this move, so its place must have been
    // taken while it was being built.
    fixed->transform()->SetPosition({2.3f, 0, 0});
    // The moving switch has already answered in this frame, and a repeated question would return
    // that answer; a new frame makes it compute again.
    Frames(1);
    EXPECT_TRUE(moving->IsOn());
    EXPECT_FALSE(fixed->IsOn());
}

TEST_F(Switches, OneComputationAFrameAndChangesReportedByTheStep) {
    SWRegionBase* sw = Region("SWSphere", R"({"pos": [2, 0, 0], "scale": [0.1, 0.1, 0.1]})");
    tar->pos = {5, 0, 0};
    Frames(1);
    // Read after a whole frame, so the two calls below fall in the same new frame: the first
    // computes, the second reuses the result.
    const int before = sw->Computations();
    sw->IsOn();
    sw->IsOn();
    EXPECT_EQ(sw->Computations(), before + 1);
    std::vector<bool> told;
    // The callback holds a reference to the local vector, so the vector has to outlive the
    // subscription.
    sw->AddEventTurn(HCallback<bool>::Make(&told, 1, [&told](bool on) { told.push_back(on); }));
    tar->pos = {5, 0, 0};
    // IsOn is not called while these frames run, so a change can be reported only by the switch's
    // own step.
    Frames(3);
    EXPECT_TRUE(told.empty()); // never changed: off from the start
    tar->pos = {0, 0, 0};
    Frames(1);
    tar->pos = {5, 0, 0};
    Frames(1);
    // One entry for going on and one for going off: a state that merely persists is not reported
    // again.
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    // Disabling also drops the subscribers. The last computed state was off, and it stays off
    // although the target then moves to the centre.
    sw->ForceDisable();
    EXPECT_EQ(sw->EventTurn.Count(), 0);
    tar->pos = {0, 0, 0};
    Frames(1);
    EXPECT_FALSE(sw->IsOn()) << "a disabled switch keeps its last state";
}

// The empty groups matter most here: operations 1 and 2 are on without members, 0 and 3 are off.
// The counting switch compares the number of members that are on: with no CompareType, two on
// against Value 2 passes and three on fails.
TEST_F(Switches, GroupLogicAndCounting) {
    struct Case {
        const char* type;
        const char* op;
        std::vector<bool> members;
        bool want;
    } cases[] = {
        {"SWGroup", "\"Operation\": 0", {false, true}, true},
        {"SWGroup", "\"Operation\": 0", {}, false},
        {"SWGroup", "\"Operation\": 1", {}, true},
        {"SWGroup", "\"Operation\": 1", {true, false}, false},
        {"SWGroup", "\"Operation\": 2", {}, true},
        {"SWGroup", "\"Operation\": 2", {false, true}, false},
        {"SWGroup", "\"Operation\": 3", {true, true}, false},
        {"SWGroup", "\"Operation\": 3", {}, false},
        {"SWGroup", "\"Operation\": 4", {true, true}, false},
        {"SWGroup", "\"Operation\": 4", {false, true, false}, true},
        {"SWGroupCompareNum", "\"Value\": 2", {true, true, false}, true},
        {"SWGroupCompareNum", "\"Value\": 2", {true, true, true}, false},
        {"SWGroupCompareNum", "\"CompareType\": 0, \"Value\": 1", {false, false}, true},
        {"SWGroupCompareNum", "\"CompareType\": 4, \"Value\": 1", {true, true}, true},
    };
    for (auto& c : cases) {
        // Half the members are children, the rest in the list (which names the first child again).
        std::string children, list;
        // Each member becomes a child, M0, M1 and so on, and the list refers to M0 alone. M0 is
        // thus reachable in two ways, and counting it twice would turn {true, true, false} from 2
        // into 3 and fail its case.
        for (size_t i = 0; i < c.members.size(); ++i) {
            std::string sw =
                R"({"type": "SWProbe", "on": )" + std::string(c.members[i] ? "true" : "false") + "}";
            children += (i ? ", " : "") +
                        (R"({"name": "M)" + std::to_string(i) + R"(", "components": [)" + sw + "]}");
        }
        // The two group types read their list under differently spelt keys, so the spelling has to
        // follow the type.
        const std::string listKey = std::string(c.type) == "SWGroup" ? "Switchs" : "Switches";
        // An empty group gets no list, since there would be no M0 for the path to find.
        if (!c.members.empty()) list = R"(, ")" + listKey + R"(": [{"path": "M0", "type": "SWProbe"}])";
        GameObject* g = Make(R"({"name": "Grp", "components": [{"type": ")" + std::string(c.type) + "\", " +
                             c.op + list + R"(}], "children": [)" + children + "]}");
        auto* grp = g->GetComponent<Switch>();
        EXPECT_EQ(grp->IsOn(), c.want) << c.type << " " << c.op << " n=" << c.members.size();
        // Just SWGroup has its member list checked. With two members there are three references,
        // two children and one list entry, and the size must still be 2.
        if (auto* sg = dynamic_cast<SWGroup*>(grp))
            EXPECT_EQ(sg->Members().size(), c.members.size()) << "no duplicates";
        World::DestroyImmediate(g);
    }
}

TEST_F(Switches, InverterAndCopyWhileOn) {
    // An empty path refers to the object itself, so the inverter and the copier both watch the
    // probe beside them.
    GameObject* g = Make(R"({"name": "G", "components": [{"type": "SWProbe"},
        {"type": "SWInverse", "_Switch": {"path": "", "type": "SWProbe"}},
        {"type": "MimicWhileSwOn", "Target": "Copy", "Template": "Tpl", "startSwitch": {"path": "", "type": "SWProbe"}}],
        "children": [{"name": "Tpl", "transform": {"pos": [0, 0.3, 0], "scale": [2, 2, 2]}}, {"name": "Copy"}]})");
    auto* probe = g->GetComponent<SWProbe>();
    auto* inv = g->GetComponent<SWInverse>();
    EXPECT_TRUE(inv->IsOn());
    // A frame with the probe off shows that the copy is left at its own place until the switch
    // turns on.
    Frames(1);
    EXPECT_FLOAT_EQ(g->Child(1)->transform()->LocalPosition().y, 0.0f);
    probe->on = true;
    // The copying happens in the frame step, and the inverter also needs a new frame to drop the
    // answer it gave above.
    Frames(1);
    EXPECT_FALSE(inv->IsOn());
    EXPECT_FLOAT_EQ(g->Child(1)->transform()->LocalPosition().y, 0.3f);
    EXPECT_FLOAT_EQ(g->Child(1)->transform()->LocalScale().x, 2.0f);
}

TEST_F(Switches, GameStateSwitchReactsToChangesAndLatches) {
    // Set before the switches exist, so they are not told of this change and start off despite the
    // matching state.
    GmStateM::SetState(GmState::Play);
    GameObject* g = Make(
        R"({"name": "G", "components": [{"type": "SWGmState"}, {"type": "SWGmState", "BlockBecomeOff": false}]})");
    auto* latch = Nth<SWGmState>(g, 0);
    auto* follow = Nth<SWGmState>(g, 1);
    EXPECT_FALSE(latch->IsOn()) << "made while already in Play: waits for the state to be entered";
    Frames(1);
    // Leaving Play and returning happens between two frames. Comparing the state once a frame
    // would see Play both times, so the switches must react to the change itself.
    GmStateM::SetState(GmState::MakingBall);
    GmStateM::SetState(GmState::Play);
    Frames(1);
    EXPECT_TRUE(latch->IsOn());
    EXPECT_TRUE(follow->IsOn());
    GmStateM::SetState(GmState::Dead);
    Frames(1);
    // The default setting stays on after the state is left; with BlockBecomeOff false the switch
    // goes off again.
    EXPECT_TRUE(latch->IsOn());
    EXPECT_FALSE(follow->IsOn());
}

TEST_F(Switches, TracesEachChange) {
    std::string sink;
    Trace::SetSink(&sink);
    Trace::SetEnabled(true);
    GameObject* g =
        Make(R"({"name": "Lv", "children": [{"name": "Gate", "components": [{"type": "SWProbe"}]}]})");
    auto* sw = g->Child(0)->GetComponent<SWProbe>();
    // The first frame runs with the probe off, so that setting it afterwards is a change that gets
    // traced.
    Frames(1);
    sw->on = true;
    sw->IsOn();
    // The sink is a local string, so it is detached before it goes out of scope.
    Trace::SetSink(nullptr);
    EXPECT_NE(sink.find("switch Lv/Gate on"), std::string::npos) << sink;
}

} // namespace

namespace {

TEST_F(Switches, ActiveStateRelaysRunTheirActionsWhenTheWatchedObjectIsShownOrHidden) {
    GameObject* g = Make(R"({"name": "G", "children": [
        {"name": "Watched", "components": [{"type": "CheckActiveEvent"}]},
        {"name": "Lamp", "active": false},
        {"name": "Relay", "components": [{"type": "CheckActiveEventInvoke",
            "m_Target": {"path": "Watched", "type": "CheckActiveEvent"},
            "ActionOnActivated": [{"Do": 0, "Obj": "Lamp"}],
            "ActionOnDeactivated": [{"Do": 1, "Obj": "Lamp"}, {"Do": 4, "Comp": {"path": "Relay", "type": "CheckActiveEventInvoke"}}]}]}]})");
    GameObject* watched = g->Child(0);
    GameObject* lamp = g->Child(1);
    // The watched object starts shown, so it has to be hidden before showing it counts as a
    // change. No frame is stepped in this test: the actions run within SetActive.
    watched->SetActive(false);
    watched->SetActive(true);
    EXPECT_TRUE(lamp->ActiveSelf());
    watched->SetActive(false);
    EXPECT_FALSE(lamp->ActiveSelf());
    // The second action of the hide list names the relay's own component, so the relay ends up
    // disabling itself.
    EXPECT_FALSE(g->Child(2)->GetComponent<CheckActiveEventInvoke>()->Enabled());
}

} // namespace
