/*
 * Checks that TimeM multiplies its menu, fast-forward and pause factors with a base of 0.9, writes
 * the product to the engine and raises its event when the engine's scale changes.
 */
#include "GameFixture.h"

#include <vector>

using namespace engine;

namespace {
struct ScaleLog {
    std::vector<std::pair<float, float>> calls;
    void On(float p, float c) { calls.emplace_back(p, c); }
};
} // namespace

using TimeScale = GameFixture;

TEST_F(TimeScale, TheScaleIsTheProductOfTheFactorsAndTheBase) {
    TimeM::SetScaleMenu(1.0f); // unchanged factor, but the engine was at 1: the base is applied
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.9f);
    // 2.5 * 0.9 gives 2.25.
    TimeM::SetScaleFF(2.5f);
    EXPECT_FLOAT_EQ(TimeM::CurScale(), 2.25f);
    TimeM::SetScalePause(0.0f);
    EXPECT_FLOAT_EQ(TimeM::CurScale(), 0.0f);
    EXPECT_FLOAT_EQ(TimeM::GlobalScale(), 0.0f);
    TimeM::SetScaleMenu(0.05f);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.0f) << "paused whatever the other factors are";
}

TEST_F(TimeScale, TheEventReportsTheEnginesPreviousScaleAndOnlyOnChange) {
    ScaleLog log;
    TimeM::AddEvtTimeScaleChanged(TimeM::Evt::Make(&log, &ScaleLog::On));
    // The factor was 1 already, but the engine moves from 1 to 0.9, so the event fires.
    TimeM::SetScaleFF(1.0f);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_FLOAT_EQ(log.calls[0].first, 1.0f);
    TimeM::SetScaleFF(1.0f);
    EXPECT_EQ(log.calls.size(), 1u) << "same factor, same product: no event";
    // TimeM's factors do not see this, so the next call must compare with the engine's scale and
    // report 0, not 0.9.
    Time::SetTimeScale(0.0f); // set directly, as the loading scene does
    TimeM::SetScalePause(1.0f);
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_FLOAT_EQ(log.calls[1].first, 0.0f);
    EXPECT_FLOAT_EQ(log.calls[1].second, 0.9f);
}
