// Whole levels played headless on fixture slopes that need no input: the level flow, the ball's death and
// return, and the flush between levels, read from the trace.

#include "RunGame.h"

#include <gtest/gtest.h>

namespace {

const std::string FIXTURES = std::string(DRIPDALE_TEST_DIR) + "/fixtures/gravity/";
// The game's base time scale: scaled seconds run at 0.9 of the run clock.
constexpr double BASE_SCALE = 0.9;

std::string PlayOrder(const std::string& order, int frames, const std::string& extra = "") {
    GameOutput r = RunGame("--headless --size 180x320 --fixed-dt 0.0166667 --trace --seed 3 --level-order " +
                           FIXTURES + order + " --frames " + std::to_string(frames) + " " + extra);
    EXPECT_EQ(r.status, 0) << r.out.substr(0, 4000);
    return r.out;
}

std::vector<TraceLine> Only(const std::vector<TraceLine>& all, const std::string& event) {
    std::vector<TraceLine> v;
    for (const TraceLine& t : all)
        if (t.event == event) v.push_back(t);
    return v;
}

} // namespace

TEST(LevelFlowRun, GravityLevelsRunThroughEveryStateIntoTheNextLevel) {
    std::string out = PlayOrder("order.json", 2100);
    std::vector<TraceLine> all = ParseTrace(out);

    // The states between one level load and the next.
    std::vector<std::vector<std::string>> cycles;
    std::vector<std::string> loaded;
    for (const TraceLine& t : all) {
        if (t.event == "level" && t.fields.size() == 2) {
            loaded.push_back(t.fields[1]);
            cycles.emplace_back();
        } else if (t.event == "state" && !cycles.empty() && !t.fields.empty()) {
            cycles.back().push_back(t.fields[0]);
        }
    }
    ASSERT_GE(cycles.size(), 4u) << out.substr(0, 6000);
    const std::vector<std::string> want = {"MakingLevel", "MakingStage", "MakingItem", "MakingBall",
                                           "Play",        "Goal",        "FlushLevel"};
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(cycles[i], want) << "level cycle " << i;
    EXPECT_EQ(cycles[3].front(), "MakingLevel");
    EXPECT_EQ(loaded[0], "fixture-slope-a");
    EXPECT_EQ(loaded[1], "fixture-slope-b");
    EXPECT_EQ(loaded[2], "fixture-slope-c");
    EXPECT_EQ(loaded[3], "fixture-slope-a") << "the order wraps after its last level";

    // Each goal is followed by a flush whose delay and duration lie in their ranges, and the next level
    // loads once both have passed (scaled seconds).
    std::vector<TraceLine> flushes = Only(all, "flush");
    std::vector<TraceLine> levels = Only(all, "level");
    ASSERT_GE(flushes.size(), 3u);
    EXPECT_EQ(Only(all, "goal").size(), Only(all, "flush").size());
    for (size_t i = 0; i < 3; ++i) {
        double delay = std::stod(flushes[i].fields.at(0));
        double duration = std::stod(flushes[i].fields.at(1));
        EXPECT_GE(delay, 0.2);
        EXPECT_LE(delay, 4.2);
        EXPECT_GE(duration, 1.2);
        EXPECT_LE(duration, 4.5);
        double took = (levels[i + 1].seconds - flushes[i].seconds) * BASE_SCALE;
        EXPECT_NEAR(took, delay + duration, 0.1) << "flush " << i;
    }
}

TEST(LevelFlowRun, ABallRollingOffThePatchDiesOnceAndReappearsAtItsMarkerSixSecondsLater) {
    std::string out = PlayOrder("order-off.json", 1300);
    std::vector<TraceLine> all = ParseTrace(out);
    std::vector<TraceLine> appear, dead;
    int pashaBeforeFirstDeath = 0;
    double deadAt = -1.0, makingBallAfterDeath = -1.0;
    for (const TraceLine& t : all) {
        if (t.event == "ball" && !t.fields.empty() && t.fields[0] == "appear") appear.push_back(t);
        if (t.event == "ball" && !t.fields.empty() && t.fields[0] == "dead") dead.push_back(t);
        if (t.event == "se" && t.fields.at(0) == "SE_DeadPasha" && dead.empty()) ++pashaBeforeFirstDeath;
        if (t.event == "state" && t.fields.at(0) == "Dead" && deadAt < 0) deadAt = t.seconds;
        if (t.event == "state" && t.fields.at(0) == "MakingBall" && deadAt >= 0 && makingBallAfterDeath < 0)
            makingBallAfterDeath = t.seconds;
    }
    ASSERT_GE(dead.size(), 1u) << out.substr(0, 6000);
    EXPECT_EQ(pashaBeforeFirstDeath, 1);
    ASSERT_GE(makingBallAfterDeath, 0.0);
    EXPECT_NEAR((makingBallAfterDeath - deadAt) * BASE_SCALE, 6.0, 0.05);
    ASSERT_GE(appear.size(), 2u);
    EXPECT_EQ(appear[1].fields, appear[0].fields) << "the ball comes back at its marker";
    // It left over the far edge: its last position was beyond the patch (z > 0.5) or below the ground.
    EXPECT_GT(std::stod(dead[0].fields.at(2)), 0.45);
}
