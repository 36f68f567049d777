// Value tweens and delayed calls: interpolation, delay, relative and from modes, loops, callbacks, time
// scale.
#include "TweenTestSupport.h"

#include <glm/gtc/quaternion.hpp>
#include <vector>

using namespace engine;
using tween_test::FloatTo;
using tween_test::SameRotation;

namespace {

class TweenTest : public tween_test::TweenFixture {};

} // namespace

TEST_F(TweenTest, FloatTweenReachesItsEndCompletesOnceAndDies) {
    float x = 0;
    int completes = 0;
    TweenHandle h = FloatTo(x, 10, 1).OnComplete([&] { ++completes; });
    Step(0.25f);
    EXPECT_FLOAT_EQ(x, 2.5f);
    EXPECT_TRUE(h.IsAlive());
    EXPECT_TRUE(h.IsPlaying());
    EXPECT_FLOAT_EQ(h.Elapsed(), 0.25f);
    // Three more quarters bring the time to exactly 1 s, the end.
    Step(0.25f, 3);
    EXPECT_FLOAT_EQ(x, 10);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(h.IsAlive());
    // Further updates after the end must neither run the completion again nor write x.
    Step(0.25f, 4);
    EXPECT_EQ(completes, 1);
    EXPECT_FLOAT_EQ(x, 10);
}

TEST_F(TweenTest, EveryValueTypeIsInterpolated) {
    // The starts differ from type to type, and the vectors mix rising and falling components, so a
    // swapped or skipped component would show.
    int i = 0;
    glm::vec2 v2(0);
    glm::vec3 v3(1, 2, 3);
    glm::vec4 colour(1, 0, 0, 1);
    glm::quat q(1, 0, 0, 0);
    Tweens::To<int>([&] { return i; }, [&](int v) { i = v; }, 3, 1);
    Tweens::To<glm::vec2>([&] { return v2; }, [&](glm::vec2 v) { v2 = v; }, glm::vec2(2, -4), 1);
    Tweens::To<glm::vec3>([&] { return v3; }, [&](glm::vec3 v) { v3 = v; }, glm::vec3(3, 2, 1), 1);
    Tweens::To<glm::vec4>([&] { return colour; }, [&](glm::vec4 v) { colour = v; }, glm::vec4(0, 0, 1, 0), 1);
    Tweens::To<glm::quat>([&] { return q; }, [&](glm::quat v) { q = v; },
                          glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)), 1);

    Step(0.25f);
    EXPECT_EQ(i, 1); // 0.75 rounds up
    Step(0.25f);
    EXPECT_EQ(i, 2); // 1.5 rounds away from zero
    // Exact comparison works because the midpoints of these values have exact binary forms.
    EXPECT_EQ(v2, glm::vec2(1, -2));
    EXPECT_EQ(v3, glm::vec3(2, 2, 2));
    EXPECT_EQ(colour, glm::vec4(0.5f, 0, 0.5f, 0.5f));
    EXPECT_TRUE(SameRotation(q, glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0))));
    Step(0.5f);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(colour, glm::vec4(0, 0, 1, 0));
}

TEST_F(TweenTest, EaseShapesTheProgress) {
    float a = 0, b = 0;
    FloatTo(a, 1, 1).SetEase(Ease::OutQuad);
    FloatTo(b, 1, 1).SetEase(Ease::InQuad);
    Step(0.5f);
    // Halfway, OutQuad gives 1 - 0.5 * 0.5 = 0.75 and InQuad gives 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(a, 0.75f);
    EXPECT_FLOAT_EQ(b, 0.25f);
}

TEST_F(TweenTest, DelayHoldsTheTweenAndTheStartIsReadWhenItEnds) {
    float x = 0;
    int sets = 0;
    Tweens::To<float>([&] { return x; },
                      [&](float v) {
                          x = v;
                          ++sets;
                      },
                      10, 1)
        .SetDelay(0.5f);
    Step(0.25f);
    // The setter is not called during the delay. If it were, it would overwrite the value that is
    // put into x next.
    EXPECT_EQ(sets, 0);
    x = 4;      // moved by someone else while the tween waits
    Step(0.5f); // the delay ends a quarter second into this frame
    // The delay ends at 0.5 s and the frame at 0.75 s, so the remaining 0.25 s already moves x:
    // from 4 towards 10, that gives 5.5. Dropping the rest of the frame would leave x at 4.
    EXPECT_FLOAT_EQ(x, 4 + 6 * 0.25f);
    Step(0.75f);
    EXPECT_FLOAT_EQ(x, 10);
}

