// The phase kinds on real objects and real time: waits, jumps and their counters, switch checks and
// branches, reversal, passes between groups, objects, sounds, and the tween and morph phases.

#include "game/scripting/PhaseKinds.h"

#include "ScriptFixture.h"
#include "engine/core/Random.h"
#include "engine/math/Math.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/scripting/PHTween.h"
#include "game/services/SoundM.h"

#include <glm/gtc/epsilon.hpp>

using namespace engine;
using namespace GOAP;

namespace {

using PhaseKinds = ScriptFixture;

// Builds one component as JSON text. The extra part is a list of members without a leading comma
// and is spliced in unescaped, so nested references can be passed as raw JSON.
std::string Comp(const std::string& type, int step, const std::string& extra = "") {
    return R"({"type": ")" + type + R"(", "_phIdx": )" + std::to_string(step) +
           (extra.empty() ? "" : ", " + extra) + "}";
}
std::string Probe(const std::string& memo, int step, const std::string& extra = "") {
    return Comp("PHProbe", step, R"("_memo": ")" + memo + "\"" + (extra.empty() ? "" : ", " + extra));
}
// The children text is a comma-separated list of objects without the square brackets. With no
// children the key is left out altogether. Components keep the order given, which is what Nth and
// the "index" of a reference count by.
GameObject* MakeObj(const std::vector<std::string>& comps, const std::string& children = "") {
    std::string s = R"({"name": "G", "components": [)";
    for (size_t i = 0; i < comps.size(); ++i) s += (i ? ", " : "") + comps[i];
    s += "]";
    if (!children.empty()) s += R"(, "children": [)" + children + "]";
    return ScriptFixture::Make(s + "}");
}
// Compares whole log entries such as "a nom", so unlike a search in Log() it does not count an
// entry that merely contains the text.
int Count(const std::string& e) {
    int n = 0;
    for (auto& s : ProbeLog()) n += s == e ? 1 : 0;
    return n;
}

TEST_F(PhaseKinds, JumpCounters) {
    // Step 0 a probe that ends at once, step 1 a counted jump back to it, step 2 the end marker.
    struct Case {
        // Spliced into the JSON as a bare number, so it selects the m_baseTyp value directly.
        const char* typ;
        int n;
        // Includes the first run: with type 0 and a count of 2, step 0 runs once by itself and
        // twice more after jumps, making 3. A count of 0 gives no jump and a single run.
        int runsOfStep0;
    } cases[] = {{"0", 2, 3}, {"0", 0, 1}, {"1", 1, 1}};
    for (auto& c : cases) {
        ProbeLog().clear();
        GameObject* g = MakeObj({Probe("a", 0, "\"endAtOnce\": true"),
                                 Comp("PHJumpTimes", 1,
                                      "\"m_cnt\": " + std::to_string(c.n) + R"(, "m_baseTyp": )" + c.typ +
                                          R"(, "_jmpPh": {"path": "", "type": "PHProbe", "index": 0})"),
                                 Probe("end", 2)});
        // One frame covers all the jumps, since the probe ends inside its own start and the jump
        // starts it again in the same call.
        Frames(1);
        EXPECT_EQ(Count("a nom"), c.runsOfStep0) << c.typ << c.n;
        EXPECT_EQ(Count("end nom"), 1) << c.typ << c.n;
        World::DestroyImmediate(g);
    }
    // 無視 with a count of 0 jumps every time: the loop only ends at the nesting guard.
    ProbeLog().clear();
    GameObject* g = MakeObj(
        {Probe("a", 0, "\"endAtOnce\": true"),
         Comp("PHJumpTimes", 1, R"("m_baseTyp": 1, "_jmpPh": {"path": "", "type": "PHProbe", "index": 0})"),
         Probe("end", 2)});
    Frames(1);
    // Step 2 is not reached when the guard stops the loop: the group ends there instead of flowing
    // on past the jump.
    EXPECT_EQ(Count("end nom"), 0);
    EXPECT_GT(Count("a nom"), 10);
    World::DestroyImmediate(g);
}

