// Analytics: the lines each operation writes (service, event, parameter keys), the file's rotation, and the
// batched posts to a local server.

#include "../../engine/platform/TestServer.h"
#include "../core/GameFixture.h"
#include "engine/core/GameObject.h"
#include "engine/platform/AnalyticsLog.h"
#include "engine/platform/Application.h"
#include "engine/platform/Http.h"
#include "game/services/AnalyticM.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::AnalyticsLog;
using Json = nlohmann::json;

namespace {

struct Analytics : GameFixture {
    // The process id in the name keeps test programs running at the same time out of each other's
    // files.
    fs::path dir;
    void SetUp() override {
        GameFixture::SetUp();
        dir = fs::temp_directory_path() / ("dd-an-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::Application::SetDataDir(dir.string());
        // The log keeps state shared by the whole process, so it is reset here, once the new
        // folder is set, and again in TearDown.
        AnalyticsLog::Reset();
    }
    void TearDown() override {
        GameFixture::TearDown();
        AnalyticsLog::Reset();
        // Requests still under way are cancelled before the data folder is unset and deleted.
        engine::Http::CancelAll();
        engine::Application::SetDataDir("");
        fs::remove_all(dir);
    }
    // Returns the log in writing order. A missing file gives an empty list, while a line that is
    // not valid JSON makes the parser throw and fails the test.
    std::vector<Json> Lines() const {
        std::vector<Json> v;
        std::ifstream in(dir / AnalyticsLog::FILE_NAME);
        for (std::string l; std::getline(in, l);) v.push_back(Json::parse(l));
        return v;
    }
};

} // namespace

TEST(AnalyticNames, ALevelIsNamedByIndexIdentifierAndDescription) {
    EXPECT_EQ(AnalyticM::MakeLvName(12, "X", "D"), "Lv12_X_D");
}

TEST_F(Analytics, EachOperationWritesItsServicesEventsWithTheirKeys) {
    // Adding the component already writes the login line. The four calls below add two lines each,
    // one per service, which makes nine.
    AnalyticM* a = engine::GameObject::Create("Manager")->AddComponent<AnalyticM>();
    a->LvStart();
    a->LvGoal();
    a->RewardAdClose(false, "LocalAds", "EarnLife");
    a->StageSelect(0, 3);
    struct Want {
        const char* service;
        const char* event;
        // Compared as a set: the number of keys must match and each listed key must be present, in
        // whatever order they were written.
        std::vector<const char*> keys;
    } want[] = {
        {"sdk", "login", {}},
        {"sdk", "level_start", {"level_name", "level"}},
        {"engine", "level_start", {"level_name", "level_index"}},
        {"sdk", "level_complete", {"level_name", "level"}},
        {"engine", "level_complete", {"level_name", "level_index", "custom"}},
        {"sdk", "ad_reward_skip", {"place"}},
        {"engine", "ad_skip", {"rewarded", "network", "placement"}},
        {"sdk", "level_select", {"level_name", "current_level_id"}},
        {"engine", "level_skip", {"level_name", "level_index"}},
    };
    const std::vector<Json> lines = Lines();
    // Stops the test on a mismatch, because the loop below uses the same index for both lists.
    ASSERT_EQ(lines.size(), std::size(want));
    for (size_t i = 0; i < lines.size(); ++i) {
        const Json& l = lines[i];
        EXPECT_EQ(l["service"], want[i].service) << i;
        EXPECT_EQ(l["event"], want[i].event) << i;
        const std::string t = l["time"];
        // Twenty characters fit a form such as 2000-01-02T03:04:05Z: ten for the date, eight for
        // the time, plus the T and the Z.
        EXPECT_EQ(t.size(), 20u) << t;
        EXPECT_EQ(t.back(), 'Z') << "UTC: " << t;
        std::vector<std::string> keys;
        for (auto& [k, v] : l["params"].items()) keys.push_back(k);
        EXPECT_EQ(keys.size(), want[i].keys.size()) << want[i].event;
        for (const char* k : want[i].keys) EXPECT_TRUE(l["params"].contains(k)) << want[i].event << " " << k;
    }
    const Json& goal = lines[4]["params"]["custom"];
    for (const char* k : {"unlock_cnt", "life", "gem", "play", "goal", "not_dead", "all_gems"})
        EXPECT_TRUE(goal.contains(k)) << k;
    EXPECT_TRUE(goal["not_dead"].is_boolean());
    // The ad was closed with false, yet this is true, so the field does not mirror that argument;
    // the outcome shows in the event name.
    EXPECT_EQ(lines[6]["params"]["rewarded"], true);
}

TEST_F(Analytics, TheFileIsMovedAsideBeforeItPassesOneMegabyte) {
    // The line is 1010 characters, 1011 with its newline, so 1100 of them make 1,112,100 bytes:
    // enough to pass the limit once but not twice.
    const std::string line = "{\"pad\":\"" + std::string(1000, 'x') + "\"}";
    for (int i = 0; i < 1100; ++i) AnalyticsLog::Append(line);
    const auto cur = fs::file_size(dir / AnalyticsLog::FILE_NAME);
    const auto old = fs::file_size(dir / AnalyticsLog::OLD_FILE_NAME);
    EXPECT_LE(old, AnalyticsLog::MAX_FILE_BYTES);
    // The old file must be nearly full, less than two lines short of the limit, so it was not
    // moved aside early.
    EXPECT_GT(old, AnalyticsLog::MAX_FILE_BYTES - 2 * line.size());
    EXPECT_EQ(cur + old, 1100 * (line.size() + 1)) << "no line lost or cut";
}

TEST_F(Analytics, LinesArePostedInBatchesAndKeptWhileTheServerFails) {
    TestServer server;
    // The handler runs on the server's thread, so the status and the received bodies are shared
    // with the test under this lock.
    std::mutex lock;
    std::vector<std::string> got;
    int status = 500;
    server.S().Post("/collect", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> g(lock);
        res.status = status;
        // Refused posts are not recorded, so the list holds just the batches the server accepted.
        if (status == 200) got.push_back(req.get_header_value("Content-Type") + "|" + req.body);
    });
    ASSERT_TRUE(server.Start());
    AnalyticsLog::SetPostUrl(server.Base() + "/collect");
    for (int i = 0; i < 25; ++i) AnalyticsLog::Append("{\"n\":" + std::to_string(i) + "}");

