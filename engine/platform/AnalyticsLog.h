#pragma once
// The desktop's analytics services: each event is one JSON object on one line, appended to
// "analytics.jsonl" in the data folder (the file is moved to "analytics.1.jsonl" before it would pass
// 1 MB, replacing the older one) and, when an address is set, posted in batches to it (newline-separated
// lines, "application/x-ndjson"). Posting never blocks a frame: Poll() sends a batch when enough lines
// wait or the oldest has waited long enough, and a failed batch is tried again with the next one (at
// most MAX_QUEUED lines are kept; the oldest go first).
//
// Layering: engine/platform; the HTTP client is Http.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AnalyticsLog {
public:
    static constexpr std::string_view FILE_NAME = "analytics.jsonl";
    static constexpr std::string_view OLD_FILE_NAME = "analytics.1.jsonl";
    static constexpr std::size_t MAX_FILE_BYTES = 1000000;
    static constexpr std::size_t BATCH_LINES = 20;
    static constexpr double BATCH_WAIT_SEC = 5.0;
    static constexpr std::size_t MAX_QUEUED = 2000;

    // Appends one line (a JSON object without line breaks) to the file and the post queue.
    static void Append(std::string_view line);
    // Where batches are posted; "" posts nothing (and drops the queue).
    static void SetPostUrl(std::string url);
    static const std::string& PostUrl();
    // Sends a batch when one is due and none is in flight; collects the answer of the one in flight.
    // nowSec is any steadily rising clock in seconds.
    static void Poll(double nowSec);
    // Sends whatever waits now (at quit; the answer is not awaited).
    static void Flush();
    // Lines waiting to be posted (the batch in flight included).
    static std::size_t Queued();
    // Forgets the queue and the address (tests).
    static void Reset();
    // "2026-01-02T03:04:05Z", the current time in UTC.
    static std::string UtcNowText();
};

} // namespace engine
