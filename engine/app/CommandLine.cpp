/*
 * Turns argv into a ParseResult by looking each flag up in one constant table and calling that
 * row's parse function, which checks the text and stores it in AppOptions. The same rows supply
 * the help text and the expected form quoted in errors, so a flag is described in one place. A
 * parse function writes its option only after the whole value has passed, and answers with a
 * FlagOutcome that ParseCommandLine turns into a message and an exit code. Screenshots are
 * compared with the frame count only after the last argument, because the two flags may come in
 * either order.
 */
#include "engine/app/CommandLine.h"

#include "engine/time/WallClock.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <filesystem>

namespace engine {

namespace {

constexpr std::string_view kProgram = "dripdale";

// Whole-string integer or real conversion: "12x" and "" fail, as do values out of T's range.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    // Past this check from_chars has at least one character to look at.
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    // from_chars ignores the locale, skips no leading spaces and takes no leading '+', so " 5" and
    // "+5" fail.
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // Reaching end is what refuses trailing text: "12x" stops at the x with out already set to 12.
    // Callers therefore parse into a local and use it only when this returns true.
    return ec == std::errc() && ptr == end;
}

// The value of a switch is unnamed because it is empty: ParseCommandLine refuses "--headless=1"
// before it calls this.
FlagOutcome ParseHeadless(std::string_view, AppOptions& o) {
    o.headless = true;
    return FlagOutcome::Ok;
}

// Splits at the first x: "720x1280" gives 720 and 1280, while "720x1280x2" fails because "1280x2"
// is not a whole number.
FlagOutcome ParseSize(std::string_view v, AppOptions& o) {
    size_t x = v.find_first_of("xX");
    if (x == std::string_view::npos) return FlagOutcome::BadValue;
    int w = 0, h = 0;
    if (!ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h)) return FlagOutcome::BadValue;
    if (w <= 0 || h <= 0) return FlagOutcome::BadValue;
    o.width = w;
    o.height = h;
    return FlagOutcome::Ok;
}

FlagOutcome ParseSafeArea(std::string_view v, AppOptions& o) {
    std::array<int, 4> insets{};
    for (size_t i = 0; i < 4; ++i) {
        // The first three numbers end at a comma and the fourth takes all that is left. With
        // "0,88,0" the third round finds no comma and fails; with "0,88,0,68,1" the fourth round
        // gets "68,1", which ParseNumber refuses.
        size_t comma = i < 3 ? v.find(',') : v.size();
        if (comma == std::string_view::npos) return FlagOutcome::BadValue;
        if (!ParseNumber(v.substr(0, comma), insets[i]) || insets[i] < 0) return FlagOutcome::BadValue;
        v = i < 3 ? v.substr(comma + 1) : std::string_view();
    }
    // Stored only once all four numbers are good, so a bad list never leaves some insets changed.
    o.safeArea = insets;
    return FlagOutcome::Ok;
}

FlagOutcome ParseFrames(std::string_view v, AppOptions& o) {
    int n = 0;
    // 0 is refused although it is the field's default: a run without a frame limit is asked for by
    // leaving the flag out.
    if (!ParseNumber(v, n) || n < 1) return FlagOutcome::BadValue;
    o.frames = n;
    return FlagOutcome::Ok;
}

// 0 is refused because a fixedDt of 0 means that the clocks follow the wall clock; 1 itself is
// accepted.
FlagOutcome ParseFixedDt(std::string_view v, AppOptions& o) {
    double s = 0.0;
    // The comparisons also turn away NaN and infinities.
    if (!ParseNumber(v, s) || !(s > 0.0 && s <= 1.0)) return FlagOutcome::BadValue;
    o.fixedDt = s;
    return FlagOutcome::Ok;
}

FlagOutcome ParseSeconds(std::string_view v, AppOptions& o) {
    double s = 0.0;
    // The range is tested in negated form because from_chars can yield NaN: each comparison with
    // NaN is false, so the negation refuses it. The upper limit, one day, is itself allowed.
    if (!ParseNumber(v, s) || !(s > 0.0 && s <= 86400.0)) return FlagOutcome::BadValue;
    o.seconds = s;
    return FlagOutcome::Ok;
}

