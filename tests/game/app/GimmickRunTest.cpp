// Scripted gimmicks in whole runs: the gate that a recorded drag opens, the rising platform that the
// flush stops, the bridge that turns forever; and --check-content on broken scripts.

#include "RunGame.h"

#include <gtest/gtest.h>

namespace {

const std::string FIX = std::string(DRIPDALE_TEST_DIR) + "/fixtures/gimmicks/";
// The trailing space lets each test append its own flags directly. A fixed step of 0.0166667 makes
// 60 frames one second of the run clock, so a test's --frames 850 is about 14.2 seconds.
const std::string RUN = "--headless --size 180x320 --fixed-dt 0.0166667 --trace --seed 3 ";

// The whole field list must be equal, count and order included: {"Gate", "1"} does not match a
// line that carries Gate 1 fwd.
bool Is(const TraceLine& t, const std::string& event, const std::vector<std::string>& fields) {
    return t.event == event && t.fields == fields;
}

TEST(GimmickRun, TheBallOpensTheGateByEnteringItsRegionPassesThroughAndTheGateClosesBehindIt) {
    GameOutput r =
        RunGame(RUN + "--frames 850 --level-order " + FIX + "gate-order.json --input " + FIX + "gate.txt");
    ASSERT_EQ(r.status, 0) << r.out;
    const auto lines = ParseTrace(r.out);
    // -1 means not seen yet. The `< 0` guards in the loop keep the first frame of each event, so
    // later repeats do not move it.
    int on = -1, opened = -1, off = -1, closing = -1, goal = -1, flush = -1;
    // The start values lie on the failing side of the checks below: if no probe line falls into a
    // window, -1 is not above 0.15 and 1 is not below 0.095.
    float heightBefore = -1, heightOpen = 1, heightAfter = -1;
    for (const TraceLine& t : lines) {
        if (on < 0 && Is(t, "switch", {"Gate/Region", "on"})) on = t.frame;
        if (opened < 0 && Is(t, "phase", {"Gate", "1", "fwd"})) opened = t.frame;
        if (off < 0 && Is(t, "switch", {"Gate/Region", "off"})) off = t.frame;
        if (closing < 0 && Is(t, "phase", {"Gate", "1", "rev"})) closing = t.frame;
        if (goal < 0 && t.event == "goal") goal = t.frame;
        if (flush < 0 && Is(t, "state", {"FlushLevel"})) flush = t.frame;
        if (t.event == "height" && t.fields.size() == 2 && t.fields[0] == "Gate/Probe") {
            const float h = std::stof(t.fields[1]);
            // This keeps the last sample before the switch turns on, while the next two keep the
            // lowest sample of the open time and the highest between goal and flush. The event
            // checks above run first, so a height line is judged by the events printed before it,
            // even within one frame.
            if (on < 0) heightBefore = h;                                     // the wall stands
            if (opened >= 0 && off < 0) heightOpen = std::min(heightOpen, h); // sunk
            if (closing >= 0 && goal >= 0 && flush < 0) heightAfter = std::max(heightAfter, h);
        }
    }
    // This has to stop the test when the switch never turned on: `opened` and `on` would both be
    // -1 and the equality below would hold for nothing.
    ASSERT_GE(on, 0) << r.out;
    EXPECT_EQ(opened, on) << "the check moves the group on in the frame the switch turns on";
    EXPECT_GT(heightBefore, 0.15f) << "the wall stands 7 cm above the plate";
    EXPECT_LT(heightOpen, 0.095f) << "the ground under the open gate is level with the plate";
    ASSERT_GE(goal, 0) << "the ball passed the gate and reached the goal\n" << r.out;
    // The same guard for the way out: with `off` at -1, both the order against the goal and the
    // equality with `closing` could hold without any event.
    ASSERT_GE(off, 0);
    EXPECT_LT(off, goal);
    EXPECT_EQ(closing, off) << "the ball left the region: the gate's step runs in reverse";
    EXPECT_GT(heightAfter, 0.15f) << "closed again behind the ball";
    // Counted over the whole run, so a second sound from the reverse step would give 2.
    int sounds = 0;
    for (const TraceLine& t : lines) sounds += Is(t, "se", {"SE_PlayingSwOn"}) ? 1 : 0;
    EXPECT_EQ(sounds, 1) << "the opening sound plays forward only";
}

TEST(GimmickRun, TheFlushStopsTheRisingPlatformMidRiseAndNothingOfTheLevelRunsAfter) {
    GameOutput r = RunGame(RUN + "--frames 640 --level-order " + FIX + "platform-order.json");
    ASSERT_EQ(r.status, 0) << r.out;
    int flush = -1, nextLevel = -1, secondRise = -1, stopped = -1, laterPhases = 0;
    for (const TraceLine& t : ParseTrace(r.out)) {
        // No first-only guard here: the last forward start of step 3 is kept. Being before the
        // flush, it also shows that no such rise starts later.
        if (Is(t, "phase", {"Platform", "3", "fwd"})) secondRise = t.frame;
        if (flush < 0 && Is(t, "state", {"FlushLevel"})) flush = t.frame;
        if (Is(t, "level", {"1", "fixture-flat"})) nextLevel = t.frame;
        // Only an end line printed after the FlushLevel line counts, though it may carry the same
        // frame number. An end in a later frame would overwrite the value and break the equality
        // with `flush`.
        if (flush >= 0 && Is(t, "phase", {"Platform", "3", "end"})) stopped = t.frame;
        // Strictly later frames only, because the end line of the stopped rise belongs to the
        // flush frame itself. The count goes on to the end of the run, the next level included.
        if (flush >= 0 && t.frame > flush && t.event == "phase") ++laterPhases;
    }
    ASSERT_GE(secondRise, 0) << r.out;
    ASSERT_GE(flush, 0) << r.out;
    EXPECT_LT(secondRise, flush);
    EXPECT_EQ(stopped, flush) << "the eight-second rise ends with the flush, not by itself";
    // The next level's load also proves that the run went on long enough after the flush for stray
    // phases to show.
    EXPECT_GT(nextLevel, flush);
    EXPECT_EQ(laterPhases, 0) << r.out;
}

TEST(GimmickRun, TheBridgeTurnsBackAndForthForeverAndTheGroundFollows) {
    GameOutput r = RunGame(RUN + "--frames 620 --level-order " + FIX + "bridge-order.json");
    ASSERT_EQ(r.status, 0) << r.out;
    int starts = 0, highs = 0, lows = 0;
    bool wasHigh = false;
    for (const TraceLine& t : ParseTrace(r.out)) {
        if (Is(t, "phase", {"Bridge", "0", "fwd"})) ++starts;
        // Samples of the first 2.5 seconds are left out. The probe's name is not compared, so
        // height lines of any probe would be counted together.
        if (t.event == "height" && t.fields.size() == 2 && t.seconds > 2.5) {
            const float h = std::stof(t.fields[1]);
            // Count the changes between the deck over the probe (turned) and the moat's bottom.
            if (h > 0.08f && !wasHigh) ++highs, wasHigh = true;
            // Heights between -0.04 and 0.08 change nothing, so a deck in mid-turn is not counted
            // twice. The samples 0.10, 0.05, 0.09, -0.05, 0.10 give two highs and one low.
            if (h < -0.04f && wasHigh) ++lows, wasHigh = false;
        }
    }
    EXPECT_GE(starts, 2) << r.out;
    EXPECT_GE(highs, 2) << r.out;
    EXPECT_GE(lows, 1) << r.out;
}

} // namespace

