// The bot of --autoplay over every shipped level and the fixture levels: it reaches the goal within the
// level's budget and loses no ball on the way. Each case prints the level's clear time and deaths, the
// numbers docs/levels.md shows.

#include "RunGame.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

const std::string FIXTURES = std::string(DRIPDALE_TEST_DIR) + "/fixtures/";

struct BotCase {
    std::string name;  // the ctest case name
    std::string where; // "--level N" for a shipped level, "--level-order FILE" for a fixture order
    int frames;        // the budget: the run's length
    int goals;         // levels of the order the bot must clear in that time
};

void PrintTo(const BotCase& c, std::ostream* os) {
    *os << c.name << " within " << c.frames << " frames";
}

std::string CaseName(const testing::TestParamInfo<BotCase>& info) {
    return info.param.name;
}

class AutoPlayRun : public testing::TestWithParam<BotCase> {};

BotCase Shipped(int number, int frames) {
    return {"Level" + std::to_string(number), "--level " + std::to_string(number - 1), frames, 1};
}

} // namespace

TEST_P(AutoPlayRun, TheBotClearsTheLevelWithoutLosingABall) {
    const BotCase& c = GetParam();
    GameOutput r = RunGame("--headless --size 180x320 --fixed-dt 0.0166667 --trace --seed 3 --autoplay " +
                           c.where + " --frames " + std::to_string(c.frames));
    ASSERT_EQ(r.status, 0) << r.out.substr(0, 4000);
    std::vector<TraceLine> all = ParseTrace(r.out);

    double playFrom = -1.0;
    int goals = 0, deaths = 0;
    for (const TraceLine& t : all) {
        if (t.event == "state" && !t.fields.empty() && t.fields[0] == "Play" && playFrom < 0.0)
            playFrom = t.seconds;
        if (t.event == "ball" && !t.fields.empty() && t.fields[0] == "dead") ++deaths;
        if (t.event == "goal" && ++goals == c.goals) {
            std::printf("%s: cleared %.1f s after play began, %d balls lost\n", c.name.c_str(),
                        t.seconds - playFrom, deaths);
            break;
        }
    }
    EXPECT_EQ(goals, c.goals) << c.name << ": " << goals << " of " << c.goals << " goals in " << c.frames
                              << " frames";
    EXPECT_EQ(deaths, 0) << c.name << ": balls lost before the last goal";
}

// Budgets: the bot's goal frame, counted from the start of the run, with a margin of about a quarter.
INSTANTIATE_TEST_SUITE_P(ShippedLevels, AutoPlayRun,
                         testing::Values(Shipped(1, 900), Shipped(2, 1200), Shipped(3, 1300),
                                         Shipped(4, 1100), Shipped(5, 1250), Shipped(6, 1100),
                                         Shipped(7, 2200), Shipped(8, 2600), Shipped(9, 1400),
                                         Shipped(10, 1700), Shipped(11, 3000), Shipped(12, 2400)),
                         CaseName);

// The slopes carry the ball into the goal by gravity: on ground this low the bot keeps its hands off. (The
// other fixtures have no goal, or lose the ball before play begins.)
INSTANTIATE_TEST_SUITE_P(FixtureLevels, AutoPlayRun,
                         testing::Values(BotCase{"Slopes", "--level-order " + FIXTURES + "gravity/order.json",
                                                 2100, 3}),
                         CaseName);
