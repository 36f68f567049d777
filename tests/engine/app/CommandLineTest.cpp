/*
 * Checks how ParseCommandLine turns argument lists into options, an exit status and a message.
 * Parse adds the program name and runs the parser; two table tests walk their cases through it,
 * one comparing the resulting options, the other the error line. The remaining tests cover the
 * defaults, the help and version texts, and what wins when a list holds both one of those flags
 * and an error. The tests share no state, so their order doesn't matter.
 */
#include "engine/app/CommandLine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;

namespace {

// args is taken by value, so adding argv[0] leaves the caller's list unchanged. No null pointer
// follows the last argument, so the parser has to go by the count.
ParseResult Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "dripdale");
    return ParseCommandLine(int(args.size()), args.data());
}

std::string Join(const std::vector<const char*>& args) {
    std::string s;
    for (const char* a : args) s += std::string(s.empty() ? "" : " ") + a;
    return s;
}

// Expected by the two long cases below, which give the same flags with a space and with an equals
// sign. The seed is 2^32 - 1, the largest 32-bit value. Screenshots, safeArea, seconds and quality
// keep their defaults.
AppOptions Everything() {
    AppOptions o;
    o.headless = true;
    o.width = 360;
    o.height = 640;
    o.frames = 3;
    o.fixedDt = 0.05;
    o.seed = 4294967295u;
    o.dataDir = "/tmp/dd";
    o.scene = "scenes/start.json";
    o.trace = true;
    return o;
}

} // namespace

TEST(CommandLine, GoodArgumentListsGiveTheirOptions) {
    struct Case {
        std::vector<const char*> args;
        AppOptions expected;
    };
    AppOptions sized;
    sized.width = 100;
    sized.height = 200;
    // The smallest accepted size, frame count and seed, and the largest fixed step. Seed 0 differs
    // from no seed, which is an empty optional.
    AppOptions bounds;
    bounds.width = 1;
    bounds.height = 1;
    bounds.frames = 1;
    bounds.fixedDt = 1.0;
    bounds.seed = 0u;
    AppOptions lastWins;
    lastWins.frames = 5;
    // Only the first equals sign splits flag from value.
    AppOptions withEquals;
    withEquals.dataDir = "a=b";
    AppOptions notch;
    notch.safeArea = std::array<int, 4>{0, 88, 0, 68};
    AppOptions timed;
    timed.seconds = 12.5;
    timed.quality = "powersave";
    AppOptions shots;
    shots.screenshots = {{"out@2x.png", 30}, {"first.png", 0}};
    const Case cases[] = {
        {{}, AppOptions{}},
        {{"--headless", "--size", "360x640", "--frames", "3", "--fixed-dt", "0.05", "--seed", "4294967295",
          "--data-dir", "/tmp/dd", "--scene", "scenes/start.json", "--trace"},
         Everything()},
        {{"--headless", "--size=360x640", "--frames=3", "--fixed-dt=0.05", "--seed=4294967295",
          "--data-dir=/tmp/dd", "--scene=scenes/start.json", "--trace"},
         Everything()},
        {{"--size", "100X200"}, sized},
        {{"--size=1x1", "--frames=1", "--fixed-dt=1", "--seed=0"}, bounds},
        {{"--frames", "2", "--frames", "5"}, lastWins},
        {{"--data-dir=a=b"}, withEquals},
        {{"--screenshot", "out@2x.png@30", "--screenshot=first.png@0"}, shots},
        {{"--safe-area", "0,88,0,68"}, notch},
        {{"--seconds", "12.5", "--quality=powersave"}, timed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Join(c.args));
        ParseResult r = Parse(c.args);
        EXPECT_EQ(r.exitCode, ParseResult::kContinue);
        EXPECT_EQ(r.message, "");
        // Fields a case doesn't set are expected at their defaults. EXPECT_TRUE prints no field
        // values, so the trace above is what tells the cases apart.
        EXPECT_TRUE(r.options == c.expected);
    }
}

TEST(CommandLine, DefaultsAreAPortraitWindowRunningUntilClosedOnTheWallClock) {
    AppOptions o = Parse({}).options;
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 1280);
    // Neither this 0 nor the one for fixedDt can be given on the command line: --frames starts at
    // 1 and --fixed-dt must be above 0. A default is thus distinct from a given value.
    EXPECT_EQ(o.frames, 0);
    EXPECT_EQ(o.fixedDt, 0.0);
    EXPECT_FALSE(o.seed.has_value());
    EXPECT_FALSE(o.trace);
}

