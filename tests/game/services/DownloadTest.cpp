// The settings download against a local server: the cache-busting query, a good document reaching the
// readers and the stored copy, retries of failures that may pass, and every hostile or broken answer
// leaving the settings and the stored copy as they were.

#include "../../engine/platform/TestServer.h"
#include "../core/GameFixture.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/Http.h"
#include "game/persistence/Useful.h"
#include "game/services/AppSettingM.h"
#include "game/services/Downloader.h"
#include "game/services/ServiceUrls.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

// Runs the settings download end to end: creating AppSettingM sends a request through Downloader
// to a server inside the test process, and frames are stepped until it ends. The fixture's fields
// decide what the server answers. The result is read in four places: the manager's Dat, the stored
// file, the count of the new-data event and the lines on stderr. Two tests without the fixture
// check the query and the UTF-8 test alone.
TEST(Downloader, TheCacheBustingQueryIsAddedWithQuestionMarkOrAmpersand) {
    const std::string a = Downloader::CacheBusted("https://s.example/a.json");
    ASSERT_EQ(a.size(), std::string("https://s.example/a.json?dlid=").size() + 4);
    EXPECT_EQ(a.substr(0, a.size() - 4), "https://s.example/a.json?dlid=");
    const std::string b = Downloader::CacheBusted("https://s.example/e?format=csv&gid=1");
    EXPECT_EQ(b.substr(0, b.size() - 4), "https://s.example/e?format=csv&gid=1&dlid=");
    // isalnum is undefined for negative values, which a plain char can hold, hence the cast.
    for (char c : a.substr(a.size() - 4)) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << a;
    EXPECT_NE(Downloader::CacheBusted("x"),
              Downloader::CacheBusted("x")); // 62^4 draws: equal by chance rarely
}

TEST(Downloader, OnlyWellFormedUtf8PassesAsText) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {{"plain", true},
                 {"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", true},
                 {"\xF0\x9F\x98\x80", true},
                 {"\xFF", false},
                 {"\xC3", false},
                 {"\xC0\xAF", false} /* overlong */,
                 {"\xED\xA0\x80", false} /* surrogate */,
                 {"\xF4\x90\x80\x80", false} /* above U+10FFFF */};
    for (const Case& c : cases) EXPECT_EQ(Downloader::IsUtf8(c.text), c.ok) << c.text;
}

namespace {

struct SettingsDownload : GameFixture {
    fs::path dir;
    TestServer server;
    std::mutex lock;
    std::string body = R"({"NoLife":{"WaitMin":42}})"; // what the server answers with
    int status = 200;
    int failFirst = 0; // answers with 500 before the first good one
    std::atomic<int> hits{0};
    std::string lastQuery;
    // Static because the event callback is a lambda without captures, turned into a function
    // pointer by the unary plus; it cannot reach a member of the fixture.
    static inline int s_fired = 0;