TEST_F(PhaseKinds, JumpTimesResetAndMissingJumpTargetsEndTheGroup) {
    GameObject* g = MakeObj(
        {Probe("a", 0),
         Comp("PHJumpTimes", 1, R"("m_cnt": 1, "_jmpPh": {"path": "", "type": "PHProbe", "index": 0})"),
         Comp("PHJumpTimesReset", 2),
         Comp("PHJump", 3, R"("_jmpPh": {"path": "", "type": "PHProbe", "index": 0})")});
    auto* a = Nth<PHProbe>(g, 0);
    auto* jt = Nth<PHJumpTimes>(g, 0);
    Frames(1);
    a->End(); // jumps back (count 1)
    // The counter counts the jumps made, so it stands at 1, equal to m_cnt, and the next pass goes
    // on instead of jumping.
    EXPECT_EQ(jt->_cnt, 1);
    EXPECT_EQ(a->CurrentIdx(), 0);
    a->End(); // counted out: on through the reset and the plain jump back to step 0
    EXPECT_EQ(jt->_cnt, 0);
    EXPECT_EQ(a->CurrentIdx(), 0);
    // The three starts of a are the first one, the counted jump and the plain jump from step 3.
    // The reset at step 2 has put the counter back to 0, so the counted jump could be taken again.
    EXPECT_EQ(Count("a nom"), 3);

    // This PHJump has no _jmpPh. It does not fall through to step 2: the group ends and b stays
    // silent. The first object is still waiting in its own step 0 and adds nothing to the log.
    GameObject* lone = MakeObj({Probe("a", 0, "\"endAtOnce\": true"), Comp("PHJump", 1), Probe("b", 2)});
    Frames(1);
    EXPECT_EQ(Nth<PHProbe>(lone, 0)->CurrentIdx(), -1);
    EXPECT_EQ(Count("b nom"), 0);
}

TEST_F(PhaseKinds, WaitsCountGameTimeAndRandomWaitsStayBelowTheirBound) {
    GameObject* g = MakeObj({Comp("PHWait", 0, "\"_delay\": 0.5"), Probe("b", 1)});
    Frames(27); // 0.45 s
    EXPECT_EQ(Log(), "");
    // These bring the total to 33 frames, about 0.55 s, just past the delay.
    Frames(6);
    EXPECT_EQ(Log(), "b nom");
    World::DestroyImmediate(g);

    // Used without an object: the bound and the mapping from draw to value are plain calculations
    // on the fields.
    PHWaitRandom r;
    EXPECT_EQ(r.DrawBound(), 5); // 1.0 .. 3.0 s
    // The bound itself is excluded, so the highest of the five draws is 4, and that gives the
    // maximum of 3.0 s.
    EXPECT_FLOAT_EQ(r.WaitFor(r.DrawBound() - 1), 3.0f);
    // With an empty range the bound is 0, and draw 0 still gives the minimum of 1.0 s.
    r.m_max = r.m_min;
    EXPECT_EQ(r.DrawBound(), 0);
    EXPECT_FLOAT_EQ(r.WaitFor(0), 1.0f);
    PHRandRot rot;
    EXPECT_EQ(rot.DrawBound(), 8);
    // The highest draw is again the bound less one, 7, which gives 135 degrees.
    EXPECT_FLOAT_EQ(rot.AngleFor(7), 135.0f);
}

TEST_F(PhaseKinds, WaitGmStateFlowsOnAtOnceOrWhenTheStateComes) {
    // The state is global and outlives a test, so it is set explicitly before the phase is made.
    // The component names no state and so waits for its default, which this matches.
    GmStateM::SetState(GmState::MakingStage);
    GameObject* g = MakeObj({Comp("PHWaitGmState", 0), Probe("b", 1)});
    Frames(1);
    EXPECT_EQ(Log(), "b nom"); // already in the state: in the same call
    ProbeLog().clear();
    // The value 5 selects Play: MakingBall below leaves the log empty and Play releases the step.
    GameObject* h = MakeObj({Comp("PHWaitGmState", 0, R"("_state": 5)"), Probe("b", 1)});
    Frames(1);
    GmStateM::SetState(GmState::MakingBall);
    EXPECT_EQ(Log(), "");
    // The phase reacts inside SetState itself; no frame is run between the change and the check.
    GmStateM::SetState(GmState::Play);
    EXPECT_EQ(Log(), "b nom");
    GmStateM::SetState(GmState::Dead);
    GmStateM::SetState(GmState::Play);
    EXPECT_EQ(Log(), "b nom") << "unsubscribed after flowing on";
    (void)g;
    (void)h;
}