// A word with two dashes is not taken as a value, so --size before --headless lacks one, while -3
// is taken and then rejected as bad. An empty value after the equals sign is bad, not missing. The
// first error decides the result, even with --help after it, and a newline in an argument shows as
// a question mark.
TEST(CommandLine, BadArgumentListsExitWithStatusTwoAndOneLineNamingTheFlag) {
    struct Case {
        std::vector<const char*> args;
        std::string fragment;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown flag --bogus"},
        {{"--bogus=3"}, "unknown flag --bogus"},
        {{"stray"}, "unexpected argument \"stray\""},
        {{"-h"}, "unexpected argument \"-h\""},
        {{"--"}, "unexpected argument \"--\""},
        {{"--size"}, "--size needs a value: --size WxH"},
        {{"--size", "--headless"}, "--size needs a value"},
        {{"--data-dir"}, "--data-dir needs a value: --data-dir DIR"},
        {{"--headless=1"}, "--headless takes no value"},
        {{"--version=2"}, "--version takes no value"},
        {{"--size", "0x5"}, "bad value \"0x5\" for --size, expected --size WxH (W and H positive integers"},
        {{"--size=720"}, "bad value \"720\" for --size"},
        {{"--size=720x"}, "bad value \"720x\" for --size"},
        {{"--size=x5"}, "bad value \"x5\" for --size"},
        {{"--size=-1x5"}, "bad value \"-1x5\" for --size"},
        {{"--size=7.5x3"}, "bad value \"7.5x3\" for --size"},
        {{"--size=99999999999x5"}, "bad value \"99999999999x5\" for --size"},
        {{"--safe-area", "0,88,0"}, "bad value \"0,88,0\" for --safe-area, expected --safe-area L,T,R,B"},
        {{"--safe-area=0,88,0,68,1"}, "bad value \"0,88,0,68,1\" for --safe-area"},
        {{"--safe-area=0,-1,0,0"}, "bad value \"0,-1,0,0\" for --safe-area"},
        {{"--frames", "0"}, "bad value \"0\" for --frames, expected --frames N (N an integer >= 1)"},
        {{"--screenshot", "out.png"}, "bad value \"out.png\" for --screenshot"},
        {{"--screenshot", "@3"}, "bad value \"@3\" for --screenshot"},
        {{"--screenshot", "a.png@-1"}, "bad value \"a.png@-1\" for --screenshot"},
        {{"--frames", "-3"}, "bad value \"-3\" for --frames"},
        {{"--frames=abc"}, "bad value \"abc\" for --frames"},
        {{"--frames=2.5"}, "bad value \"2.5\" for --frames"},
        {{"--seconds", "0"}, "bad value \"0\" for --seconds"},
        {{"--seconds=nan"}, "bad value \"nan\" for --seconds"},
        {{"--quality", "ultra"}, "bad value \"ultra\" for --quality"},
        {{"--fixed-dt", "0"},
         "bad value \"0\" for --fixed-dt, expected --fixed-dt S (S seconds, 0 < S <= 1)"},
        {{"--fixed-dt=1.5"}, "bad value \"1.5\" for --fixed-dt"},
        {{"--fixed-dt=-0.1"}, "bad value \"-0.1\" for --fixed-dt"},
        {{"--fixed-dt=nan"}, "bad value \"nan\" for --fixed-dt"},
        {{"--fixed-dt=inf"}, "bad value \"inf\" for --fixed-dt"},
        {{"--fixed-dt="}, "bad value \"\" for --fixed-dt"},
        {{"--seed", "-1"}, "bad value \"-1\" for --seed, expected --seed N (N an unsigned 32-bit integer)"},
        {{"--seed=4294967296"}, "bad value \"4294967296\" for --seed"},
        {{"--data-dir="}, "bad value \"\" for --data-dir"},
        {{"--scene="}, "bad value \"\" for --scene"},
        {{"--headless", "--frames", "x", "--help"}, "bad value \"x\" for --frames"},
        {{"--scene", "--", "two\nlines"}, "--scene needs a value"},
        {{"--frames=1\n2"}, "bad value \"1?2\" for --frames"},
        {{"--bo\ngus"}, "unknown flag --bo?gus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Join(c.args));
        ParseResult r = Parse(c.args);
        EXPECT_EQ(r.exitCode, ParseResult::kUsageError);
        EXPECT_NE(r.message.find(c.fragment), std::string::npos) << r.message;
        EXPECT_TRUE(r.message.starts_with("dripdale: ")) << r.message;
        EXPECT_TRUE(r.message.ends_with("; see --help\n")) << r.message;
        // The first newline must be the last character. An empty message would pass, since npos
        // equals size() - 1 wrapped around, but the checks above fail on it.
        EXPECT_EQ(r.message.find('\n'), r.message.size() - 1) << "more than one line: " << r.message;
    }
}

TEST(CommandLine, HelpListsEveryFlagOfTheTableWithItsValueAndExitsZero) {
    ParseResult r = Parse({"--headless", "--help"});
    ASSERT_EQ(r.exitCode, ParseResult::kExitOk);
    // With an empty table the loop below would check nothing.
    ASSERT_FALSE(CommandLineFlags().empty());
    for (const CommandLineFlag& f : CommandLineFlags()) {
        // Built piece by piece: g++ 12 warns falsely (-Wrestrict) on a chain of string additions here.
        std::string shown = "  ";
        shown += f.name;
        if (!f.value.empty()) {
            shown += ' ';
            shown += f.value;
        }
        // The space after name and value stops a flag from being matched by a longer one that
        // starts the same.
        shown += ' ';
        EXPECT_NE(r.message.find(shown), std::string::npos) << shown;
        EXPECT_NE(r.message.find(f.help), std::string::npos) << f.name;
        EXPECT_NE(r.message.find(f.rule), std::string::npos) << f.name;
    }
    EXPECT_EQ(r.message, HelpText());
}

// The parser acts on whichever comes first: the same two flags give success or a usage error
// depending on their order.
TEST(CommandLine, HelpOrVersionBeforeAnErrorWinsAndAfterItLoses) {
    EXPECT_EQ(Parse({"--help", "--bogus"}).exitCode, ParseResult::kExitOk);
    EXPECT_EQ(Parse({"--bogus", "--help"}).exitCode, ParseResult::kUsageError);
    EXPECT_EQ(Parse({"--version", "--size=0x0"}).exitCode, ParseResult::kExitOk);
}

// The version comes from a macro, so the expected text follows the build.
TEST(CommandLine, VersionPrintsTheProgramNameAndBuildVersion) {
    ParseResult r = Parse({"--version"});
    EXPECT_EQ(r.exitCode, ParseResult::kExitOk);
    EXPECT_EQ(r.message, std::string("dripdale ") + DRIPDALE_VERSION + "\n");
}
