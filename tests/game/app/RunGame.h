#pragma once
// Runs the game binary headless the way a player or a script would, and reads what it prints.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

struct GameOutput {
    int status = -1;
    std::string out;
};

// Runs `dripdale <args>` with stderr joined to stdout. Unless args name a --data-dir, the run gets a fresh
// one of its own (runs in parallel never see each other's progress), removed afterwards. Unless args name a
// --quality, the run draws at the low set (no anti-aliasing, no tilt-shift): on a software rasteriser the
// post effects double a frame's cost, and only the tests about drawing quality need them.
inline GameOutput RunGame(const std::string& args) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    if (!getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", "/tmp", 0);
    std::string dataDir, made;
    if (args.find("--data-dir") == std::string::npos) {
        std::string templ = (std::filesystem::temp_directory_path() / "dripdale-run-XXXXXX").string();
        if (mkdtemp(templ.data())) made = templ;
        dataDir = " --data-dir " + made;
    }
    struct Cleanup {
        std::string dir;
        ~Cleanup() {
            std::error_code ec;
            if (!dir.empty()) std::filesystem::remove_all(dir, ec);
        }
    } cleanup{made};
    const std::string quality = args.find("--quality") == std::string::npos ? " --quality low" : "";
    std::string cmd = std::string(DRIPDALE_EXE) + " " + args + dataDir + quality + " 2>&1";
    GameOutput r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// One parsed trace line: frame, seconds, event and its fields.
struct TraceLine {
    int frame = 0;
    double seconds = 0.0;
    std::string event;
    std::vector<std::string> fields;
};

// The trace lines of a run's output (other output is skipped).
inline std::vector<TraceLine> ParseTrace(const std::string& out) {
    std::vector<TraceLine> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        TraceLine t;
        if (!(ls >> t.frame >> t.seconds >> t.event)) continue;
        std::string f;
        while (ls >> f) t.fields.push_back(f);
        lines.push_back(std::move(t));
    }
    return lines;
}
