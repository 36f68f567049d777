// The back key in a running game: the exit dialog, cancelled by the key itself, then confirmed with its
// button, after which the game quits on its own.

#include "RunGame.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Events(const std::vector<TraceLine>& trace) {
    std::vector<std::string> out;
    for (const TraceLine& t : trace) {
        if (t.event != "back" && t.event != "dialog") continue;
        std::string s = t.event;
        for (const std::string& f : t.fields) s += " " + f;
        out.push_back(s);
    }
    return out;
}

TEST(BackkeyRun, TheExitDialogIsCancelledByTheKeyAndItsQuitButtonEndsTheGame) {
    GameOutput r = RunGame("--headless --size 720x1280 --frames 600 --fixed-dt 0.0166667 --trace --scene "
                           "scenes/Main.json --input " +
                           std::string(DRIPDALE_TEST_DIR) + "/fixtures/back-exit.txt");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<TraceLine> trace = ParseTrace(r.out);
    EXPECT_EQ(Events(trace), (std::vector<std::string>{"back exit", "dialog open Exit", "back dialog",
                                                       "dialog answer Exit no", "back exit",
                                                       "dialog open Exit", "dialog answer Exit yes"}))
        << r.out;
    ASSERT_FALSE(trace.empty());
    EXPECT_LT(trace.back().frame, 200) << "the game quit soon after the answer";
}

} // namespace
