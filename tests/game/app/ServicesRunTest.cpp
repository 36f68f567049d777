// The game run headless against a local settings server: a newer published version brings the update
// prompt, the stored copy serves when the server is down, and the analytics file records the level events.

#include "../../engine/platform/TestServer.h"
#include "RunGame.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
const std::string GRAVITY = std::string(DRIPDALE_TEST_DIR) + "/fixtures/gravity/order.json";
// The game is given only the server's base address, so this must be the path it asks for by
// itself.
constexpr const char* SETTINGS_PATH = "/ruvoapp/dripdale/settings.json";

// Owns a folder that is empty at the start and removed at the end. The destructor also runs when
// an ASSERT leaves the test early.
struct TempDir {
    fs::path path;
    explicit TempDir(const std::string& name)
        : path(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// An empty field0 accepts any line with this event. Otherwise the first field must be equal, and a
// line without fields does not match.
bool Has(const std::vector<TraceLine>& all, const std::string& event, const std::string& field0 = "") {
    for (const TraceLine& t : all)
        if (t.event == event && (field0.empty() || (!t.fields.empty() && t.fields[0] == field0))) return true;
    return false;
}

} // namespace

TEST(ServicesRun, ANewerPublishedVersionPromptsAndTheStoredCopyServesWhenTheServerIsDown) {
    TempDir data("dripdale-services");
    // Declared outside the block so that the second run uses the same address and the same data
    // folder after the server has gone.
    std::string args;
    {
        TestServer server;
        // The answer is registered before the server starts, so the game's first request already
        // finds it.
        server.S().Get(SETTINGS_PATH, [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                R"({"Update":{"NewestVer":"99.0.0","IgnoreUpdateList":[],"IgnoreUpdateUnder":"0.0.1"}})",
                "application/json");
        });
        ASSERT_TRUE(server.Start());
        args = "--headless --size 90x160 --frames 150 --fixed-dt 0.0166667 --trace --settings-url " +
               server.Base() + " --data-dir " + data.path.string();
        GameOutput r = RunGame(args);
        // The trace is cut to 4000 characters to keep a failure message readable.
        ASSERT_EQ(r.status, 0) << r.out.substr(0, 4000);
        const auto all = ParseTrace(r.out);
        EXPECT_TRUE(Has(all, "settings_new")) << r.out.substr(0, 4000);
        EXPECT_TRUE(Has(all, "plzupdate", "99.0.0")) << r.out.substr(0, 4000);
        bool shown = false;
        // Has() compares only the first field; the dialog's name is in the second, so the lines
        // are searched here directly.
        for (const TraceLine& t : all)
            shown |= t.event == "dialog" && t.fields.size() >= 2 && t.fields[0] == "open" &&
                     t.fields[1] == "PlzUpdate";
        EXPECT_TRUE(shown) << "the update dialog opens";
    }
    // The server is gone: the copy stored by the first run still says a newer version is out.
    GameOutput r = RunGame(args);
    ASSERT_EQ(r.status, 0) << r.out.substr(0, 4000);
    const auto all = ParseTrace(r.out);
    // No new settings arrived in this run, so the prompt checked next can only come from the
    // stored copy.
    EXPECT_FALSE(Has(all, "settings_new"));
    EXPECT_TRUE(Has(all, "plzupdate", "99.0.0")) << r.out.substr(0, 4000);

    // Without any server the shipped default (newest 0.1.0, this build) asks nothing.
    TempDir fresh("dripdale-services-fresh");
    GameOutput plain =
        RunGame("--headless --size 90x160 --frames 150 --fixed-dt 0.0166667 --trace --data-dir " +
                fresh.path.string());
    EXPECT_FALSE(Has(ParseTrace(plain.out), "plzupdate"));
}

TEST(ServicesRun, TheAnalyticsFileHoldsTheStartAndClearOfTwoLevels) {
    TempDir data("dripdale-analytics");
    // 2100 frames at 1/60 s are 35 s of game time, which has to be enough for two levels to be
    // played and cleared. The fixed step and seed keep that from depending on the machine's speed.
    GameOutput r = RunGame("--headless --size 90x160 --fixed-dt 0.0166667 --trace --seed 3 --frames 2100 "
                           "--level-order " +
                           GRAVITY + " --data-dir " + data.path.string());
    ASSERT_EQ(r.status, 0) << r.out.substr(0, 4000);
    std::ifstream in(data.path / "analytics.jsonl");
    ASSERT_TRUE(in) << "the analytics file is written";
    int engineStarts = 0, engineClears = 0, sdkClears = 0;
    for (std::string line; std::getline(in, line);) {
        // Each line is a JSON document of its own. With exceptions turned off, a broken line gives
        // a discarded value, and the check below can print it.
        const auto j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line;
        const std::string ev = j["event"], svc = j["service"];
        // Two services write to the same file with different names and parameters for an event, so
        // each line is sorted by service as well as by event.
        if (svc == "engine" && ev == "level_start") {
            ++engineStarts;
            EXPECT_EQ(j["params"]["level_name"].get<std::string>().rfind("LvID_", 0), 0u) << line;
        }
        if (svc == "sdk" && ev == "level_complete") {
            ++sdkClears;
            EXPECT_EQ(j["params"]["level_name"].get<std::string>().rfind("Lv", 0), 0u) << line;
            EXPECT_TRUE(j["params"].contains("level")) << line;
        }
        if (svc == "engine" && ev == "level_complete") {
            ++engineClears;
            const auto& c = j["params"]["custom"];
            for (const char* k : {"unlock_cnt", "life", "gem", "play", "goal", "not_dead", "all_gems"})
                EXPECT_TRUE(c.contains(k)) << k << ": " << line;
            // A goal of 0 would mean that the event was built before the clear was counted.
            EXPECT_GE(c["goal"].get<int>(), 1) << "this clear included: " << line;
        }
    }
    EXPECT_GE(engineStarts, 2);
    EXPECT_GE(engineClears, 2);
    // Each clear has to reach both services, so the two counts must agree whatever their number.
    EXPECT_EQ(sdkClears, engineClears);
    EXPECT_NE(r.out.find("analytics level_complete"), std::string::npos) << "each event is traced";
}
