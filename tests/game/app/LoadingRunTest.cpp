// The game starts behind its loading screen: read from the trace of a headless run.

#include "RunGame.h"

#include <gtest/gtest.h>

namespace {

// Only the first field is compared, as text, and later fields are ignored; -1 means that no such
// line was printed.
int FirstFrame(const std::vector<TraceLine>& all, const std::string& event, const std::string& field) {
    for (const TraceLine& t : all)
        if (t.event == event && !t.fields.empty() && t.fields[0] == field) return t.frame;
    return -1;
}

} // namespace

TEST(LoadingRun, FirstLevelFormsOnlyAfterTheLoadingScreenIsGone) {
    GameOutput r = RunGame("--headless --size 180x320 --frames 240 --fixed-dt 0.0166667 --trace --seed 5");
    ASSERT_EQ(r.status, 0) << r.out.substr(0, 4000);
    std::vector<TraceLine> all = ParseTrace(r.out);

    int level = -1;
    for (const TraceLine& t : all)
        if (t.event == "level" && level < 0) level = t.frame;
    // The first field of a timescale line is the old value, so this finds the change away from
    // 0.9.
    int frozen = FirstFrame(all, "timescale", "0.9"); // 0.9 -> 0 as the main scene activates
    int fadeOut = FirstFrame(all, "loading", "fadeout");
    int done = FirstFrame(all, "loading", "done");
    int makingLevel = FirstFrame(all, "state", "MakingLevel");
    int makingStage = FirstFrame(all, "state", "MakingStage");

    ASSERT_GE(done, 0) << r.out.substr(0, 4000);
    ASSERT_GE(makingStage, 0) << r.out.substr(0, 4000);
    // The same frame is allowed here, while the comparisons below demand strictly earlier frames.
    EXPECT_GE(makingStage, done) << "the stage forms only once the loading screen is gone";
    // If the fadeout line is missing, `fadeOut` is -1 and this check fails too, as no frame found
    // lies below -1.
    EXPECT_LT(level, fadeOut) << "the last played level is made behind the loading screen";
    EXPECT_LT(makingLevel, fadeOut);
    // This also catches a run without a level line, since `level` would then be -1 and nothing
    // lies below it.
    EXPECT_LT(frozen, level) << "time is frozen before the main scene wakes";
    EXPECT_LT(fadeOut, done);
    EXPECT_GE(FirstFrame(all, "warmup", "shaders/ground"), 0) << "the shaders were warmed up";
}

// With the scene named on the command line no loading line may say done, and the stage must form
// within 60 frames, one second of the run clock. The second check shows that the main scene really
// ran.
TEST(LoadingRun, SceneFlagStillStartsStraightIntoTheMainScene) {
    GameOutput r = RunGame("--headless --size 180x320 --frames 60 --fixed-dt 0.0166667 --trace --scene "
                           "scenes/Main.json");
    ASSERT_EQ(r.status, 0) << r.out.substr(0, 4000);
    std::vector<TraceLine> all = ParseTrace(r.out);
    EXPECT_EQ(FirstFrame(all, "loading", "done"), -1);
    EXPECT_GE(FirstFrame(all, "state", "MakingStage"), 0) << r.out.substr(0, 4000);
}