FlagOutcome ParseSeed(std::string_view v, AppOptions& o) {
    uint32_t n = 0;
    // For an unsigned type from_chars takes no minus sign, so "-1" fails instead of wrapping, and
    // 4294967296 fails as out of range. 0 is a valid seed, distinct from unset because the field
    // is optional.
    if (!ParseNumber(v, n)) return FlagOutcome::BadValue;
    o.seed = n;
    return FlagOutcome::Ok;
}

FlagOutcome ParseDataDir(std::string_view v, AppOptions& o) {
    // An empty dataDir stands for the platform's own folder, so "--data-dir=" is reported instead
    // of quietly meaning the default. Whether the folder exists is not checked here.
    if (v.empty()) return FlagOutcome::BadValue;
    o.dataDir = v;
    return FlagOutcome::Ok;
}

FlagOutcome ParseScene(std::string_view v, AppOptions& o) {
    if (v.empty()) return FlagOutcome::BadValue;
    o.scene = v;
    return FlagOutcome::Ok;
}

FlagOutcome ParseAutoplay(std::string_view, AppOptions& o) {
    o.autoplay = true;
    return FlagOutcome::Ok;
}

FlagOutcome ParseQuality(std::string_view v, AppOptions& o) {
    // The match is exact, so "High" is refused. A new mode has to be added here and in the rule
    // text of its kFlags row.
    if (v != "auto" && v != "high" && v != "low" && v != "powersave") return FlagOutcome::BadValue;
    o.quality = v;
    return FlagOutcome::Ok;
}

FlagOutcome ParseLevelOrder(std::string_view v, AppOptions& o) {
    if (v.empty()) return FlagOutcome::BadValue;
    o.levelOrder = v;
    return FlagOutcome::Ok;
}

FlagOutcome ParseNow(std::string_view v, AppOptions& o) {
    std::optional<WallClock::TimePoint> t = WallClock::ParseIso8601(v);
    if (!t) return FlagOutcome::BadValue;
    // count() carries no unit, so nowUtc being in seconds rests on the tick of
    // WallClock::TimePoint being one second.
    o.nowUtc = t->time_since_epoch().count();
    return FlagOutcome::Ok;
}

FlagOutcome ParseLevel(std::string_view v, AppOptions& o) {
    int n = 0;
    // Only the lower bound can be checked here, since the length of the level order is not known
    // while parsing.
    if (!ParseNumber(v, n) || n < 0) return FlagOutcome::BadValue;
    o.level = n;
    return FlagOutcome::Ok;
}

// FILE@FRAME: the picture shown at that frame (0 is the first) is written to FILE as a PNG. Repeatable.
FlagOutcome ParseScreenshot(std::string_view v, AppOptions& o) {
    size_t at = v.rfind('@');
    if (at == std::string_view::npos || at == 0) return FlagOutcome::BadValue;
    int frame = 0;
    if (!ParseNumber(v.substr(at + 1), frame) || frame < 0) return FlagOutcome::BadValue;
    // Appends where the other flags overwrite, so each repeat adds a picture.
    o.screenshots.push_back({std::string(v.substr(0, at)), frame});
    return FlagOutcome::Ok;
}

FlagOutcome ParseContentDir(std::string_view v, AppOptions& o) {
    if (v.empty()) return FlagOutcome::BadValue;
    o.contentDir = v;
    return FlagOutcome::Ok;
}

FlagOutcome ParseInput(std::string_view v, AppOptions& o) {
    if (v.empty()) return FlagOutcome::BadValue;
    o.inputScript = v;
    return FlagOutcome::Ok;
}

FlagOutcome ParseNoCompute(std::string_view, AppOptions& o) {
    o.noCompute = true;
    return FlagOutcome::Ok;
}

// http or https addresses only: the game requests nothing else.
bool IsWebAddress(std::string_view v) {
    auto starts = [&](std::string_view p) { return v.size() > p.size() && v.substr(0, p.size()) == p; };
    return starts("http://") || starts("https://");
}