TEST_F(PhaseKinds, CheckSwitchWaitsForOnOrGoesBack) {
    GameObject* g =
        MakeObj({Probe("a", 0, "\"_forRev\": true"),
                 Comp("PHCheckSW", 1, R"("_sw": {"path": "", "type": "SWProbe"})"), Probe("c", 2),
                 Comp("PHCheckSW", 3, R"("_isWait": false, "_sw": {"path": "", "type": "SWProbe"})"),
                 Probe("e", 4), R"({"type": "SWProbe"})"});
    auto* sw = g->GetComponent<SWProbe>();
    Frames(1);
    Nth<PHProbe>(g, 0)->End();
    // The check at step 1 is now waiting on a switch that is off, so further frames change
    // nothing.
    Frames(2);
    EXPECT_EQ(Log(), "a nom");
    sw->on = true;
    Frames(1); // the switch reports on in its step
    EXPECT_EQ(Log(), "a nom, c nom");
    sw->on = false;
    // The frame lets the switch report off. The check of step 1 no longer listens, so c stays
    // current until it is ended by hand.
    Frames(1);
    Nth<PHProbe>(g, 1)->End(); // step 3 finds the switch off and sends the group back in reverse
    // Reverse skips steps 2 and 1, which are not marked for it, and lands on step 0. The check at
    // step 3 does not wait because _isWait is false.
    EXPECT_EQ(Log(), "a nom, c nom, a rev");
    EXPECT_TRUE(Nth<PHProbe>(g, 0)->IsCurRev());
    EXPECT_EQ(sw->EventTurn.Count(), 0) << "the waiting check unsubscribed";
}

TEST_F(PhaseKinds, DivideActsOnEveryChangeOfItsSwitch) {
    // Off: wait; on: jump to step 2 (skipping step 1).
    GameObject* g = MakeObj({Comp("PHDivide", 0, R"("_sw": {"path": "", "type": "SWProbe"}, "_onAct": 3,
                                  "_onJmpPh": {"path": "", "type": "PHProbe", "index": 1})"),
                             Probe("b", 1), Probe("c", 2), R"({"type": "SWProbe", "on": true})"});
    Frames(1);
    EXPECT_EQ(Log(), "c nom");
    ProbeLog().clear();
    // Waiting on off then on: a change to off re-evaluates too (and waits again).
    GameObject* h = MakeObj({Comp("PHDivide", 0, R"("_sw": {"path": "", "type": "SWProbe"}, "_offAct": 0,
                                  "_onAct": 2)"),
                             Probe("b", 1), R"({"type": "SWProbe", "on": false})"});
    auto* sw = h->GetComponent<SWProbe>();
    // With the switch off, action 0 keeps the group at step 0, so b must not start before the
    // change.
    Frames(2);
    sw->on = true;
    Frames(1);
    EXPECT_EQ(Log(), "b nom");
    (void)g;
}

TEST_F(PhaseKinds, InverseTurnsTheDirection) {
    GameObject* g = MakeObj({Probe("a", 0, "\"_forRev\": true"), Comp("PHInverse", 1, "\"_forRev\": true"),
                             Probe("c", 2, "\"_forRev\": true")});
    Frames(1);
    Nth<PHProbe>(g, 0)->End();
    // The phase at step 1 ends at once with the direction turned, so step 0 runs in reverse and c
    // never starts.
    EXPECT_EQ(Log(), "a nom, a rev");
}

