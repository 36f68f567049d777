/*
 * Checks the exact text of trace lines: frame, seconds, event name and fields, separated by
 * spaces. The trace is static state, so the fixture points it at a string, switches it on and
 * zeroes its clock before each test, then undoes this afterwards. Each test emits lines and
 * compares the whole captured string, so a stray space or line also fails.
 */
#include "engine/app/Trace.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>

using namespace engine;

namespace {

// Captures lines in a string and leaves the trace off and on stdout afterwards.
class TraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Trace::SetSink(&_lines);
        Trace::SetEnabled(true);
        Trace::SetClock(0, 0.0);
    }
    void TearDown() override {
        Trace::SetEnabled(false);
        // The sink points at _lines, which dies with the fixture, so it has to be dropped here.
        Trace::SetOutput(nullptr);
        Trace::SetClock(0, 0.0);
    }
    std::string _lines;
};

// Text that counts how often it is turned into a string_view, to see whether Emit formats.
struct CountingText {
    // A pointer, so that copies of the text share one counter and the const conversion can still
    // raise it.
    int* conversions;
    operator std::string_view() const {
        ++*conversions;
        return "x";
    }
};

enum class Phase { Idle = 0, Play = 3 };

} // namespace

TEST_F(TraceTest, LineIsFrameSecondsEventAndFields) {
    Trace::SetClock(12, 0.2);
    Trace::Emit("level_start", 3, 0.9f, "Gm_Idle");
    // Seconds are rounded to three decimals, so 1234.5678 prints as 1234.568.
    Trace::SetClock(13, 1234.5678);
    Trace::Emit("goal");
    EXPECT_EQ(_lines, "12 0.200 level_start 3 0.9 Gm_Idle\n"
                      "13 1234.568 goal\n");
}

TEST_F(TraceTest, RealsHaveAtMostFourDecimalsWithoutTrailingZeros) {
    struct Case {
        double value;
        const char* text;
    };
    // Rounding comes before the sign is settled: -0.00004 rounds to zero and prints without a
    // minus, while -0.00006 becomes -0.0001.
    const Case cases[] = {
        {0.0, "0"},      {-0.0, "0"},           {2.25, "2.25"},      {-1.5, "-1.5"},
        {100.0, "100"},  {1e6, "1000000"},      {1.23456, "1.2346"}, {0.00004, "0"},
        {-0.00004, "0"}, {-0.00006, "-0.0001"}, {10.10001, "10.1"},  {0.5, "0.5"},
    };
    for (const Case& c : cases) {
        std::string s;
        Trace::AppendReal(s, c.value);
        EXPECT_EQ(s, c.text) << c.value;
    }
    Trace::Emit("f", 0.9f, 12.0f, 2.25f);
    EXPECT_EQ(_lines, "0 0.000 f 0.9 12 2.25\n");
}

TEST_F(TraceTest, IntegersBoolsEnumsAndCharsKeepTheirExactValue) {
    // A uint8_t prints as a number but a char as its character, and an enum prints its underlying
    // value, here 3.
    Trace::Emit("n", -7, std::numeric_limits<int64_t>::min(), std::numeric_limits<uint64_t>::max(),
                uint8_t(200), true, false, Phase::Play, 'k');
    EXPECT_EQ(_lines, "0 0.000 n -7 -9223372036854775808 18446744073709551615 200 true false 3 k\n");
}

TEST_F(TraceTest, TextKeepsOneFieldWhateverItHolds) {
    std::string owned = "two words";
    const char* none = nullptr;
    // Whitespace becomes underscores, and empty or null text becomes a pair of quotes, so a reader
    // splitting at spaces finds the same number of fields.
    Trace::Emit("state change", owned, std::string_view("a\nb\tc\r"), "", none, "plain");
    EXPECT_EQ(_lines, "0 0.000 state_change two_words a_b_c_ \"\" \"\" plain\n");
}

TEST_F(TraceTest, DisabledEmitWritesAndFormatsNothing) {
    int conversions = 0;
    // Switched off after SetUp, so the string sink is still attached and would show a line written
    // by mistake.
    Trace::SetEnabled(false);
    EXPECT_FALSE(Trace::IsEnabled());
    Trace::Emit("ignored", CountingText{&conversions}, 1.5);
    EXPECT_EQ(_lines, "");
    EXPECT_EQ(conversions, 0);

    Trace::SetEnabled(true);
    Trace::Emit("seen", CountingText{&conversions});
    EXPECT_EQ(_lines, "0 0.000 seen x\n");
    EXPECT_EQ(conversions, 1);
}

TEST_F(TraceTest, FileOutputIsFlushedAfterEveryLine) {
    std::filesystem::path path = ::testing::TempDir() + "dd_trace_" + std::to_string(getpid()) + ".txt";
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    Trace::SetOutput(f);
    Trace::SetClock(2, 0.05);
    Trace::Emit("ball_dead", 1);

    // Read back through a second handle while the first is still open: only flushed bytes are there.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "2 0.050 ball_dead 1\n");
    EXPECT_EQ(_lines, "") << "SetOutput replaces the string sink";

    Trace::SetOutput(nullptr);
    std::fclose(f);
    std::filesystem::remove(path);
}
