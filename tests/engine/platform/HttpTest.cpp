// The HTTP client against a local server: answers as they come, and each rule that turns an answer away.

#include "engine/platform/Http.h"

#include "TestServer.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using engine::Http;
using engine::HttpRequest;
using engine::HttpResponse;
namespace fs = std::filesystem;

namespace {

// Polls until the request is done (or 20 s have passed, which fails the test).
HttpResponse Wait(Http::Id id) {
    // The limit runs on the steady clock, so a change to the system's wall clock can't shorten or
    // stretch it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Http::IsDone(id) && std::chrono::steady_clock::now() < until) {
        // The loop calls Poll on every pass rather than only sleeping until IsDone, and the 2 ms
        // pause keeps it from spinning.
        Http::Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(Http::IsDone(id)) << "the request never finished";
    // If Take has nothing to give, the fallback is an answer with networkError set and status 0,
    // so the caller's own checks fail normally instead of reading an empty optional.
    return Http::Take(id).value_or(HttpResponse{true, 0, "", "not finished"});
}

// Sends one request and blocks until Wait hands back its answer. The timeout belongs to the
// request; its default of 5 s is well inside Wait's 20 s, so a request that times out still ends
// as an ordinary answer.
HttpResponse Get(const std::string& url, double timeout = 5.0) {
    HttpRequest r;
    r.url = url;
    r.timeoutSec = timeout;
    return Wait(Http::Send(r));
}

// Routes are registered before the server starts listening. TearDown cancels leftover requests
// while the server member still exists; its destructor then stops and joins the server thread.
struct HttpFixture : ::testing::Test {
    TestServer server;
    void SetUp() override {
        auto& s = server.S();
        s.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"a\":1}", "application/json");
        });
        // The digits captured from the path become the status: /status/404 answers with 404 and
        // still carries a body.
        s.Get("/status/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("status body", "text/plain");
        });
        // Answers after 1.5 s, which is late only for a caller with a shorter timeout, such as the
        // 0.4 s used below.
        s.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.set_content("late", "text/plain");
        });
        // 5 << 20 is 5,242,880 bytes. The transfer is otherwise well formed, so size is the only
        // thing that can turn it away.
        s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(5 << 20, 'x'), "text/plain");
        });
        // Announces 1000 bytes but delivers 500: the first call, at offset 0, writes them, and the
        // next call, at offset 500, returns false and ends the transfer short.
        s.Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(1000, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset > 0) return false; // hangs up half way
                sink.write(std::string(500, 'y').data(), 500);
                return true;
            });
        });
        // Redirects to itself, so a client that follows redirects without a limit would never
        // finish.
        s.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        s.Get("/tofile", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        s.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
        s.Post("/post", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
        });
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // server that isn't listening.
        ASSERT_TRUE(server.Start());
    }
    void TearDown() override { Http::CancelAll(); }
};

} // namespace

TEST(HttpUrl, OnlyHttpAndHttpsAreWebAddresses) {
    EXPECT_TRUE(Http::IsWebUrl("http://a"));
    EXPECT_TRUE(Http::IsWebUrl("HTTPS://a/b?c"));
    // Besides other schemes, the list holds a scheme with no host, a leading space and "httpx",
    // which a bare comparison with the prefix "http" would let through.
    for (const char* u : {"", "http://", "file:///etc/passwd", "ftp://a", "market://details?id=x",
                          "javascript:alert(1)", " http://a", "httpx://a"})
        EXPECT_FALSE(Http::IsWebUrl(u)) << u;
}

TEST_F(HttpFixture, AGoodAnswerAndARedirectBringTheBody) {
    HttpResponse r = Get(server.Base() + "/ok");
    EXPECT_FALSE(r.networkError) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "{\"a\":1}");
    r = Get(server.Base() + "/moved");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "{\"a\":1}");
    EXPECT_EQ(Http::Count(), 0) << "taken requests are forgotten";
}

// An error status is still a completed exchange: networkError stays false and the caller has to
// look at status.
TEST_F(HttpFixture, ErrorStatusesComeBackWithTheirCode) {
    for (int code : {404, 500}) {
        HttpResponse r = Get(server.Base() + "/status/" + std::to_string(code));
        EXPECT_FALSE(r.networkError);
        EXPECT_EQ(r.status, code);
    }
}

TEST_F(HttpFixture, EachBrokenTransferIsANetworkErrorWithNoBody) {
    // Only /slow gets a short timeout. The other paths have 5 s, so they are expected to fail for
    // their own reason and not by running out of time.
    struct Case {
        std::string path;
        double timeout;
    } cases[] = {{"/slow", 0.4}, {"/big", 5}, {"/truncated", 5}, {"/loop", 5}, {"/tofile", 5}};
    for (const Case& c : cases) {
        HttpResponse r = Get(server.Base() + c.path, c.timeout);
        EXPECT_TRUE(r.networkError) << c.path;
        EXPECT_TRUE(r.body.empty()) << c.path;
        EXPECT_FALSE(r.error.empty()) << c.path;
    }
}

TEST_F(HttpFixture, OtherSchemesAreRefusedWithoutAConnection) {
    HttpResponse r = Get("file:///etc/hostname");
    EXPECT_TRUE(r.networkError);
    // The URL itself doesn't contain "http", so a message that merely repeated it would not pass
    // this check.
    EXPECT_NE(r.error.find("http"), std::string::npos) << r.error;
}

TEST_F(HttpFixture, APostSendsItsBodyAndType) {
    HttpRequest req;
    req.url = server.Base() + "/post";
    req.post = true;
    req.body = "{\"e\":1}\n{\"e\":2}\n";
    req.contentType = "application/x-ndjson";
    HttpResponse r = Wait(Http::Send(req));
    EXPECT_EQ(r.status, 200);
    // The route echoes the Content-Type header, a bar and the body, so one comparison covers both,
    // including the newlines inside the body.
    EXPECT_EQ(r.body, "application/x-ndjson|{\"e\":1}\n{\"e\":2}\n");
}

TEST(HttpTls, AnUntrustedCertificateIsRefusedAndATrustedOneAccepted) {
    const fs::path dir = fs::temp_directory_path() / ("dd-tls-" + std::to_string(::getpid()));
    ASSERT_TRUE(TestServer::MakeCert(dir)) << "openssl could not make a certificate";
    TestServer server((dir / "cert.pem").string(), (dir / "key.pem").string());
    server.S().Get("/ok", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secret", "text/plain");
    });
    ASSERT_TRUE(server.Start());

    Http::SetCaFile("");
    HttpResponse r = Get(server.Base() + "/ok");
    EXPECT_TRUE(r.networkError) << "a self-signed certificate must not be trusted";
    EXPECT_TRUE(r.body.empty());

    // A self-signed certificate is its own issuer, so naming it as the CA file is enough for the
    // same server to be accepted.
    Http::SetCaFile((dir / "cert.pem").string());
    r = Get(server.Base() + "/ok");
    EXPECT_FALSE(r.networkError) << r.error;
    EXPECT_EQ(r.body, "secret");
    // The CA file is set through a static call and would otherwise carry over into later tests of
    // this process, pointing into a folder that is about to be deleted.
    Http::SetCaFile("");
    fs::remove_all(dir);
}
