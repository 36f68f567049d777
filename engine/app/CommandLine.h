#pragma once
// The program's command line: what a run is asked to do (window or headless, size, how many frames, the
// clock, the seed, folders, tracing). Parsing never exits or prints; the caller prints ParseResult::message
// and exits with ParseResult::exitCode when it is not kContinue.
// Layering: standard library only.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AppOptions {
    bool headless = false; // render off-screen through EGL; no window is shown, no display is needed
    int width = 720;       // window or off-screen target size in pixels, > 0
    int height = 1280;
    int frames = 0;       // run this many frames, then quit; 0 runs until the player quits
    double fixedDt = 0.0; // seconds every clock advances per frame, in (0, 1]; 0 follows the wall clock
    double seconds = 0.0; // quit once the run clock reaches this many seconds; 0 never
    std::optional<uint32_t> seed; // random seed; unset: the game picks one
    std::string dataDir;          // persistent folder and preference store; empty: the platform's own
    std::string scene;            // template file to start with as the main scene; empty: the usual one
    std::string levelOrder;       // level order file to play; empty: the shipped one
    std::optional<int> level;     // level index to start at, >= 0; unset: where the player left off
    bool trace = false;           // one machine-readable line per important event on stdout
    struct Shot {
        std::string file;
        int frame = 0; // 0 is the first frame
        bool operator==(const Shot&) const = default;
    };
    std::vector<Shot> screenshots; // pictures to write during the run
    bool checkContent = false;     // check every template under content/ and exit
    std::string contentDir;        // content folder; empty: beside the executable
    std::string inputScript;       // timed touches to replay in place of real input
    bool noCompute = false;        // behave as a device without compute shaders
    bool autoplay = false;         // a bot steers the thumb
    // Insets of the screen's safe area, pixels: left, top, right, bottom (a phone's notch on the desktop).
    std::optional<std::array<int, 4>> safeArea;
    std::string settingsUrl;       // settings server address for this run; empty: the build's
    std::string localizeUrl;       // whole address of the translation table; empty: the build's
    std::string analyticsUrl;      // where analytics lines are posted; empty: the build's
    std::string caFile;            // trusted certificate authorities (PEM) for https; empty: the system's
    std::string quality;           // "auto", "high", "low" or "powersave" for this run; empty: as saved
    std::optional<int64_t> nowUtc; // wall clock at start, seconds since 1970-01-01 UTC; unset: the system's
    bool unpaced = false;          // the frame pacer never sleeps

    bool operator==(const AppOptions&) const = default;
};

struct ParseResult {
    static constexpr int kContinue = -1;  // run the program
    static constexpr int kExitOk = 0;     // --help or --version: print message to stdout, then exit
    static constexpr int kUsageError = 2; // print message to stderr, then exit

    AppOptions options;
    int exitCode = kContinue;
    std::string message; // ends with a newline when not empty
};

// What a flag's parse function tells the parser.
enum class FlagOutcome { Ok, BadValue, ShowHelp, ShowVersion };

// One row of the flag table. A flag with an empty `value` is a switch and takes no value.
struct CommandLineFlag {
    std::string_view name;  // with its leading "--"
    std::string_view value; // value syntax as shown to the user, e.g. "WxH"; empty for a switch
    std::string_view help;  // what the flag does, one line
    std::string_view rule;  // what a good value looks like, quoted in help and in errors; may be empty
    FlagOutcome (*parse)(std::string_view value, AppOptions& options);
};

// Every flag the program knows, in the order --help lists them.
std::span<const CommandLineFlag> CommandLineFlags();

// A file named on the command line: a relative path that names a file from the current directory is made
// absolute, so it is read from there; any other path is left as it is (a shipped name under the content
// folder, or an absolute path).
std::string CommandLinePath(const std::string& path);

// The text --help prints: a usage line and one line per flag.
std::string HelpText();

// argv[0] is the program name and is skipped. Flags take their value as "--flag value" or "--flag=value";
// a later repeat of a flag overrides an earlier one. The first of --help, --version or an error, in argument
// order, decides the result.
ParseResult ParseCommandLine(int argc, const char* const* argv);

} // namespace engine
