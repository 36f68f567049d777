// Control of running tweens: kill versus complete, pause and play, ids and targets, weak handles, links to
// owners, and callbacks that change the tween set while Update runs.
#include "TweenTestSupport.h"
#include "engine/core/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace engine;
using tween_test::FloatTo;

namespace {

class TweenControl : public tween_test::TweenFixture {};

// Only the addresses are used, as targets to group tweens by; the values are never read.
int s_targetA, s_targetB;

} // namespace

// Runs each way of ending a tween on a fresh one and holds it to one of two outcomes: a plain kill
// leaves the value where it was and runs no completion callback, while completing sets the end
// value and runs the callback once. Either way the tween is gone at once, without waiting for the
// next update.
TEST_F(TweenControl, KillStopsWhereItIsWhileCompleteJumpsToTheEndAndRunsTheCallback) {
    struct Case {
        const char* name;
        // The handle forms report no count here, so their lambdas return 1 through the comma
        // operator to fit the same check as the forms by id or target.
        std::function<int(TweenHandle)> stop; // returns how many tweens the call reports
        bool completes;
    };
    const Case cases[] = {
        {"handle kill", [](TweenHandle h) { return h.Kill(), 1; }, false},
        {"kill by id", [](TweenHandle) { return Tweens::Kill(7); }, false},
        {"kill by target", [](TweenHandle) { return Tweens::Kill(&s_targetA); }, false},
        {"handle complete", [](TweenHandle h) { return h.Complete(), 1; }, true},
        {"complete by id", [](TweenHandle) { return Tweens::Complete(7); }, true},
        {"complete by target", [](TweenHandle) { return Tweens::Complete(&s_targetA); }, true},
        {"handle kill completing", [](TweenHandle h) { return h.Kill(true), 1; }, true},
        {"kill by id completing", [](TweenHandle) { return Tweens::Kill(7, true); }, true},
        {"kill all completing", [](TweenHandle) { return Tweens::KillAll(true); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float x = 0;
        int completes = 0;
        // The tween carries both the id and the target, so each case can reach it. A quarter of
        // the way from 0 to 10 is 2.5, the value a plain kill must leave.
        TweenHandle h = FloatTo(x, 10, 1).SetId(7).SetTarget(&s_targetA).OnComplete([&] { ++completes; });
        Step(0.25f);
        EXPECT_EQ(c.stop(h), 1);
        EXPECT_FLOAT_EQ(x, c.completes ? 10.0f : 2.5f);
        EXPECT_EQ(completes, c.completes ? 1 : 0);
        EXPECT_FALSE(h.IsAlive());
        EXPECT_FALSE(Tweens::IsTweening(7));
        // Another full second passes the tween's original end, so a tween that was only stopped
        // for the moment would complete here, or complete twice.
        Step(0.25f, 4);
        EXPECT_EQ(completes, c.completes ? 1 : 0);
    }
}

TEST_F(TweenControl, IdsAndTargetsReachOnlyTheirOwnTweens) {
    float a = 0, b = 0, c = 0, none = 0;
    TweenHandle ha = FloatTo(a, 1, 1).SetId(1).SetTarget(&s_targetA);
    TweenHandle hb = FloatTo(b, 1, 1).SetId(2).SetTarget(&s_targetA);
    TweenHandle hc = FloatTo(c, 1, 1).SetId(1).SetTarget(&s_targetB);
    TweenHandle hn = FloatTo(none, 1, 1); // neither id nor target
    EXPECT_EQ(Tweens::Kill(0), 0);        // 0 is an id like any other, and nobody has it
    // A tween without a target must not be matched by a null one, or this would kill hn.
    EXPECT_EQ(Tweens::Kill(nullptr), 0);
    // Id 1 belongs to a and c, whose targets differ; b shares a's target but has id 2 and
    // survives.
    EXPECT_EQ(Tweens::Kill(1), 2);
    EXPECT_FALSE(ha.IsAlive());
    EXPECT_FALSE(hc.IsAlive());
    EXPECT_TRUE(hb.IsAlive());
    EXPECT_FALSE(Tweens::IsTweening(1));
    EXPECT_TRUE(Tweens::IsTweening(&s_targetA));
    EXPECT_FALSE(Tweens::IsTweening(&s_targetB));
    // Only b is left on this target, since a already went with id 1.
    EXPECT_EQ(Tweens::Kill(&s_targetA), 1);
    EXPECT_TRUE(hn.IsAlive());
    EXPECT_EQ(Tweens::ActiveCount(), 1);
}

TEST_F(TweenControl, PauseFreezesTimeAndPlayResumesIt) {
    float byHandle = 0, byId = 0, byTarget = 0;
    TweenHandle h = FloatTo(byHandle, 1, 1);
    FloatTo(byId, 1, 1).SetId(3);
    FloatTo(byTarget, 1, 1).SetTarget(&s_targetA);
    Step(0.25f);
    h.Pause();
    EXPECT_EQ(Tweens::Pause(3), 1);
    EXPECT_EQ(Tweens::Pause(3), 0); // already paused
    EXPECT_EQ(Tweens::Pause(&s_targetA), 1);
    // One second passes, enough to finish all three tweens if any of them were still running.
    Step(0.25f, 4);
    EXPECT_FLOAT_EQ(byHandle, 0.25f);
    EXPECT_FLOAT_EQ(byId, 0.25f);
    EXPECT_FLOAT_EQ(byTarget, 0.25f);
    EXPECT_FALSE(h.IsPlaying());
    EXPECT_TRUE(h.IsAlive());
    EXPECT_TRUE(Tweens::IsTweening(3)); // paused counts as tweening
    h.Play();
    EXPECT_EQ(Tweens::Play(3), 1);
    EXPECT_EQ(Tweens::Play(&s_targetA), 1);
    // Like Pause, Play counts only the tweens whose state it changes, so a second call reports 0.
    EXPECT_EQ(Tweens::Play(3), 0);
    // The time spent paused is not caught up: 0.25 before the pause and 0.25 now make 0.5.
    Step(0.25f);
    EXPECT_FLOAT_EQ(byHandle, 0.5f);
    EXPECT_FLOAT_EQ(byId, 0.5f);
    EXPECT_FLOAT_EQ(byTarget, 0.5f);
}

TEST_F(TweenControl, DeadHandleIsHarmlessEvenAfterItsSlotIsReused) {
    float x = 0, y = 0;
    int completes = 0;
    TweenHandle old = FloatTo(x, 1, 1);
    old.Kill();
    // Created right after the kill, so it can take over the place the old tween left. The old
    // handle must still not stand for it.
    TweenHandle fresh = FloatTo(y, 1, 1).SetId(9).OnComplete([&] { ++completes; });
    EXPECT_FALSE(old == fresh);
    EXPECT_FALSE(old.IsAlive());
    EXPECT_FALSE(old.IsPlaying());
    EXPECT_EQ(old.Elapsed(), 0);
    old.Pause();
    old.Complete();
    old.Kill(true);
    // Each setter would show if it reached the new tween: id 1 would hide it from the lookup of 9,
    // and the delay of 5 s or the other ease would keep y from being 0.5 after half a second.
    old.SetId(1).SetDelay(5).SetEase(Ease::InBack).OnComplete([] {
        FAIL() << "a dead handle's callback ran";
    });
    EXPECT_TRUE(Tweens::IsTweening(9));
    Step(0.5f);
    EXPECT_FLOAT_EQ(y, 0.5f);
    EXPECT_EQ(completes, 0);

    // A handle that was never given a tween must behave like a dead one.
    TweenHandle never;
    never.Kill();
    EXPECT_FALSE(never.IsAlive());
}

TEST_F(TweenControl, LinkedTweensDieSilentlyOnceTheirOwnerIsDestroyed) {
    auto owner = std::make_unique<Object>();
    float x = 0;
    int sets = 0, updates = 0, completes = 0, calls = 0, sequenceCalls = 0;
    Tweens::To<float>([&] { return x; },
                      [&](float v) {
                          x = v;
                          ++sets;
                      },
                      1, 1)
        .SetId(4)
        .SetLink(owner->Handle())
        .OnUpdate([&] { ++updates; })
        .OnComplete([&] { ++completes; });
    Tweens::DelayedCall(0.5f, [&] { ++calls; }).SetLink(owner->Handle());
    // The link is set on the sequence as a whole, so its interval and callback must end together
    // with the owner.
    Tweens::Sequence().AppendInterval(0.5f).AppendCallback([&] { ++sequenceCalls; }).SetLink(owner->Handle());
    Step(0.25f);
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(updates, 1);

    owner.reset();
    // No step has run since the owner went away, so the link must be honoured when a tween is
    // looked up and not just during an update.
    EXPECT_EQ(Tweens::Complete(4), 0); // already out of reach: no completion
    // Two seconds pass the end of the tween, the delayed call and the sequence, so anything that
    // survived its owner would have raised a counter.
    Step(0.25f, 8);
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(sequenceCalls, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenControl, OwnerDestroyedInsideTheSetterStopsTheRestOfThatUpdate) {
    auto owner = std::make_unique<Object>();
    float x = 0;
    int updates = 0, completes = 0, getterCalls = 0;
    Tweens::To<float>([&] { return x; },
                      [&](float v) {
                          x = v;
                          // The first step sets 0.25 and the second 0.5, which destroys the owner
                          // while the tween is in the middle of its own update. OnUpdate must not
                          // follow in that step, so updates stays at 1.
                          if (v >= 0.5f) owner.reset();
                      },
                      1, 1)
        .SetLink(owner->Handle())
        .OnUpdate([&] { ++updates; })
        .OnComplete([&] { ++completes; });
    auto other = std::make_unique<Object>();
    Tweens::To<float>(
        [&] {
            ++getterCalls;
            return 0.0f;
        },
        [](float) {}, 1, 1)
        .SetLink(other->Handle());
    other.reset(); // gone before the tween ever started: its getter is never read
    Step(0.25f);
    Step(0.25f);
    // This step would have reached the end of the tween, and with it the completion callback.
    Step(0.5f);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(getterCalls, 0);
}

TEST_F(TweenControl, CompletionCallbackMayKillItsOwnIdAndStartANewTweenWithIt) {
    float x = 0, y = 0;
    int ySets = 0;
    TweenHandle next;
    FloatTo(x, 1, 0.5f).SetId(7).OnComplete([&] {
        // The finished tween still counts under its id while its callback runs, hence 1. The kill
        // comes before the new tween is made, because afterwards it would take that one as well.
        EXPECT_EQ(Tweens::Kill(7), 1);
        next = Tweens::To<float>([&] { return y; },
                                 [&](float v) {
                                     y = v;
                                     ++ySets;
                                 },
                                 1, 1)
                   .SetId(7);
    });
    Step(0.5f);
    EXPECT_TRUE(next.IsAlive());
    EXPECT_TRUE(Tweens::IsTweening(7));
    EXPECT_EQ(ySets, 0); // starts with the next frame
    Step(0.25f);
    EXPECT_FLOAT_EQ(y, 0.25f);
}

TEST_F(TweenControl, TweenKilledByAnEarlierCallbackIsSkippedInTheSameUpdate) {
    float a = 0, b = 0, c = 0;
    // Declared before the first tween because its callback refers to them, and filled in
    // afterwards. The first tween is created ahead of the other two and updates ahead of them, so
    // its callback reaches them before their turn.
    TweenHandle hb, hc;
    FloatTo(a, 1, 1).OnUpdate([&] {
        hb.Kill();
        hc.Kill(true);
    });
    hb = FloatTo(b, 1, 1);
    int cCompletes = 0;
    hc = FloatTo(c, 1, 1).OnComplete([&] { ++cCompletes; });
    Step(0.25f);
    EXPECT_FLOAT_EQ(a, 0.25f);
    EXPECT_FLOAT_EQ(b, 0); // never moved
    EXPECT_FLOAT_EQ(c, 1); // completed by the kill, then not updated again
    EXPECT_EQ(cCompletes, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 1);
}

TEST_F(TweenControl, CallbacksMayCompleteKillOrClearWhileTheirOwnTweenRuns) {
    float x = 0;
    int completes = 0;
    TweenHandle self;
    // The handle is declared before the assignment because the callback captures it by reference,
    // and by the first step it holds this tween.
    self = FloatTo(x, 1, 1)
               .OnUpdate([&] {
                   // On the second step x reaches 0.5 and the tween completes itself from inside
                   // its own update. The update still has to return through that tween without
                   // completing it again.
                   if (x >= 0.5f) self.Complete();
               })
               .OnComplete([&] { ++completes; });
    float y = 0;
    TweenHandle suicidal;
    suicidal = FloatTo(y, 1, 1).OnUpdate([&] { suicidal.Kill(); });
    Step(0.25f, 2);
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(self.IsAlive());
    EXPECT_FALSE(suicidal.IsAlive());

    float z = 0;
    bool created = false;
    FloatTo(z, 1, 1).OnUpdate([&] {
        // Clears the tween set from inside an update, taking along the running tween and the one
        // queued after it. The delayed call is made after that, so it must survive although the
        // same update is still going on.
        Tweens::Clear();
        created = Tweens::DelayedCall(0, [] {}).IsAlive();
    });
    FloatTo(z, 1, 1).OnUpdate([] { FAIL() << "cleared before its turn"; });
    Step(0.25f);
    EXPECT_TRUE(created);
    EXPECT_EQ(Tweens::ActiveCount(), 1); // the delayed call made after the clear
    // The delay is zero, but the call waits for an update after the one that created it; this step
    // runs it and leaves nothing active.
    Step(0.25f);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenControl, CallbackMayReplaceItselfWhileRunning) {
    float x = 0;
    std::vector<std::string> log;
    TweenHandle h;
    // The callback owns tag, so destroying the callback when it replaces itself would leave the
    // push below reading freed memory. The replacement takes effect with the next step, which
    // gives one entry from each.
    h = FloatTo(x, 1, 1).OnUpdate([&, tag = std::string("first callback, long enough to live on the heap")] {
        h.OnUpdate([&] { log.push_back("second"); });
        log.push_back(tag); // still readable: the running callback outlives its replacement
    });
    Step(0.25f, 2);
    // A fatal check, because the lines below index the log and would read past its end if entries
    // were missing.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "first callback, long enough to live on the heap");
    EXPECT_EQ(log[1], "second");
}
