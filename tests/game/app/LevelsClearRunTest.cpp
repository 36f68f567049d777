// The shipped levels played headless: each one is cleared by its recorded solution (timed touches that lead
// the ball with the dent) within its frame budget, and the levels that are meant to need steering are not
// cleared by gravity alone.

#include "RunGame.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string SOLUTIONS = std::string(DRIPDALE_TEST_DIR) + "/fixtures/solutions/";

// One run of shipped level `index` (0-based) for `frames` frames. The solutions' touch times count from the
// start of the run, loading scene included. Each run has a data folder of its own, so runs in parallel share
// no save data (and no spent lives).
std::string PlayLevel(int index, int frames, const std::string& extra) {
    auto dir = std::filesystem::temp_directory_path() /
               ("dripdale-levels-" + std::to_string(getpid()) + "-" + std::to_string(index));
    std::filesystem::remove_all(dir);
    GameOutput r = RunGame("--headless --size 180x320 --fixed-dt 0.0166667 --trace --seed 3 "
                           "--level " +
                           std::to_string(index) + " --frames " + std::to_string(frames) + " --data-dir " +
                           dir.string() + " " + extra);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(r.status, 0) << r.out.substr(0, 4000);
    return r.out;
}

// The frame of the first line of `event`, or -1.
int FirstFrameOf(const std::vector<TraceLine>& all, const std::string& event) {
    for (const TraceLine& t : all)
        if (t.event == event) return t.frame;
    return -1;
}

bool HasBallDeath(const std::vector<TraceLine>& all) {
    for (const TraceLine& t : all)
        if (t.event == "ball" && !t.fields.empty() && t.fields[0] == "dead") return true;
    return false;
}

struct LevelCase {
    int number;      // 1-based, as in the file names
    int frameBudget; // the goal must come within this many frames of the start
};

void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << "level " << c.number << " within " << c.frameBudget << " frames";
}

std::string CaseName(const testing::TestParamInfo<LevelCase>& info) {
    return "Level" + std::to_string(info.param.number);
}

class LevelsClearRun : public testing::TestWithParam<LevelCase> {};

} // namespace

TEST_P(LevelsClearRun, TheRecordedSolutionReachesTheGoalWithinTheFrameBudget) {
    const LevelCase& c = GetParam();
    char file[32];
    std::snprintf(file, sizeof file, "level-%02d.txt", c.number);
    std::string out = PlayLevel(c.number - 1, c.frameBudget, "--input " + SOLUTIONS + file);
    std::vector<TraceLine> all = ParseTrace(out);

    int goal = FirstFrameOf(all, "goal");
    ASSERT_GE(goal, 0) << "level " << c.number << " was not cleared in " << c.frameBudget << " frames\n"
                       << out.substr(0, 8000);
    EXPECT_FALSE(HasBallDeath(all)) << "the solution loses no ball on the way";
    // The route collects every gem of the level: the award at the goal carries all three crowns.
    for (const TraceLine& t : all)
        if (t.event == "award") {
            ASSERT_GE(t.fields.size(), 3u);
            EXPECT_EQ(t.fields[2], "3") << "level " << c.number << ": crowns of the award";
            break;
        }
    // The run really played the level asked for: the first level loaded has index number - 1.
    for (const TraceLine& t : all)
        if (t.event == "level") {
            ASSERT_FALSE(t.fields.empty());
            EXPECT_EQ(t.fields[0], std::to_string(c.number - 1));
            break;
        }
}

// Frame budgets: the solution's goal frame with a margin of about a fifth.
INSTANTIATE_TEST_SUITE_P(ShippedLevels, LevelsClearRun,
                         testing::Values(LevelCase{1, 760}, LevelCase{2, 1060}, LevelCase{3, 1200},
                                         LevelCase{4, 920}, LevelCase{5, 1020}, LevelCase{6, 880},
                                         LevelCase{7, 1070}, LevelCase{8, 1330}, LevelCase{9, 1180},
                                         LevelCase{10, 1630}, LevelCase{11, 1760}, LevelCase{12, 1370}),
                         CaseName);

// Left alone, the ball of these levels rests on its start pad or rolls into a hole or off the ground: they
// cannot be cleared without steering.
TEST(LevelsClearRun, UntouchedLevelsThatNeedSteeringNeverClear) {
    for (int number : {2, 6, 9}) {
        std::vector<TraceLine> all = ParseTrace(PlayLevel(number - 1, 900, ""));
        EXPECT_EQ(FirstFrameOf(all, "goal"), -1) << "level " << number << " cleared by gravity alone";
    }
}