TEST_F(PhaseKinds, PassesReachWaitingReceiversOfOtherGroupsOnly) {
    // Group 0 sends at step 1; three receivers wait in groups 1..3; a receiver of group 0 is ignored.
    std::string rx = R"("RxList": [{"path": "", "type": "PHPassReceiver", "index": 0},
        {"path": "", "type": "PHPassReceiver", "index": 1}, {"path": "", "type": "PHPassReceiver", "index": 2}])";
    // The sender type is used both for the component at step 1 and for the reference in each
    // receiver, so one layout serves the plain and the random sender.
    auto build = [&](const std::string& sender) {
        auto rxOf = [&](int grp) {
            return Comp("PHPassReceiver", 0,
                        R"("_phGrpIdx": )" + std::to_string(grp) + R"(, "_sender": {"path": "", "type": ")" +
                            sender + "\"}");
        };
        return MakeObj({Probe("s0", 0), Comp(sender, 1, rx), Probe("s2", 2), rxOf(1),
                        Probe("r1", 1, R"("_phGrpIdx": 1)"), rxOf(2), Probe("r2", 1, R"("_phGrpIdx": 2)"),
                        rxOf(3), Probe("r3", 1, R"("_phGrpIdx": 3)")});
    };
    GameObject* g = build("PHPassSender");
    Frames(1);
    Nth<PHProbe>(g, 0)->End();
    // The receivers flow on inside the sender's call, in list order, before the sender's own group
    // reaches step 2. That is why s2 comes last.
    EXPECT_EQ(Log(), "s0 nom, r1 nom, r2 nom, r3 nom, s2 nom");
    World::DestroyImmediate(g);

    // A fixed seed makes the three draws repeatable. The check does not depend on which receiver
    // is drawn, just that exactly one flows on each time.
    Random::Seed(7);
    for (int run = 0; run < 3; ++run) {
        ProbeLog().clear();
        GameObject* r = build("PHPassRandomSender");
        Frames(1);
        Nth<PHProbe>(r, 0)->End();
        EXPECT_EQ(Count("r1 nom") + Count("r2 nom") + Count("r3 nom"), 1) << Log();
        World::DestroyImmediate(r);
    }

    ProbeLog().clear();
    GameObject* same = MakeObj(
        {Comp("PHPassReceiver", 0, R"("_sender": {"path": "", "type": "PHPassSender"})"),
         Comp("PHPassSender", 1, R"("RxList": [{"path": "", "type": "PHPassReceiver"}])"), Probe("b", 2)});
    auto* recv = same->GetComponent<PHPassReceiver>();
    // Receive is called directly, so the group test is checked alone, without the flow. Accepting
    // the pass would have moved the group on from step 0.
    recv->Receive(same->GetComponent<PHPassSender>());
    EXPECT_EQ(recv->CurrentIdx(), 0) << "a sender of its own group is ignored";
}

TEST_F(PhaseKinds, ObjActsByDirectionAndSoundPlaysWhereItsMarkerStands) {
    GameObject* g = MakeObj({Comp("PHObj", 0, R"("_act": 0, "_forRev": true, "_tarObj": "Door")"),
                             Probe("b", 1, "\"_forRev\": true"),
                             Comp("PHSound", 2, R"("m_aucon": "SE_Gate", "m_vol": 0.5, "m_pos": "Door")")},
                            R"({"name": "Door", "active": false, "transform": {"pos": [2.25, 0, 0]}})");
    GameObject* door = g->Child(0);
    Frames(1);
    EXPECT_TRUE(door->ActiveSelf());
    // The second phase, b, is at step 1, so this goes back to step 0. PHObj takes part because it
    // is marked for reverse, and there it does the opposite of its forward action.
    Nth<PHProbe>(g, 0)->flowUp(); // reverse: Active hides it again
    EXPECT_FALSE(door->ActiveSelf());
    // The sound log is shared between tests, so it is emptied first; otherwise an earlier play of
    // the same cue would upset the count.
    Ruvo::Sound::SoundM::ClearLog();
    GameObject::Create("Sound")->AddComponent<Ruvo::Sound::SoundM>(); // the shipped cue library
    GameObject* s = MakeObj({Comp("PHSound", 0, R"("m_aucon": "SE_GimmickPop", "m_vol": 0.5, "m_pos": "P")")},
                            R"({"name": "P", "transform": {"pos": [2.25, 0.1, 0]}})");
    Frames(1);
    // An assertion rather than an expectation, because the next line takes the last log entry and
    // needs the log not to be empty.
    ASSERT_EQ(Ruvo::Sound::SoundM::CountOf("SE_GimmickPop"), 1);
    const auto& p = Ruvo::Sound::SoundM::Log().back();
    EXPECT_NEAR(p.pos.x, 0.25f, 1e-5f); // sculpt space to game space
    EXPECT_FLOAT_EQ(p.vol, 0.5f);
    (void)s;
}

