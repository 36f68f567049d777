// Sequences: placement on the timeline, callbacks, loops, completion, nesting and ownership.
#include "TweenTestSupport.h"

#include <string>
#include <vector>

using namespace engine;
using tween_test::FloatTo;

namespace {

class SequenceTest : public tween_test::TweenFixture {};

using Log = std::vector<std::string>;

} // namespace

TEST_F(SequenceTest, AppendedTweensPlayInTurnAndReadTheirStartWhenReached) {
    float x = 0;
    int completes = 0;
    TweenHandle first = FloatTo(x, 1, 1);
    TweenHandle second = FloatTo(x, 3, 1); // starts from wherever the first one left x
    SequenceHandle s = Tweens::Sequence().Append(first).Append(second).OnComplete([&] { ++completes; });
    EXPECT_FLOAT_EQ(s.Duration(), 2);
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 0.5f);
    // At 1.5 s the second tween is half done: from 1, read when it began, to 3 gives 2. Had it
    // read its start on creation, x would be 1.5.
    Step(1.0f);
    EXPECT_FLOAT_EQ(x, 2);
    EXPECT_TRUE(first.IsAlive()); // nested tweens live as long as their sequence
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 3);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(s.IsAlive());
    EXPECT_FALSE(first.IsAlive());
    EXPECT_FALSE(second.IsAlive());
}

TEST_F(SequenceTest, JoinInsertAndIntervalsPlaceTweensOnTheTimeline) {
    float x = 0, y = 0, z = 0;
    int zSets = 0, completes = 0;
    // Written out instead of using FloatTo so that writes can be counted; zSets shows whether the
    // tween touches z before its turn.
    TweenHandle late = Tweens::To<float>([&] { return z; },
                                         [&](float v) {
                                             z = v;
                                             ++zSets;
                                         },
                                         1, 1);
    // On the timeline x runs from 0 to 1, y from 0.5 to 1 and z from 2 to 3. The insert moves the
    // end of the sequence to 3, so the interval is appended there and the whole lasts 3.5 s.
    SequenceHandle s = Tweens::Sequence()
                           .Append(FloatTo(x, 1, 1))
                           .Join(FloatTo(y, 1, 0.5f).SetDelay(0.5f))
                           .Insert(2, late)
                           .AppendInterval(0.5f)
                           .OnComplete([&] { ++completes; });
    EXPECT_FLOAT_EQ(s.Duration(), 3.5f);
    Step(0.75f);
    EXPECT_FLOAT_EQ(x, 0.75f);
    EXPECT_FLOAT_EQ(y, 0.5f); // joined at 0, its own delay of 0.5 s kept
    EXPECT_EQ(zSets, 0);
    // Now at 2.5 s, past the gap between 1 and 2 and halfway through z.
    Step(1.75f);
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_FLOAT_EQ(y, 1);
    EXPECT_FLOAT_EQ(z, 0.5f);
    Step(0.75f);
    EXPECT_FLOAT_EQ(z, 1);
    EXPECT_EQ(completes, 0); // the trailing interval is still playing
    Step(0.25f);
    EXPECT_EQ(completes, 1);
}

TEST_F(SequenceTest, CallbacksRunOnceEachInTimeOrder) {
    // The order of calls must not depend on how finely time is cut.
    for (float dt : {0.25f, 10.0f}) { // small steps, and one step over everything
        SCOPED_TRACE(dt);
        Log log;
        // The callbacks are added out of time order, so the log shows that they run by their place
        // on the timeline and not by when they were added.
        Tweens::Sequence()
            .InsertCallback(2, [&] { log.push_back("at 2"); })
            .InsertCallback(1, [&] { log.push_back("at 1"); })
            .AppendInterval(3)
            .AppendCallback([&] { log.push_back("end"); })
            .InsertCallback(0, [&] { log.push_back("at 0"); })
            .OnComplete([&] { log.push_back("complete"); });
        Step(dt);
        if (dt < 1) {
            EXPECT_EQ(log, Log{"at 0"});
        }
        // With small steps this makes 21 updates, 5.25 s in all, enough to reach the end. With the
        // large step the sequence is already over, and the extra updates show that nothing runs
        // twice.
        Step(dt, 20);
        EXPECT_EQ(log, (Log{"at 0", "at 1", "at 2", "end", "complete"}));
    }
}

TEST_F(SequenceTest, NestedTweensBelongToTheSequence) {
    float x = 0;
    int nestedCompletes = 0;
    TweenHandle nested = FloatTo(x, 1, 1).SetId(5).OnComplete([&] { ++nestedCompletes; });
    SequenceHandle s = Tweens::Sequence().SetId(6).Append(nested);
    // Appending takes the tween out of the active count; only the sequence is left in it.
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    // Once nested, a tween ignores these calls on its own handle and cannot be found by its id.
    // Control goes through the sequence; otherwise a child could leave the timeline it is part of.
    nested.Kill();
    nested.Pause();
    nested.Complete();
    EXPECT_EQ(Tweens::Kill(5), 0);
    EXPECT_FALSE(Tweens::IsTweening(5));
    EXPECT_TRUE(nested.IsAlive());
    EXPECT_TRUE(nested.IsPlaying());
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 0.5f);
    s.Pause();
    EXPECT_FALSE(nested.IsPlaying()); // reports its sequence

    // Killing the sequence kills its children where they stand: x keeps 0.5 and the nested
    // completion does not run.
    EXPECT_EQ(Tweens::Kill(6), 1);
    EXPECT_FALSE(nested.IsAlive());
    Step(1.0f);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_EQ(nestedCompletes, 0);
}