TEST(GimmickRun, CheckContentNamesEveryBrokenScriptWithFileObjectAndField) {
    GameOutput r =
        RunGame("--check-content --content " + std::string(DRIPDALE_TEST_DIR) + "/fixtures/badscripts");
    EXPECT_EQ(r.status, 1) << r.out;
    const std::string lv = "(levels/scripts.json): ";
    // Each element must be a std::string, as the braced list deduces a single element type and `lv
    // + ...` already has that one. The messages are searched one by one, so their order and
    // further output do not matter.
    for (const std::string& want : {
             std::string(
                 "levels/scripts.json: /children/2/components/0 (PHCheckSW): field `_sw`: no object at path "
                 "'Nowhere'"),
             lv + "UnsetRef (SWInverse): field `_Switch`: not set",
             std::string(
                 "levels/scripts.json: /children/4/components/0 (PHTween): field `_easeCurve`: the value 12 "
                 "is none of Linear, Sine"),
             lv + "MissingStep (PHJump): field `_jmpPh`: 'Other' PHWait (0) 0-4 is not in this phase's "
                  "group: the "
                  "jump goes to step 4, which the group does not have",
             lv + "Spin (PHJump): field `_jmpPh`: jumps back to step 0 through steps that all end at once",
             std::string("templates/Lift.json: Lift (PHMorph): field `_dTraNom`: not set"),
         })
        EXPECT_NE(r.out.find(want), std::string::npos) << want << "\n" << r.out;
}