TEST_F(TweenTest, RelativeEndIsAddedToTheStartValue) {
    float x = 5;
    glm::vec3 p(1, 1, 1);
    FloatTo(x, 10, 1).SetRelative();
    Tweens::To<glm::vec3>([&] { return p; }, [&](glm::vec3 v) { p = v; }, glm::vec3(0, 2, 0), 1)
        .SetRelative();
    Step(0.5f);
    // Half of the way from 5 to 15. Taken as an absolute end, 10 would give 7.5 here.
    EXPECT_FLOAT_EQ(x, 10);
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 15);
    EXPECT_EQ(p, glm::vec3(1, 3, 1));
}

TEST_F(TweenTest, FromShowsTheGivenValueAtOnceAndPlaysBackToTheCurrentOne) {
    float x = 5, y = 5;
    FloatTo(x, 1, 1).From().SetDelay(0.5f);
    // With true the value is an offset from the current one: y starts at 5 + 2 = 7 and plays back
    // to 5.
    FloatTo(y, 2, 1).From(true);
    EXPECT_FLOAT_EQ(x, 1); // before any update, and through the delay
    EXPECT_FLOAT_EQ(y, 7);
    // For x this step is just the delay, so it still shows 1. For y it is half the tween: 7 down
    // to 6.
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_FLOAT_EQ(y, 6);
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 3);
    EXPECT_FLOAT_EQ(y, 5);
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 5);
}

