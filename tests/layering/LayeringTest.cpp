// Which folder may include which, checked over the real #include lines of engine/ and game/.
//
// The table follows what each subsystem builds on: the game spine (core) reaches every subsystem (start-up
// makes every manager; the level flow drives the ball, goal item, camera and flush); gameplay stands on
// the ground, the input module and the services; the ground never reaches up into gameplay, and the UI
// toolkit never includes the gameplay it steers (the thumb listens to the touch area's events). A folder
// missing from the table fails the test until it is added here.

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::map<std::string, std::set<std::string>>& GameTable() {
    static const std::map<std::string, std::set<std::string>> table = {
        {"core",
         {"ads", "gameplay", "ground", "persistence", "rendering", "screens", "scripting", "services", "ui"}},
        {"gameplay", {"ads", "core", "ground", "persistence", "rendering", "services", "ui"}},
        {"ground", {"core", "rendering", "services"}},
        {"scripting", {"core", "gameplay", "ground", "persistence", "rendering", "services", "ui"}},
        // The diagnostics overlay's tap trigger is a touch handler.
        {"rendering", {"core", "ground", "persistence", "services", "ui"}},
        // Lives and the wallet read the remote settings, give haptics and hold interstitials back.
        {"persistence", {"ads", "core", "services"}},
        // The review prompt holds interstitials back while it shows.
        {"services", {"ads", "core", "persistence"}},
        {"ads", {"core", "persistence", "rendering", "services", "ui"}},
        {"ui", {"core", "persistence", "rendering", "services"}},
        {"screens",
         {"ads", "core", "gameplay", "ground", "persistence", "rendering", "scripting", "services", "ui"}},
    };
    return table;
}

struct Include {
    std::string file; // relative to the source root
    int line;
    std::string target; // as written: "game/ui/HInputModule.h"
};

std::vector<Include> IncludesUnder(const fs::path& root, const std::string& top) {
    static const std::regex re(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Include> out;
    for (const auto& e : fs::recursive_directory_iterator(root / top)) {
        if (!e.is_regular_file()) continue;
        const std::string ext = e.path().extension().string();
        if (ext != ".h" && ext != ".cpp" && ext != ".in") continue;
        std::ifstream in(e.path());
        std::string text;
        int n = 0;
        while (std::getline(in, text)) {
            ++n;
            std::smatch m;
            if (std::regex_search(text, m, re))
                out.push_back({fs::relative(e.path(), root).generic_string(), n, m[1].str()});
        }
    }
    return out;
}

// The first folder below top in a path "game/<folder>/...", or "" for a file directly in top.
std::string FolderOf(const std::string& path) {
    const size_t a = path.find('/');
    if (a == std::string::npos) return "";
    const size_t b = path.find('/', a + 1);
    return b == std::string::npos ? "" : path.substr(a + 1, b - a - 1);
}

std::string Where(const Include& inc) {
    return inc.file + ":" + std::to_string(inc.line) + " includes \"" + inc.target + "\"";
}

const fs::path ROOT = DRIPDALE_SOURCE_DIR;

} // namespace

TEST(Layering, EngineNeverIncludesGame) {
    const std::vector<Include> incs = IncludesUnder(ROOT, "engine");
    ASSERT_GT(incs.size(), 100u) << "the engine's sources were not found under " << ROOT;
    for (const Include& inc : incs) EXPECT_NE(inc.target.rfind("game/", 0), 0u) << Where(inc);
}

TEST(Layering, EveryGameFolderIncludesOnlyWhatItBuildsOn) {
    const std::vector<Include> incs = IncludesUnder(ROOT, "game");
    ASSERT_GT(incs.size(), 100u) << "the game's sources were not found under " << ROOT;
    const auto& table = GameTable();
    std::set<std::string> seen;
    for (const Include& inc : incs) {
        const std::string from = FolderOf(inc.file);
        if (from.empty()) continue; // game/main.cpp puts the program together
        seen.insert(from);
        auto row = table.find(from);
        if (row == table.end()) {
            ADD_FAILURE() << "game/" << from
                          << " is not in the layering table (tests/layering): " << Where(inc);
            continue;
        }
        if (inc.target.rfind("game/", 0) != 0) continue;
        const std::string to = FolderOf(inc.target);
        if (to == from) continue;
        EXPECT_TRUE(row->second.count(to))
            << "game/" << from << " may not include game/" << to << ": " << Where(inc);
    }
    EXPECT_TRUE(seen.count("core") && seen.count("ground") && seen.count("ui")) << "the walk missed folders";
}

TEST(Layering, FolderOfNamesTheSubsystem) {
    EXPECT_EQ(FolderOf("game/ui/HInputModule.h"), "ui");
    EXPECT_EQ(FolderOf("game/scripting/phases/PHWait.h"), "scripting");
    EXPECT_EQ(FolderOf("game/main.cpp"), "");
}