    // Two clocks run here. The loop lasts the given real time, leaving the requests room to
    // finish, while the log is told that half a second passes with each poll. The clock is passed
    // by reference, so it carries on from the first call to the second and does not run backwards.
    auto pollFor = [](double seconds, double& clock) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            AnalyticsLog::Poll(clock += 0.5);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    double clock = 0;
    ::testing::internal::CaptureStderr();
    pollFor(0.5, clock);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(AnalyticsLog::Queued(), 25u) << "a failed batch is kept";
    // However many posts are refused in this phase, only one line may reach stderr.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "noted once: " << err;

    {
        // Held just for the assignment; keeping it while polling would block the handler.
        std::lock_guard<std::mutex> g(lock);
        status = 200;
    }
    pollFor(1.0, clock);
    EXPECT_EQ(AnalyticsLog::Queued(), 0u);
    std::lock_guard<std::mutex> g(lock);
    ASSERT_EQ(got.size(), 2u) << "a batch of 20, then the 5 left once they waited long enough";
    EXPECT_EQ(got[0].substr(0, got[0].find('|')), "application/x-ndjson");
    EXPECT_EQ(std::count(got[0].begin(), got[0].end(), '\n'), 20);
    // The rest arrives in its original order with a newline after each line, so the failed
    // attempts neither reordered nor repeated anything.
    EXPECT_EQ(got[1], "application/x-ndjson|{\"n\":20}\n{\"n\":21}\n{\"n\":22}\n{\"n\":23}\n{\"n\":24}\n");
}