TEST_F(PhaseKinds, InstanceMakesAnActiveCopyBesideItsSourceThatKeepsItsOuterReferences) {
    // The hidden source hides the door once it runs; its copy does, through the reference it keeps.
    GameObject* g = MakeObj({Comp("PHInstance", 0, R"("m_source": "Src")"), Probe("b", 1)},
                            R"({"name": "Src", "active": false, "transform": {"pos": [0.1, 0, 0]},
                                "components": [{"type": "PHObj", "_tarObj": "Door"}]}, {"name": "Door"})");
    Frames(1);
    // Two children were given and the copy is added behind them, so it is child 2.
    ASSERT_EQ(g->ChildCount(), 3);
    GameObject* copy = g->Child(2);
    // The source is inactive, and so its own phases do not run; the copy is switched on and runs
    // its PHObj.
    EXPECT_TRUE(copy->ActiveSelf());
    EXPECT_EQ(copy->name, "Src");
    EXPECT_NEAR(copy->transform()->LocalPosition().x, 0.1f, 1e-6f);
    // Door lies outside the copied object, so the reference still leads to the original door and
    // not to a copy or to nothing.
    EXPECT_EQ(copy->GetComponent<PHObj>()->_tarObj.Get(), g->Child(1));
    EXPECT_FALSE(g->Child(1)->ActiveSelf());
    EXPECT_EQ(Log(), "b nom");
}

TEST_F(PhaseKinds, RandRotSetsOrAddsAnAngleOfItsStepsAndEndsAtOnce) {
    Random::Seed(11);
    GameObject* g = MakeObj(
        {Comp("PHRandRot", 0, R"("m_tarTra": "T", "m_unit": 90, "m_min": 0, "m_max": 360)"),
         Comp("PHRandRot", 1,
              R"("m_tarTra": "U", "m_axis": 0, "m_typ": 1, "m_unit": 30, "m_min": 30, "m_max": 60)"),
         Probe("b", 2)},
        R"({"name": "T", "transform": {"rot": [10, 0, 20]}}, {"name": "U", "transform": {"rot": [0, 45, 0]}})");
    Frames(1);
    // T is in the setting mode: its 10 and 20 degrees about x and z are replaced by zero and just
    // the drawn y angle remains.
    const glm::vec3 e = g->Child(0)->transform()->LocalEulerAngles();
    EXPECT_NEAR(e.x, 0.0f, 1e-3f);
    EXPECT_NEAR(e.z, 0.0f, 1e-3f);
    const float y = std::fmod(e.y + 360.0f, 90.0f);
    // The angle read back can lie a hair below a multiple of 90. For example -0.001 becomes
    // 359.999, whose remainder is 89.999, so both ends of the range count as a match.
    EXPECT_TRUE(y < 0.01f || y > 89.99f) << e.y;
    // One draw only (30): added about its own x, after its y turn.
    const glm::quat want =
        glm::quat(glm::radians(glm::vec3(0, 45, 0))) * glm::quat(glm::radians(glm::vec3(30, 0, 0)));
    // A quaternion and its negative are the same rotation, hence the absolute value. The limit of
    // 0.9999 allows a difference of about 1.6 degrees.
    EXPECT_GT(std::abs(glm::dot(g->Child(1)->transform()->LocalRotation(), want)), 0.9999f);
    EXPECT_EQ(Log(), "b nom");
}

// ---- tween and morph -------------------------------------------------------------------------------------