FlagOutcome ParseSettingsUrl(std::string_view v, AppOptions& o) {
    if (!IsWebAddress(v)) return FlagOutcome::BadValue;
    o.settingsUrl = v;
    return FlagOutcome::Ok;
}

FlagOutcome ParseLocalizeUrl(std::string_view v, AppOptions& o) {
    if (!IsWebAddress(v)) return FlagOutcome::BadValue;
    o.localizeUrl = v;
    return FlagOutcome::Ok;
}

FlagOutcome ParseAnalyticsUrl(std::string_view v, AppOptions& o) {
    if (!IsWebAddress(v)) return FlagOutcome::BadValue;
    o.analyticsUrl = v;
    return FlagOutcome::Ok;
}

FlagOutcome ParseCaFile(std::string_view v, AppOptions& o) {
    if (v.empty()) return FlagOutcome::BadValue;
    o.caFile = v;
    return FlagOutcome::Ok;
}

FlagOutcome ParseUnpaced(std::string_view, AppOptions& o) {
    o.unpaced = true;
    return FlagOutcome::Ok;
}

// Only records the request; parsing goes on, so a bad flag after this one still ends in a usage
// error.
FlagOutcome ParseCheckContent(std::string_view, AppOptions& o) {
    o.checkContent = true;
    return FlagOutcome::Ok;
}

FlagOutcome ParseTrace(std::string_view, AppOptions& o) {
    o.trace = true;
    return FlagOutcome::Ok;
}

// Touches no option: the outcome alone makes ParseCommandLine stop and build the message.
FlagOutcome ParseVersion(std::string_view, AppOptions&) {
    return FlagOutcome::ShowVersion;
}
FlagOutcome ParseHelp(std::string_view, AppOptions&) {
    return FlagOutcome::ShowHelp;
}

// A new flag is one row here plus its field in AppOptions.
constexpr CommandLineFlag kFlags[] = {
    {"--headless", "", "render off-screen, with no window and no display", "", ParseHeadless},
    {"--size", "WxH", "window size in pixels (default 720x1280)", "W and H positive integers, e.g. 720x1280",
     ParseSize},
    {"--safe-area", "L,T,R,B", "pretend the screen's safe area is inset by these pixels (a notch)",
     "L, T, R and B integers >= 0, e.g. 0,88,0,68", ParseSafeArea},
    {"--frames", "N", "run N frames, then quit (default: until closed)", "N an integer >= 1", ParseFrames},
    {"--seconds", "S", "quit once the run clock reaches S seconds (with --frames, whichever comes first)",
     "S seconds, 0 < S <= 86400", ParseSeconds},
    {"--fixed-dt", "S", "advance every clock by exactly S seconds per frame", "S seconds, 0 < S <= 1",
     ParseFixedDt},
    {"--seed", "N", "seed of the random generators", "N an unsigned 32-bit integer", ParseSeed},
    {"--data-dir", "DIR", "persistent data folder and preference store", "DIR a non-empty path",
     ParseDataDir},
    {"--scene", "FILE", "start with this template as the main scene", "FILE a non-empty path", ParseScene},
    {"--level-order", "FILE", "play the levels of this order file instead of the shipped order",
     "FILE a non-empty path", ParseLevelOrder},
    {"--level", "N", "start at level index N of the order (wrapped into it)", "N an integer >= 0",
     ParseLevel},
    {"--screenshot", "FILE@FRAME", "write what the player sees at that frame to FILE (PNG); repeatable",
     "FILE a path, FRAME an integer >= 0", ParseScreenshot},
    {"--trace", "", "print one machine-readable line per important event", "", ParseTrace},
    {"--input", "FILE", "replay the timed touches of FILE instead of real input",
     "FILE lines of '<seconds> down|move|up <id> <x> <y>', x and y fractions of the screen", ParseInput},
    {"--autoplay", "", "a bot steers the thumb toward the goal (checks that levels can be cleared)", "",
     ParseAutoplay},
    {"--quality", "MODE", "draw at this quality for the run, as if chosen in the settings",
     "MODE one of auto, high, low, powersave", ParseQuality},
    {"--no-compute", "", "act as a device without compute shaders (the pixel-reading fallbacks run)", "",
     ParseNoCompute},
    {"--settings-url", "URL", "download the settings from this server (the settings path is appended)",
     "URL an http:// or https:// address", ParseSettingsUrl},
    {"--localize-url", "URL", "download the translation table from this address",
     "URL an http:// or https:// address", ParseLocalizeUrl},
    {"--analytics-url", "URL", "post analytics events to this address as JSON lines",
     "URL an http:// or https:// address", ParseAnalyticsUrl},
    {"--ca-file", "FILE", "trust the certificate authorities of FILE (PEM) for https instead of the system's",
     "FILE a non-empty path", ParseCaFile},
    {"--unpaced", "", "never wait between frames: draw as fast as the machine allows (frame rate benchmarks)",
     "", ParseUnpaced},
    {"--check-content", "", "load every template, scene and level, report every error, exit 1 if any", "",
     ParseCheckContent},
    {"--now", "UTC", "the wall clock at start (saves, lives, bonus); runs on with the frames",
     "UTC an ISO 8601 date and time, e.g. 2026-03-01T12:00:00Z", ParseNow},
    {"--content", "DIR", "use DIR as the content folder (default: the one beside the program)",
     "DIR a non-empty path", ParseContentDir},
    {"--version", "", "print the version and exit", "", ParseVersion},
    {"--help", "", "print this help and exit", "", ParseHelp},
};