TEST_F(SequenceTest, RestartLoopsReplayChildrenAndCallbacksEveryLoop) {
    float x = 0;
    int calls = 0, childCompletes = 0, completes = 0;
    Tweens::Sequence()
        .Append(FloatTo(x, 1, 1).OnComplete([&] { ++childCompletes; }))
        .InsertCallback(0.5f, [&] { ++calls; })
        .SetLoops(3)
        .OnComplete([&] { ++completes; });
    Step(0.25f);
    EXPECT_FLOAT_EQ(x, 0.25f);
    // At 1.25 s the first loop is over and the second is at 0.25, so x has gone back to its start
    // and risen again.
    Step(1.0f);
    EXPECT_FLOAT_EQ(x, 0.25f);
    EXPECT_EQ(calls, 1); // the second loop has not reached 0.5 s yet
    EXPECT_EQ(childCompletes, 1);
    // Runs past the end at 3 s in one update. The callbacks at 1.5 and 2.5 s and two child
    // completions are still due, and none may be lost in the jump.
    Step(4.0f);
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(childCompletes, 3);
    EXPECT_EQ(completes, 1);
}

TEST_F(SequenceTest, YoyoLoopsPlayTheTimelineBackwards) {
    float x = 0, y = 0;
    Log log;
    Tweens::Sequence()
        .Append(FloatTo(x, 1, 1))
        .Append(FloatTo(y, 1, 1))
        .InsertCallback(1, [&] { log.push_back("middle"); })
        .SetLoops(2, LoopType::Yoyo);
    // One pass lasts 2 s, so 2.5 s is half a second into the way back: 2 - 0.5 = 1.5.
    Step(2.5f); // back at 1.5 on the timeline
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_FLOAT_EQ(y, 0.5f);
    EXPECT_EQ(log, Log{"middle"});
    Step(1.0f); // 0.5
    EXPECT_FLOAT_EQ(x, 0.5f);
    // Going back past a child's beginning must put its start value back; y was at 0.5 before this
    // step and would otherwise stay there.
    EXPECT_FLOAT_EQ(y, 0);
    EXPECT_EQ(log, (Log{"middle", "middle"})); // crossed on the way back too
    // Reaches 4.5 s, beyond the two passes of 2 s, so the sequence ends at the beginning of its
    // timeline.
    Step(1.0f);
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(SequenceTest, CompleteRunsWhatIsLeftAndEndsEveryChild) {
    float x = 0, y = 0;
    Log log;
    SequenceHandle s = Tweens::Sequence()
                           .Append(FloatTo(x, 1, 1).OnComplete([&] { log.push_back("x done"); }))
                           .AppendCallback([&] { log.push_back("between"); })
                           .Append(FloatTo(y, 1, 1).OnComplete([&] { log.push_back("y done"); }))
                           .OnComplete([&] { log.push_back("complete"); });
    Step(0.5f);
    // What is left plays in timeline order within this call, without an update, and the sequence's
    // own completion comes last.
    s.Complete();
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_FLOAT_EQ(y, 1);
    EXPECT_EQ(log, (Log{"x done", "between", "y done", "complete"}));
    EXPECT_FALSE(s.IsAlive());
}

TEST_F(SequenceTest, SequenceInsideASequencePlaysOnTheOuterTimeline) {
    float x = 0, y = 0;
    int innerCalls = 0;
    SequenceHandle inner = Tweens::Sequence().Append(FloatTo(x, 1, 1)).AppendCallback([&] { ++innerCalls; });
    // The inner sequence takes up 1 to 2 on the outer timeline. The outer delay comes before the
    // timeline and is not part of Duration, which stays 2.
    SequenceHandle outer = Tweens::Sequence().SetDelay(0.5f).Append(FloatTo(y, 1, 1)).Append(inner);
    EXPECT_FLOAT_EQ(outer.Duration(), 2);
    Step(0.5f);
    EXPECT_FLOAT_EQ(y, 0); // the outer delay
    // 2 s have passed, less the delay of 0.5, so the outer timeline is at 1.5 and the inner one at
    // 0.5.
    Step(1.5f);
    EXPECT_FLOAT_EQ(y, 1);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_EQ(innerCalls, 0);
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_EQ(innerCalls, 1);
    EXPECT_FALSE(inner.IsAlive());
}

TEST_F(SequenceTest, CallbackMayCompleteItsOwnSequenceMidWalk) {
    for (bool killToo : {false, true}) {
        SCOPED_TRACE(killToo);
        Log log;
        // Declared before it is assigned because the callback below captures it by reference and
        // uses it during the update.
        SequenceHandle s;
        s = Tweens::Sequence()
                .InsertCallback(0.25f, [&] { log.push_back("a"); })
                .InsertCallback(0.5f,
                                [&] {
                                    log.push_back("b");
                                    // Kill(true) completes before it kills, so both branches must
                                    // leave the same log; they differ in whether the handle is
                                    // alive afterwards.
                                    killToo ? s.Kill(true) : s.Complete();
                                })
                .InsertCallback(0.75f, [&] { log.push_back("c"); })
                .AppendInterval(1)
                .SetAutoKill(false)
                .OnComplete([&] { log.push_back("complete"); });
        Step(0.625f); // crosses a and b in one move; the rest plays once that move is over
        EXPECT_EQ(log, (Log{"a", "b", "c", "complete"}));
        EXPECT_EQ(s.IsAlive(), !killToo);
        EXPECT_TRUE(!s.IsAlive() || s.IsComplete());
        // The kept sequence holds references to log and s, which go out of scope at the end of
        // this pass.
        Tweens::KillAll();
    }
}