TEST_F(PhaseKinds, EaseSelection) {
    struct Case {
        // The flags pick the in or out form when exactly one is set; both or neither give the
        // in-out form. Linear has a single form and ignores them.
        bool in, out;
        EaseTyp c;
        Ease want;
    } cases[] = {
        {true, false, EaseTyp::Quad, Ease::InQuad},      {false, true, EaseTyp::Quad, Ease::OutQuad},
        {true, true, EaseTyp::Quad, Ease::InOutQuad},    {false, false, EaseTyp::Quad, Ease::InOutQuad},
        {true, false, EaseTyp::Linear, Ease::Linear},    {false, false, EaseTyp::Sine, Ease::InOutSine},
        {false, true, EaseTyp::Bounce, Ease::OutBounce}, {true, false, EaseTyp::Elastic, Ease::InElastic},
    };
    for (auto& c : cases)
        EXPECT_EQ(PHTween::ConvertEaseType(c.in, c.out, c.c), c.want) << int(c.c) << c.in << c.out;
}

// The tween runs in both directions and moves the child named T. The extra part follows a comma,
// so it must not be empty.
std::string TweenOn(int step, const std::string& extra) {
    return Comp("PHTween", step, R"("_tarTra": "T", "_forRev": true, )" + extra);
}
const char* TARGET = R"({"name": "T", "transform": {"pos": [0, 0.1, 0], "scale": [1, 1, 1]}})";

TEST_F(PhaseKinds, AnInstantOffsetMovesAtOnceAndEndsTheStepInTheSameCall) {
    GameObject* g = MakeObj(
        {TweenOn(0, R"("_dur": 0, "_useMov": true, "_useMX": true, "_mx": 1)"), Probe("b", 1)}, TARGET);
    // With a duration of 0 the move and the flow on to b both happen within this one frame.
    Frames(1);
    EXPECT_NEAR(g->Child(0)->transform()->LocalPosition().x, 1.0f, 1e-6f);
    EXPECT_EQ(Log(), "b nom");
}

TEST_F(PhaseKinds, RelativeTweensRunInReverseUndoThemselvesAbsoluteOnesDoNothing) {
    struct Case {
        const char* name;
        std::string fields;
        // The start is TARGET, at y 0.1 with scale 1. A relative move of 2 therefore ends at 2.1,
        // and a scale of 1 ends at 2 both when doubled and when 1 is added. In the two-axis case
        // _my is set without _useMY and must be ignored.
        glm::vec3 pos, scale; // after forward
    } cases[] = {
        {"relative move", R"("_useMov": true, "_useMY": true, "_my": 2)", {0, 2.1f, 0}, {1, 1, 1}},
        {"two axes",
         R"("_useMov": true, "_useMX": true, "_useMZ": true, "_mx": 1, "_mz": -1, "_my": 5)",
         {1, 0.1f, -1},
         {1, 1, 1}},
        {"multiplied scale",
         R"("_useScale": true, "_isSMul": true, "_useSX": true, "_sx": 2)",
         {0, 0.1f, 0},
         {2, 1, 1}},
        {"added scale, all axes",
         R"("_useScale": true, "_useSX": true, "_useSY": true, "_useSZ": true,
          "_sx": 1, "_sy": 1, "_sz": 1)",
         {0, 0.1f, 0},
         {2, 2, 2}},
    };
    for (auto& c : cases) {
        ProbeLog().clear();
        GameObject* g =
            MakeObj({Probe("a", 0, "\"_forRev\": true"), TweenOn(1, R"("_dur": 0.5, )" + c.fields),
                     Probe("c", 2, "\"_forRev\": true")},
                    TARGET);
        Transform* t = g->Child(0)->transform();
        Frames(1);
        Nth<PHProbe>(g, 0)->End();
        Frames(15);
        // Position and scale are added together so that one comparison serves both the moving and
        // the scaling cases. It is taken about halfway, 0.25 s into 0.5 s.
        const glm::vec3 mid = t->LocalPosition() + t->LocalScale();
        EXPECT_NE(mid, c.pos + c.scale) << c.name << ": animated, not yet there";
        Frames(20);
        EXPECT_TRUE(glm::all(glm::epsilonEqual(t->LocalPosition(), c.pos, 1e-4f))) << c.name;
        EXPECT_TRUE(glm::all(glm::epsilonEqual(t->LocalScale(), c.scale, 1e-4f))) << c.name;
        EXPECT_EQ(Log(), "a nom, c nom") << c.name;
        // Nth counts just the probes, so this is c at step 2, and going up from it enters the
        // tween in reverse. The move is undone by its negative and the doubled scale by a half,
        // which brings back the start.
        Nth<PHProbe>(g, 1)->flowUp(); // the tween's step in reverse
        Frames(40);
        EXPECT_TRUE(glm::all(glm::epsilonEqual(t->LocalPosition(), glm::vec3(0, 0.1f, 0), 1e-4f))) << c.name;
        EXPECT_TRUE(glm::all(glm::epsilonEqual(t->LocalScale(), glm::vec3(1), 1e-4f))) << c.name;
        World::DestroyImmediate(g);
    }
    // Absolute: forward goes there, reverse leaves it.
    GameObject* g =
        MakeObj({Probe("a", 0, "\"_forRev\": true"),
                 TweenOn(1, R"("_dur": 0.2, "_useMov": true, "_isMAb": true, "_useMX": true, "_mx": 0.3)"),
                 Probe("c", 2, "\"_forRev\": true")},
                TARGET);
    Frames(1);
    Nth<PHProbe>(g, 0)->End();
    Frames(20);
    // An absolute target keeps no record of where it came from, so the reverse run leaves x at
    // 0.3.
    Nth<PHProbe>(g, 1)->flowUp();
    Frames(20);
    EXPECT_NEAR(g->Child(0)->transform()->LocalPosition().x, 0.3f, 1e-4f);
}