// Names match exactly, with no abbreviations, and the first row with a name wins. The pointer
// refers to the constant table, so it stays valid for the whole run; null means an unknown flag.
const CommandLineFlag* FindFlag(std::string_view name) {
    for (const CommandLineFlag& f : kFlags) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

// "--size WxH (W and H positive integers, e.g. 720x1280)"
std::string ExpectedForm(const CommandLineFlag& f) {
    // Used only for flags that take a value; for a switch the result would end in a stray space.
    std::string s(f.name);
    s += ' ';
    s += f.value;
    if (!f.rule.empty()) {
        s += " (";
        s += f.rule;
        s += ')';
    }
    return s;
}

// Text from argv as shown inside a message: control characters made visible so that it stays one line.
std::string Printable(std::string_view arg) {
    std::string s;
    // The cast matters where char is signed: bytes of UTF-8 text from 0x80 up would be negative,
    // compare below 0x20 and turn into '?'.
    for (char c : arg) s += (unsigned char)c < 0x20 || c == 0x7f ? '?' : c;
    return s;
}

// The quotes keep an empty value or one with spaces recognisable inside a message.
std::string Quoted(std::string_view arg) {
    std::string s = "\"";
    s += Printable(arg);
    s += '"';
    return s;
}

// Starts from a fresh ParseResult, so options already read are dropped and the caller sees
// defaults beside the error.
ParseResult UsageError(std::string text) {
    ParseResult r;
    r.exitCode = ParseResult::kUsageError;
    r.message = std::string(kProgram) + ": " + text + "; see --help\n";
    return r;
}

} // namespace

// The span views the constant table itself, so it never dangles and nothing is copied.
std::span<const CommandLineFlag> CommandLineFlags() {
    return kFlags;
}

std::string CommandLinePath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p(path);
    // With an error code exists reports failure as false instead of throwing, so a path that can't
    // be examined is returned as it came.
    if (path.empty() || p.is_absolute() || !std::filesystem::exists(p, ec)) return path;
    // Resolved against the current directory at the time of the call, so call this before anything
    // changes that directory.
    std::filesystem::path full = std::filesystem::absolute(p, ec);
    // Folds "." and ".." by text alone, without following symbolic links: "../a/./b.json" seen
    // from /home/u becomes /home/a/b.json.
    return ec ? path : full.lexically_normal().string();
}

