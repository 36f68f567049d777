// Level 1 at each quality set, run headless at 720 x 1280: the set is applied from the start and traced,
// and a screenshot of each is kept in the build folder (artefacts/quality-<mode>.png) for people to look at.

#include "RunGame.h"

#include <gtest/gtest.h>

namespace {

struct Mode {
    const char* flag;
    const char* set;
};

class QualityRun : public ::testing::TestWithParam<Mode> {};

TEST_P(QualityRun, Level1AtThisSetIsDrawnAndTraced) {
    const Mode m = GetParam();
    auto dir = std::filesystem::path(DRIPDALE_BINARY_DIR) / "artefacts";
    std::filesystem::create_directories(dir);
    auto png = dir / (std::string("quality-") + m.flag + ".png");
    std::filesystem::remove(png);
    GameOutput r = RunGame(
        std::string("--headless --size 720x1280 --frames 150 --fixed-dt 0.0166667 --trace --level 0 ") +
        "--quality " + m.flag + " --screenshot " + png.string() + "@149");
    ASSERT_EQ(r.status, 0) << r.out;
    int changes = 0;
    for (const TraceLine& t : ParseTrace(r.out))
        if (t.event == "quality") {
            ++changes;
            ASSERT_EQ(t.fields.size(), 2u);
            EXPECT_EQ(t.fields[0], m.set);
            EXPECT_EQ(t.fields[1], "start");
        }
    EXPECT_EQ(changes, 1) << r.out;
    EXPECT_GT(std::filesystem::file_size(png), 10000u) << "a picture, not a blank";
}

INSTANTIATE_TEST_SUITE_P(Sets, QualityRun,
                         ::testing::Values(Mode{"high", "q0"}, Mode{"auto", "q0"}, Mode{"low", "q3"},
                                           Mode{"powersave", "powersave"}),
                         [](const ::testing::TestParamInfo<Mode>& p) { return std::string(p.param.flag); });

TEST(QualityRunFlag, AnUnknownQualityIsRefused) {
    GameOutput r = RunGame("--headless --frames 2 --quality ultra");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("--quality"), std::string::npos) << r.out;
}

} // namespace