TEST_F(PhaseKinds, RotationsAddAboutTheirAxesAndAbsoluteOnesKeepTheOtherAngles) {
    struct Case {
        const char* name;
        std::string fields;
        glm::vec3 start, after; // local Euler angles
        // Relative turns can be taken back by the opposite angle: 30 with -45 gives -15, and
        // adding 45 returns to 30. An absolute turn stays where the forward run left it.
        bool undone;            // reverse returns to the start
    } cases[] = {
        {"local add", R"("_useRot": true, "_useRY": true, "_ry": 90)", {0, 0, 0}, {0, 90, 0}, true},
        {"world add",
         R"("_useRot": true, "_isRWld": true, "_useRY": true, "_ry": -45)",
         {0, 30, 0},
         {0, -15, 0},
         true},
        {"absolute y keeps x",
         R"("_useRot": true, "_isRAb": true, "_useRY": true, "_ry": 60)",
         {20, 0, 0},
         {20, 60, 0},
         false},
    };
    for (auto& c : cases) {
        GameObject* g =
            MakeObj({Probe("a", 0, "\"_forRev\": true"), TweenOn(1, R"("_dur": 0.3, )" + c.fields),
                     Probe("c", 2, "\"_forRev\": true")},
                    R"({"name": "T"})");
        Transform* t = g->Child(0)->transform();
        // Set before the first frame, so that the tween, which starts later at step 1, works from
        // this pose.
        t->SetLocalEulerAngles(c.start);
        Frames(1);
        Nth<PHProbe>(g, 0)->End();
        Frames(25);
        const glm::quat want = EulerToQuat(c.after);
        // Compared as rotations, because one rotation can be written with different Euler angles.
        EXPECT_GT(std::abs(glm::dot(t->LocalRotation(), want)), 0.9999f) << c.name;
        Nth<PHProbe>(g, 1)->flowUp();
        Frames(25);
        const glm::quat back = EulerToQuat(c.undone ? c.start : c.after);
        EXPECT_GT(std::abs(glm::dot(t->LocalRotation(), back)), 0.9999f) << c.name << " in reverse";
        World::DestroyImmediate(g);
    }
}