TEST_F(TweenTest, LoopTypesPlayTheirLoopsWhetherSteppedOrJumped) {
    struct Case {
        const char* name;
        LoopType type;
        int loops;
        std::vector<float> atQuarterOfEachLoop; // value 0.25 s into loop 0, 1, 2...
        float end;
    };
    // Yoyo reads 0.75 in its second loop because it runs backwards from 1. Incremental starts each
    // loop where the last one ended, so loop 2 reads 2 + 0.25.
    const Case cases[] = {
        {"restart", LoopType::Restart, 3, {0.25f, 0.25f, 0.25f}, 1},
        {"yoyo odd", LoopType::Yoyo, 3, {0.25f, 0.75f, 0.25f}, 1},
        {"yoyo even ends at the start", LoopType::Yoyo, 2, {0.25f, 0.75f}, 0},
        {"incremental", LoopType::Incremental, 3, {0.25f, 1.25f, 2.25f}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float stepped = 0;
        int completes = 0;
        FloatTo(stepped, 1, 1).SetLoops(c.loops, c.type).OnComplete([&] { ++completes; });
        for (size_t k = 0; k < c.atQuarterOfEachLoop.size(); ++k) {
            // The first step goes a quarter into loop 0, and whole seconds then hit the same spot
            // in each later loop.
            Step(k == 0 ? 0.25f : 1.0f);
            EXPECT_FLOAT_EQ(stepped, c.atQuarterOfEachLoop[k]) << "stepped, loop " << k;
        }
        // Goes a quarter second past the end, so the tween must stop at its end value and not run
        // into another loop.
        Step(1.0f);
        EXPECT_FLOAT_EQ(stepped, c.end);
        EXPECT_EQ(completes, 1);
        Tweens::KillAll();

        // One update that crosses several loops lands on the same values.
        for (size_t k = 0; k < c.atQuarterOfEachLoop.size(); ++k) {
            float jumped = 0;
            TweenHandle h = FloatTo(jumped, 1, 1).SetLoops(c.loops, c.type);
            // For loop 2 this is one update of 2.25 s, which crosses two loop ends.
            Step(0.25f + static_cast<float>(k));
            EXPECT_FLOAT_EQ(jumped, c.atQuarterOfEachLoop[k]) << "jumped, loop " << k;
            // The tween still has time left and writes jumped by reference, so it must end before
            // that variable goes out of scope.
            h.Kill();
        }
    }
}

TEST_F(TweenTest, EndlessLoopsNeverFinishAndCompleteEndsTheCurrentLoop) {
    float x = 0;
    int completes = 0;
    TweenHandle h = FloatTo(x, 1, 1).SetLoops(-1, LoopType::Restart).OnComplete([&] { ++completes; });
    // After 25 full loops the time is 0.25 s into the next one, so x is back at 0.25.
    Step(0.25f, 101); // 25.25 s
    EXPECT_TRUE(h.IsAlive());
    EXPECT_FLOAT_EQ(x, 0.25f);
    // Endless loops have no last one to jump to, so Complete takes the end of the running loop and
    // x becomes 1.
    h.Complete();
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(h.IsAlive());
}

TEST_F(TweenTest, UpdateCallbackSeesTheNewValueAndCompletionComesLast) {
    float x = 0;
    const float DONE = -1;
    std::vector<float> log; // x as each update callback saw it, DONE for the completion
    FloatTo(x, 1, 1).OnUpdate([&] { log.push_back(x); }).OnComplete([&] { log.push_back(DONE); });
    Step(0.5f, 2);
    // The update callback runs after the setter, so it logs the new x. In the last update it still
    // runs before the completion.
    EXPECT_EQ(log, (std::vector<float>{0.5f, 1.0f, DONE}));
}

TEST_F(TweenTest, ScaledTweenStandsStillAtTimeScaleZeroWhileUnscaledOneRuns) {
    float scaled = 0, unscaled = 0;
    int scaledUpdates = 0, scaledCalls = 0, unscaledCalls = 0;
    FloatTo(scaled, 1, 1).OnUpdate([&] { ++scaledUpdates; });
    // SetUpdate(true) puts the tween on unscaled time, as the last argument of the second delayed
    // call below does.
    FloatTo(unscaled, 1, 1).SetUpdate(true);
    Tweens::DelayedCall(0.5f, [&] { ++scaledCalls; });
    Tweens::DelayedCall(
        0.5f, [&] { ++unscaledCalls; }, true);
    // Calls Update directly because Step passes the same time for both clocks. Here the scaled
    // clock stands still while the unscaled one advances 1 s.
    for (int i = 0; i < 4; ++i) Tweens::Update(0, 0.25f);
    EXPECT_FLOAT_EQ(scaled, 0);
    // A tween that gets no time does not report an update either.
    EXPECT_EQ(scaledUpdates, 0);
    EXPECT_EQ(scaledCalls, 0);
    EXPECT_FLOAT_EQ(unscaled, 1);
    EXPECT_EQ(unscaledCalls, 1);
    // The other way round: half a second of scaled time moves x to 0.5 and is just enough for the
    // scaled call.
    Tweens::Update(0.5f, 0);
    EXPECT_FLOAT_EQ(scaled, 0.5f);
    EXPECT_EQ(scaledCalls, 1);
}

TEST_F(TweenTest, ZeroDurationTweenLandsOnItsEndAtTheFirstUpdate) {
    float x = 0;
    int completes = 0;
    FloatTo(x, 7, 0).OnComplete([&] { ++completes; });
    // Creating the tween writes nothing, even with no duration to wait for. The end value and the
    // completion come with the next update, however short.
    EXPECT_FLOAT_EQ(x, 0);
    Step(0.125f);
    EXPECT_FLOAT_EQ(x, 7);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, DelayedCallRunsOnceAfterItsDelayAndReportsEveryWaitingUpdate) {
    int calls = 0, updates = 0;
    TweenHandle h = Tweens::DelayedCall(1, [&] { ++calls; }).OnUpdate([&] { ++updates; });
    Step(0.25f, 3);
    EXPECT_EQ(calls, 0);
    // Each of the three waiting updates is reported. The one that makes the call is reported too,
    // which brings the final count to 4.
    EXPECT_EQ(updates, 3);
    EXPECT_TRUE(h.IsAlive());
    Step(0.25f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(h.IsAlive());
    Step(0.25f, 4);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(updates, 4);
}

TEST_F(TweenTest, DelayedCallObeysKillCompleteAndPause) {
    int killed = 0, completed = 0, paused = 0;
    TweenHandle k = Tweens::DelayedCall(1, [&] { ++killed; });
    TweenHandle c = Tweens::DelayedCall(1, [&] { ++completed; });
    TweenHandle p = Tweens::DelayedCall(1, [&] { ++paused; });
    Step(0.5f);
    k.Kill();
    c.Complete();
    EXPECT_EQ(completed, 1); // at once, half a second early
    p.Pause();
    // Two seconds pass, long enough for all three calls to have been due; none of them may run
    // now.
    Step(0.5f, 4);
    EXPECT_EQ(killed, 0);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(paused, 0);
    // The pause keeps the half second already waited, so another half second is needed: nothing at
    // 0.25, the call at 0.5.
    p.Play();
    Step(0.25f);
    EXPECT_EQ(paused, 0);
    Step(0.25f);
    EXPECT_EQ(paused, 1);
}
