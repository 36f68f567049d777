/*
 * Exercises DD_CHECK through a small caller that has a fallback. A check that holds must give
 * true, print nothing and leave the failure count alone; one that fails must print its details and
 * raise the count, or end the process where checks are fatal. The count is shared by the whole
 * process, so each test resets it before counting.
 */
#include "engine/core/Check.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// A caller with a fallback: halves n, or gives 0 when n is odd (a broken invariant).
int HalfOrZero(int n) {
    if (!DD_CHECK(n % 2 == 0, "HalfOrZero takes even numbers")) return 0;
    return n / 2;
}

} // namespace

TEST(Check, HoldingCheckIsTrueAndSaysNothing) {
    engine::ResetCheckFailureCount();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(HalfOrZero(8), 4);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(engine::CheckFailureCount(), 0);
}

TEST(Check, FailedCheckNamesConditionMessageFileAndLineAndTakesTheFallback) {
    // With fatal checks the call ends the process, so EXPECT_DEATH runs it in a child process and
    // the counting part below is skipped.
    if (engine::ChecksFatal()) {
        EXPECT_DEATH(HalfOrZero(3),
                     "check failed: HalfOrZero takes even numbers \\(n % 2 == 0\\) at .*CheckTest");
        return;
    }
    engine::ResetCheckFailureCount();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(HalfOrZero(3), 0) << "the fallback runs in every build";
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("check failed: HalfOrZero takes even numbers (n % 2 == 0) at "), std::string::npos)
        << err;
    // The 10 is the line of the DD_CHECK inside HalfOrZero, so adding or removing a line above it
    // breaks this expectation.
    EXPECT_NE(err.find("CheckTest.cpp:10"), std::string::npos) << err;
    EXPECT_EQ(engine::CheckFailureCount(), 1);
}