TEST_F(PhaseKinds, AMultiplicativeScaleOfZeroReversedMultipliesByAThousand) {
    GameObject* g =
        MakeObj({Probe("a", 0, "\"_forRev\": true"),
                 TweenOn(1, R"("_dur": 0, "_useScale": true, "_isSMul": true, "_useSX": true, "_sx": 0)"),
                 Probe("c", 2, "\"_forRev\": true")},
                R"({"name": "T", "transform": {"scale": [0.002, 1, 1]}})");
    Frames(1);
    // The second argument selects reverse. The tween has not run forward, so the scale is still
    // 0.002; the factor 0 has no reciprocal and 1000 stands in for it, giving 2.
    Nth<PHProbe>(g, 0)->flow(1, true, false); // straight into the tween's step in reverse
    EXPECT_NEAR(g->Child(0)->transform()->LocalScale().x, 2.0f, 1e-4f);
}

TEST_F(PhaseKinds, InvalidationMidTweenLeavesTheObjectWhereItStands) {
    GameObject* g = MakeObj(
        {TweenOn(0, R"("_dur": 1, "_useMov": true, "_useMX": true, "_mx": 1)"), Probe("b", 1)}, TARGET);
    // Thirty frames are half of the one-second tween, so x is clearly between start and end,
    // whatever the ease does near its ends.
    Frames(30);
    auto* tw = g->GetComponent<PHTween>();
    tw->ForceInvalidatio();
    const float x = g->Child(0)->transform()->LocalPosition().x;
    EXPECT_GT(x, 0.1f);
    EXPECT_LT(x, 0.9f);
    Frames(60);
    // The position was read after the invalidation, so it must match exactly: the tween neither
    // runs on nor jumps to its end or back to its start.
    EXPECT_FLOAT_EQ(g->Child(0)->transform()->LocalPosition().x, x);
    // The delayed end was cancelled as well, so b does not start even after the full second has
    // passed.
    EXPECT_EQ(Log(), "");
}

TEST_F(PhaseKinds, MorphMatchesItsTemplatesAndHidesThem) {
    GameObject* g = MakeObj(
        {Probe("a", 0, "\"_forRev\": true"),
         Comp("PHMorph", 1, R"("_dur": 0.3, "_forRev": true, "_tarTra": "T", "_isLocal": true,
                                  "_dTraNom": "Up", "_dTraRev": "Down")"),
         Probe("c", 2, "\"_forRev\": true")},
        std::string(TARGET) + R"(, {"name": "Up", "transform": {"pos": [0, 0.3, 0], "rot": [0, 90, 0]}},
                               {"name": "Down", "transform": {"pos": [0, 0.1, 0]}})");
    Transform* t = g->Child(0)->transform();
    // The templates are hidden as soon as the object is made, before the first frame, so they
    // never show beside the target.
    EXPECT_FALSE(g->Child(1)->ActiveSelf());
    EXPECT_FALSE(g->Child(2)->ActiveSelf());
    Frames(1);
    Nth<PHProbe>(g, 0)->End();
    Frames(25);
    EXPECT_NEAR(t->LocalPosition().y, 0.3f, 1e-4f);
    EXPECT_NEAR(t->LocalEulerAngles().y, 90.0f, 0.01f);
    // Reverse has its own template: the target goes to Down rather than back along the forward
    // change. Down stands at the y where the target began.
    Nth<PHProbe>(g, 1)->flowUp();
    Frames(25);
    EXPECT_NEAR(t->LocalPosition().y, 0.1f, 1e-4f);
    // Already matching: no tweens, but the step still ends after its time.
    ProbeLog().clear();
    GameObject* h =
        MakeObj({Comp("PHMorph", 0, R"("_dur": 0.2, "_tarTra": "T", "_dTraNom": "Same")"), Probe("b", 1)},
                std::string(TARGET) + R"(, {"name": "Same", "transform": {"pos": [0, 0.1, 0]}})");
    Frames(1);
    // The count covers the whole program, so this also relies on the tweens of the first object
    // having finished by now. The target already stands at Same, and the remaining tween keeps the
    // step's length at 0.2 s.
    EXPECT_EQ(Tweens::ActiveCount(), 1) << "only the delayed end";
    // Fifteen frames are 0.25 s, enough for the delayed end to start b.
    Frames(15);
    EXPECT_EQ(Log(), "b nom");
    (void)h;
}

} // namespace