std::string HelpText() {
    size_t column = 0;
    // Finds the widest "name value" pair. That is "--screenshot FILE@FRAME" with 12 + 1 + 10 = 23
    // characters, so every help text starts after 2 + 23 + 2 = 27 columns.
    for (const CommandLineFlag& f : kFlags) column = std::max(column, f.name.size() + 1 + f.value.size());
    std::string s = "usage: " + std::string(kProgram) + " [flags]\n";
    for (const CommandLineFlag& f : kFlags) {
        std::string left = "  ";
        left += f.name;
        if (!f.value.empty()) {
            left += ' ';
            left += f.value;
        }
        // Only ever pads: left holds at most 2 + column characters, so nothing is cut off.
        left.resize(2 + column + 2, ' ');
        s += left;
        s += f.help;
        if (!f.rule.empty()) {
            s += "; ";
            s += f.rule;
        }
        s += '\n';
    }
    s += "Values go after a space or an '=': --size 720x1280, --size=720x1280.\n";
    return s;
}

ParseResult ParseCommandLine(int argc, const char* const* argv) {
    assert((argc == 0 || argv != nullptr) && "ParseCommandLine needs argv when argc is positive");
    ParseResult result;
    for (int i = 1; i < argc; ++i) {
        assert(argv[i] != nullptr && "argv entries below argc must not be null");
        std::string_view arg = argv[i];
        // A bare "--" is refused too; it does not serve as an end-of-flags marker.
        if (!arg.starts_with("--") || arg.size() == 2) {
            return UsageError("unexpected argument " + Quoted(arg) + " (flags start with --)");
        }

        // Splits at the first '=', so a value may contain more of them: "--data-dir=a=b" has the
        // value "a=b". Without an '=' eq is npos and the name is the whole argument.
        size_t eq = arg.find('=');
        std::string_view name = arg.substr(0, eq);
        const CommandLineFlag* flag = FindFlag(name);
        // An unknown name is raw user text and goes through Printable; the messages below use the
        // name directly because by then it equals a table entry.
        if (!flag) return UsageError("unknown flag " + Printable(name));

        std::string_view value;
        if (flag->value.empty()) {
            if (eq != std::string_view::npos) return UsageError(std::string(name) + " takes no value");
        } else if (eq != std::string_view::npos) {
            // May be empty, as in "--scene="; the flag's parse function then refuses it.
            value = arg.substr(eq + 1);
        } else if (i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("--")) {
            // The increment consumes the value so that the loop does not read it as a flag. An
            // argument starting with "--" is not taken, so "--frames --headless" reports a missing
            // value; a value that does start so must be given with '='. "-5" is taken and left to
            // the parse function.
            value = argv[++i];
        } else {
            return UsageError(std::string(name) + " needs a value: " + ExpectedForm(*flag));
        }

        switch (flag->parse(value, result.options)) {
        case FlagOutcome::Ok:
            break;
        case FlagOutcome::BadValue:
            return UsageError("bad value " + Quoted(value) + " for " + std::string(name) + ", expected " +
                              ExpectedForm(*flag));
        // Returns at once, so later arguments are not examined and the screenshot check below is
        // skipped.
        case FlagOutcome::ShowHelp:
            result.exitCode = ParseResult::kExitOk;
            result.message = HelpText();
            return result;
        case FlagOutcome::ShowVersion:
            result.exitCode = ParseResult::kExitOk;
            result.message = std::string(kProgram) + " " + DRIPDALE_VERSION + "\n";
            return result;
        }
    }
    // A picture asked for at or after the last frame would never be taken.
    for (const AppOptions::Shot& shot : result.options.screenshots) {
        // With --frames 10 the frames are 0 to 9, so a picture at 9 passes and one at 10 is
        // refused. A frame count of 0 means no limit, and then no picture is refused.
        if (result.options.frames > 0 && shot.frame >= result.options.frames) {
            return UsageError("--screenshot " + Printable(shot.file) + "@" + std::to_string(shot.frame) +
                              " is never taken: the run stops after --frames " +
                              std::to_string(result.options.frames) + " (frames count from 0)");
        }
    }
    // exitCode is still kContinue here. With no arguments after the program name the options are
    // all defaults.
    return result;
}

} // namespace engine
