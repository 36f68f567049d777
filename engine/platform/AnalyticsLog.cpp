/*
 * Writes each event line to a local file and, when an address is set, also queues it in memory for
 * posting. Append does both; Poll, called repeatedly, starts a batch or collects its answer, with
 * one request in flight at a time. A posted batch stays at the front of the queue until a 2xx
 * answer removes it, so a failure loses nothing. File and queue are independent: lines left in the
 * queue at exit are not reloaded from the file.
 */
#include "engine/platform/AnalyticsLog.h"

#include "engine/platform/Application.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Http.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>

namespace engine {

namespace {

struct State {
    std::string url;
    std::deque<std::string> queue;
    // When the current wait began, on Poll's clock; negative means none has started.
    double firstQueuedAt = -1.0;
    // 0 means no request is out.
    Http::Id inFlight = 0;
    std::size_t inFlightLines = 0;
    bool warned = false;
};

State& S() {
    static State s;
    return s;
}

void Send(State& s) {
    // Copies from the front without removing: with 45 lines queued, 20 are posted and all 45 stay
    // until the answer.
    const std::size_t n = std::min(s.queue.size(), AnalyticsLog::BATCH_LINES);
    if (n == 0 || s.url.empty()) return;
    HttpRequest req;
    req.url = s.url;
    req.post = true;
    req.contentType = "application/x-ndjson";
    for (std::size_t i = 0; i < n; ++i) {
        req.body += s.queue[i];
        req.body += '\n';
    }
    s.inFlight = Http::Send(req);
    s.inFlightLines = n;
}

} // namespace

std::string AnalyticsLog::UtcNowText() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    // The Z is literal text, true because gmtime_r fills tm in UTC. The result has 20 characters,
    // well within buf.
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

void AnalyticsLog::Append(std::string_view line) {
    // No data folder (a test without one): no file, never the current folder.
    if (!Application::DataDir().empty()) {
        const std::string path = DataFolder::Path(FILE_NAME);
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        // The 1 counts the newline: 999,950 bytes plus a 60-byte line makes 1,000,011, so the file
        // is moved first. A missing file sets ec and skips the move; if the move fails, the line
        // still goes into the current file.
        if (!ec && size + line.size() + 1 > MAX_FILE_BYTES)
            std::filesystem::rename(path, DataFolder::Path(OLD_FILE_NAME), ec);
        if (std::FILE* f = std::fopen(path.c_str(), "ab")) {
            std::fwrite(line.data(), 1, line.size(), f);
            std::fputc('\n', f);
            std::fclose(f);
        }
    }
    State& s = S();
    if (s.url.empty()) return;
    s.queue.emplace_back(line);
    // With 2001 lines queued and 20 in flight, index 20 is dropped. Erasing from the front would
    // make Poll later remove lines that were never posted.
    while (s.queue.size() > MAX_QUEUED && s.queue.size() > s.inFlightLines) {
        // The oldest waiting line that is not part of the batch in flight goes.
        s.queue.erase(s.queue.begin() + static_cast<std::ptrdiff_t>(s.inFlightLines));
    }
}

void AnalyticsLog::SetPostUrl(std::string url) {
    State& s = S();
    s.url = std::move(url);
    if (s.url.empty()) s.queue.clear();
}

const std::string& AnalyticsLog::PostUrl() {
    return S().url;
}

void AnalyticsLog::Poll(double nowSec) {
    State& s = S();
    if (s.inFlight) {
        Http::Poll();
        auto r = Http::Take(s.inFlight);
        // No answer yet: returning here keeps a second batch from starting.
        if (!r) return;
        s.inFlight = 0;
        if (!r->networkError && r->status >= 200 && r->status < 300) {
            s.queue.erase(s.queue.begin(), s.queue.begin() + static_cast<std::ptrdiff_t>(s.inFlightLines));
            s.firstQueuedAt = s.queue.empty() ? -1.0 : nowSec;
        } else if (!s.warned) {
            // Only the first failure is printed; the flag holds until Reset.
            s.warned = true;
            std::fprintf(
                stderr, "dripdale: analytics could not be posted (%s); they are kept and sent later\n",
                r->networkError ? r->error.c_str() : ("status " + std::to_string(r->status)).c_str());
            s.firstQueuedAt = nowSec; // wait a whole batch time before the next try
        } else {
            s.firstQueuedAt = nowSec;
        }
        s.inFlightLines = 0;
        return;
    }
    if (s.queue.empty() || s.url.empty()) return;
    // Append has no clock, so the wait starts at the first Poll that sees a line: seen at 10.0, it
    // is sent by the first Poll at 15.0 or later, or sooner once 20 lines wait.
    if (s.firstQueuedAt < 0) s.firstQueuedAt = nowSec;
    if (s.queue.size() >= BATCH_LINES || nowSec - s.firstQueuedAt >= BATCH_WAIT_SEC) Send(s);
}

void AnalyticsLog::Flush() {
    State& s = S();
    if (!s.inFlight) Send(s);
}

std::size_t AnalyticsLog::Queued() {
    return S().queue.size();
}

void AnalyticsLog::Reset() {
    State& s = S();
    // Must come before the assignment below, which forgets the request's id.
    if (s.inFlight) Http::Cancel(s.inFlight);
    s = State{};
}

} // namespace engine
