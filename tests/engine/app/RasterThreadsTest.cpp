/*
 * Checks how a core count becomes a thread count, and how that count reaches LP_NUM_THREADS unless
 * the user has already set it.
 */
#include "engine/app/RasterThreads.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

using namespace engine;

TEST(RasterThreads, OneThreadPerCoreUpToTheCap) {
    struct Case {
        int cores, threads;
    };
    // No known cores still gives one thread, and the cap is six: 7 and 64 cores both give 6.
    const Case cases[] = {{0, 1}, {1, 1}, {2, 2}, {4, 4}, {6, 6}, {7, 6}, {15, 6}, {64, 6}};
    for (const Case& c : cases) EXPECT_EQ(ChooseRasterThreads(c.cores), c.threads) << c.cores << " cores";
    EXPECT_GE(UsableCores(), 1);
}

TEST(RasterThreads, TheUsersChoiceStandsOtherwiseTheGamesIsSet) {
    const char* before = std::getenv("LP_NUM_THREADS");
    std::string saved = before ? before : "";
    setenv("LP_NUM_THREADS", "11", 1);
    EXPECT_EQ(std::string(ApplyRasterThreads()), "11");
    EXPECT_EQ(std::string(std::getenv("LP_NUM_THREADS")), "11");
    // An empty value counts as no choice, just like a missing variable.
    for (const char* unset : std::initializer_list<const char*>{"", nullptr}) {
        if (unset)
            setenv("LP_NUM_THREADS", unset, 1);
        else
            unsetenv("LP_NUM_THREADS");
        std::string expected = std::to_string(ChooseRasterThreads(UsableCores()));
        EXPECT_EQ(std::string(ApplyRasterThreads()), expected);
        EXPECT_EQ(std::string(std::getenv("LP_NUM_THREADS")), expected);
    }
    // Restores a variable that was missing by removing it, not by leaving it empty.
    if (before)
        setenv("LP_NUM_THREADS", saved.c_str(), 1);
    else
        unsetenv("LP_NUM_THREADS");
}