    void SetUp() override {
        GameFixture::SetUp();
        // The process id keeps test processes that run side by side out of each other's files.
        dir = fs::temp_directory_path() / ("dd-dl-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        engine::Application::SetDataDir((dir / "data").string());
        AppSettingM::ResetStatics();
        s_fired = 0;
        server.S().Get(AppSettingM::SETTINGS_PATH,
                       [this](const httplib::Request& req, httplib::Response& res) {
                           std::lock_guard<std::mutex> g(lock);
                           lastQuery = req.get_param_value("dlid");
                           // The old value of hits is compared: with failFirst 2, the first two
                           // requests see 0 and 1 and get 500, and the third sees 2 and gets the
                           // body.
                           if (hits++ < failFirst) {
                               res.status = 500;
                               return;
                           }
                           res.status = status;
                           res.set_content(body, "application/json");
                       });
        // Answers after 700 ms, while the timeout set below is 0.3 s, so the client gives up
        // first.
        server.S().Get(std::string("/slow") + AppSettingM::SETTINGS_PATH,
                       [](const httplib::Request&, httplib::Response& res) {
                           std::this_thread::sleep_for(std::chrono::milliseconds(700));
                           res.set_content("{}", "application/json");
                       });
        ASSERT_TRUE(server.Start());
        ServiceUrls::s_settingsServer = server.Base();
        Downloader::s_timeoutSec = 0.3;
    }
    void TearDown() override {
        GameFixture::TearDown();
        // Requests still running are cancelled here, before the server goes away with the fixture,
        // and the directory is deleted last.
        engine::Http::CancelAll();
        ServiceUrls::s_settingsServer.clear();
        Downloader::s_timeoutSec = 10.0;
        AppSettingM::ResetStatics();
        engine::Application::SetDataDir("");
        fs::remove_all(dir);
    }

    std::string StoredPath() const { return (dir / "data" / AppSettingM::FILE_NAME).string(); }
    // Reads with the same header constant that PutStored writes with, so tests compare JSON text
    // and not the raw file.
    std::string Stored() const { return Useful::readJsonFromFile(StoredPath(), AppSettingM::ENC_HEAD_FILE); }
    void PutStored(const std::string& json) const {
        fs::create_directories(dir / "data");
        Useful::saveJsonToFile(json, StoredPath(), AppSettingM::ENC_HEAD_FILE);
    }

    // Starts the manager (its start sends the download) and runs frames of a quarter second until the
    // download has ended; what it wrote on stderr.
    std::string StartAndSettle(AppSettingM** out = nullptr) {
        ::testing::internal::CaptureStderr();
        AppSettingM* m = engine::GameObject::Create("Manager")->AddComponent<AppSettingM>();
        // Added before the first frame runs, so the event of a finished download is counted.
        AppSettingM::AddEventNewDataLoaded(HCallback<>::Make(+[] { ++s_fired; }));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The downloader is asked before the first frame, so the loop relies on the download
        // already running once the component exists. Twenty real seconds are the limit for one
        // that hangs.
        while (Downloader::IsExist() && Downloader::ST()->Running() > 0 &&
               std::chrono::steady_clock::now() < until) {
            // Each pass moves the game a quarter second but takes only a few real milliseconds.
            // Waits that count frame time pass quickly, and the sleep leaves the server's thread
            // time to answer.
            Frames(1, 0.25);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(!Downloader::IsExist() || Downloader::ST()->Running() == 0) << "the download never ended";
        if (out) *out = m;
        return err;
    }
};

// A note on stderr is one line, so the number of line breaks is the number of notes.
int Lines(const std::string& s) {
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

} // namespace

TEST_F(SettingsDownload, AGoodDocumentReachesTheReadersAndTheStoredCopy) {
    AppSettingM* m = nullptr;
    const std::string err = StartAndSettle(&m);
    EXPECT_EQ(err, "");
    EXPECT_EQ(m->Dat.NoLife.WaitMin, 42) << "the wait for a life now comes from the download";
    EXPECT_EQ(s_fired, 1);
    EXPECT_EQ(lastQuery.size(), 4u) << "the request carries the cache-busting query";
    EXPECT_EQ(Useful::JsonToData<AppSettingM::AppSetting>(Stored()).NoLife.WaitMin, 42);
}

TEST_F(SettingsDownload, FailuresThatMayPassAreTriedAgainUpToTheRetryCount) {
    // The retry settings must be in the stored copy before the start, because the very download
    // they govern is sent by that start.
    PutStored(R"({"Ads":{"LoadRetryCnt":2,"LoadRetrySpan":1.0}})");
    failFirst = 2;
    AppSettingM* m = nullptr;
    StartAndSettle(&m);
    // The first try and two retries make three requests; the third is answered with the good body.
    EXPECT_EQ(hits, 3);
    EXPECT_EQ(m->Dat.NoLife.WaitMin, 42);

    // One failure more than the retries allow: given up, nothing changed.
    engine::World::DestroyImmediate(m->gameObject());
    AppSettingM::ResetStatics();
    // The good download above was stored over the retry settings, so the file is written anew.
    // hits goes back to 0 as well, since the handler compares it with failFirst.
    fs::remove(StoredPath());
    PutStored(R"({"Ads":{"LoadRetryCnt":2,"LoadRetrySpan":1.0}})");
    hits = 0;
    failFirst = 3;
    const std::string err = StartAndSettle(&m);
    EXPECT_EQ(hits, 3);
    EXPECT_NE(m->Dat.NoLife.WaitMin, 42);
    EXPECT_EQ(Lines(err), 1) << err;
}

TEST_F(SettingsDownload, EveryBadAnswerLeavesTheSettingsAndTheStoredCopyAsTheyWere) {
    // WaitMin 7 marks the stored copy: neither the served body nor the 42 of the good document has
    // it. LoadRetryCnt 0 ends each case after one try, so one note is expected.
    const std::string stored = R"({"NoLife":{"WaitMin":7},"Ads":{"LoadRetryCnt":0}})";
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string server; // "" the test server
        std::string path;   // put before the settings path
    } cases[] = {
        {"404", 404, "{}", "", ""},
        {"500", 500, "{}", "", ""},
        {"slow", 200, "", "", "/slow"},
        {"5 MiB", 200, std::string(5 << 20, ' ') + "{}", "", ""},
        {"bad JSON", 200, R"({"NoLife":{"WaitMin":)", "", ""},
        {"not an object", 200, "[1,2]", "", ""},
        {"wrong type", 200, R"({"NoLife":{"WaitMin":"soon"}})", "", ""},
        {"wrong type deep", 200, R"({"URLs":[{"OSID":"ggla","OSVer":"eight"}]})", "", ""},
        {"not UTF-8", 200, "{\"CmnURL\":{\"URLForErr\":\"\xFF\xFE\"}}", "", ""},
        {"file URL", 200, "{}", "file:///tmp", ""},
    };
    // Each answer is meant to fail for one reason. The 404 and 500 cases carry a valid "{}", and
    // the 5 MiB case is 5,242,880 spaces before a valid "{}", so only its size is wrong.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutStored(stored);
        const std::string before = Stored();
        // The write time shows a rewrite with equal content, which comparing the text would not.
        const auto written = fs::last_write_time(StoredPath());
        status = c.status;
        body = c.body;
        // A case with its own server replaces the whole base address; the others use the test
        // server, with the path put in front of the settings path.
        ServiceUrls::s_settingsServer = c.server.empty() ? server.Base() + c.path : c.server;
        s_fired = 0;
        AppSettingM* m = nullptr;
        const std::string err = StartAndSettle(&m);
        EXPECT_EQ(m->Dat.NoLife.WaitMin, 7);
        EXPECT_EQ(s_fired, 0);
        EXPECT_EQ(Stored(), before);
        EXPECT_EQ(fs::last_write_time(StoredPath()), written);
        EXPECT_EQ(Lines(err), 1) << "noted once: " << err;
        // The manager goes before its statics are reset, so the next case starts from the stored
        // file alone.
        engine::World::DestroyImmediate(m->gameObject());
        AppSettingM::ResetStatics();
    }
}
