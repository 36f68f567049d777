// Global settings: pools, recycling, capacity growth, autoplay and auto-kill.
#include "TweenTestSupport.h"

#include <vector>

using namespace engine;
using tween_test::FloatTo;

namespace {

class TweenPool : public tween_test::TweenFixture {
protected:
    // Room for two tweens and one sequence, few enough that a test can use up the pools with a
    // handful of objects.
    static TweenSettings Small(bool recycle = true) {
        TweenSettings s;
        s.recycle = recycle;
        s.tweenCapacity = 2;
        s.sequenceCapacity = 1;
        return s;
    }
};

} // namespace

TEST_F(TweenPool, SetupMakesTheConfiguredCapacityUpFront) {
    TweenSettings s;
    s.tweenCapacity = 7;
    s.sequenceCapacity = 3;
    Tweens::Setup(s);
    // The pooled counts are of free records, so right after Setup they equal the capacities and
    // nothing is active.
    EXPECT_EQ(Tweens::PooledCount(), 7);
    EXPECT_EQ(Tweens::PooledSequenceCount(), 3);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    EXPECT_EQ(Tweens::Settings().tweenCapacity, 7);
}

TEST_F(TweenPool, KilledTweenReadsDeadAndItsRecordIsReused) {
    Tweens::Setup(Small());
    float x = 0, y = 0;
    TweenHandle a = FloatTo(x, 1, 1);
    EXPECT_EQ(Tweens::PooledCount(), 1);
    // The free count goes 2, 1 on creation, back to 2 on the kill, and to 1 again for b. The old
    // handle a must still read dead after b has been made.
    a.Kill();
    EXPECT_EQ(Tweens::PooledCount(), 2);
    TweenHandle b = FloatTo(y, 1, 1);
    EXPECT_EQ(Tweens::PooledCount(), 1);
    EXPECT_FALSE(a.IsAlive());
    EXPECT_TRUE(b.IsAlive());
    Step(0.5f);
    // x stays at 0 because a was killed before any update reached it.
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_FLOAT_EQ(y, 0.5f);
    Step(0.5f); // finished tweens go back too
    EXPECT_EQ(Tweens::PooledCount(), 2);
}

TEST_F(TweenPool, GoingPastCapacityGrowsThePools) {
    Tweens::Setup(Small());
    std::vector<float> values(5, 0.0f);
    for (float& v : values) FloatTo(v, 1, 1);
    int calls = 0;
    // A sequence holding just a callback has no length, so it finishes within the first update.
    for (int i = 0; i < 3; ++i) Tweens::Sequence().AppendCallback([&] { ++calls; });
    EXPECT_EQ(Tweens::ActiveCount(), 8);
    Step(1);
    for (float v : values) EXPECT_FLOAT_EQ(v, 1);
    EXPECT_EQ(calls, 3);
    // Records made beyond the capacity stay in the pools after use: 5 tweens and 3 sequences are
    // free now, although the settings asked for 2 and 1.
    EXPECT_EQ(Tweens::PooledCount(), 5);
    EXPECT_EQ(Tweens::PooledSequenceCount(), 3);

    Tweens::Clear(); // back to the configured size
    EXPECT_EQ(Tweens::PooledCount(), 2);
    EXPECT_EQ(Tweens::PooledSequenceCount(), 1);
}

TEST_F(TweenPool, WithoutRecyclingFinishedTweensAreFreed) {
    Tweens::Setup(Small(false));
    float x = 0, y = 0, z = 0;
    FloatTo(x, 1, 1);
    TweenHandle killed = FloatTo(y, 1, 1);
    Tweens::Sequence().AppendInterval(1);
    // One tween is killed by hand while the other and the sequence run to their end, so both ways
    // of dying are covered with recycling off.
    killed.Kill();
    Step(1);
    EXPECT_EQ(Tweens::PooledCount(), 0);
    EXPECT_EQ(Tweens::PooledSequenceCount(), 0);
    TweenHandle fresh = FloatTo(z, 1, 1); // made anew
    // The handle has to read dead even though its record is gone and a new tween has been made
    // since.
    EXPECT_FALSE(killed.IsAlive());
    Step(1);
    EXPECT_FLOAT_EQ(z, 1);
    EXPECT_FALSE(fresh.IsAlive());
}

TEST_F(TweenPool, WithoutAutoPlayNewTweensWaitForPlay) {
    // The setting holds back plain tweens, delayed calls and sequences alike, so one of each is
    // made.
    TweenSettings s;
    s.autoPlay = false;
    Tweens::Setup(s);
    float x = 0;
    int calls = 0;
    TweenHandle t = FloatTo(x, 1, 1);
    Tweens::DelayedCall(0.5f, [&] { ++calls; }).SetId(2);
    SequenceHandle q = Tweens::Sequence().AppendCallback([&] { ++calls; });
    Step(1);
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(t.IsPlaying());
    // A tween that waits for Play still counts as tweening under its id, though IsPlaying is
    // false.
    EXPECT_TRUE(Tweens::IsTweening(2));
    // Starts the three in three ways: by tween handle, by id and by sequence handle.
    t.Play();
    Tweens::Play(2);
    q.Play();
    // The second spent waiting did not count: x is only halfway, and the delayed call needs this
    // full half second.
    Step(0.5f);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_EQ(calls, 2);
}

TEST_F(TweenPool, WithoutAutoKillFinishedTweensStayCompletedUntilKilled) {
    TweenSettings s;
    s.autoKill = false;
    Tweens::Setup(s);
    float x = 0, y = 0;
    int completes = 0;
    TweenHandle kept = FloatTo(x, 1, 1).SetId(1).OnComplete([&] { ++completes; });
    // The tween's own SetAutoKill overrides the global setting, so this one dies on finishing.
    TweenHandle dropped = FloatTo(y, 1, 1).SetAutoKill(true);
    Step(1);
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(kept.IsAlive());
    EXPECT_TRUE(kept.IsComplete());
    EXPECT_FALSE(kept.IsPlaying());
    EXPECT_TRUE(Tweens::IsTweening(1));
    EXPECT_FALSE(dropped.IsAlive());

    x = 5; // a kept tween no longer sets anything
    Step(1);
    // Neither call may revive a completed tween or report its completion again, so completes stays
    // at 1.
    kept.Complete();
    kept.Play();
    Step(1);
    EXPECT_FLOAT_EQ(x, 5);
    EXPECT_EQ(completes, 1);
    // Kill by id returns how many tweens it ended, and a completed one that was kept still counts.
    EXPECT_EQ(Tweens::Kill(1), 1);
    EXPECT_FALSE(kept.IsAlive());
}
