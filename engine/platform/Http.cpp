/*
 * Runs web requests on one shared curl multi handle and keeps each one in a map under its id until
 * it is taken or cancelled. Send builds a Transfer and attaches its curl handle; Poll lets curl
 * move the data, which arrives through OnBody, and turns curl's completion messages into finished
 * responses. Take then moves the response out and drops the entry. The shared state has no lock,
 * so calls must come from one thread.
 */
#include "engine/platform/Http.h"

#include <cctype>
#include <curl/curl.h>
#include <map>
#include <memory>

namespace engine {

namespace {

// The address of a Transfer must not change while curl works on it, because curl holds pointers to
// it and to the bytes of postBody. The map therefore stores a unique_ptr, and moving that leaves
// the object in place.
struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string postBody; // kept alive for the transfer: curl reads it in place
    std::size_t maxBody = 0;
    bool tooBig = false;
    bool done = false;
    HttpResponse response;

    // Frees just the header list. A curl handle must already have gone through Detach, because
    // curl reads the list while the handle is in use.
    ~Transfer() {
        if (headers) curl_slist_free_all(headers);
    }
};

struct State {
    CURLM* multi = nullptr;
    std::map<Http::Id, std::unique_ptr<Transfer>> transfers;
    Http::Id nextId = 1;
    std::string caFile;
    int running = 0;
};

State& S() {
    static State s;
    return s;
}

CURLM* Multi() {
    State& s = S();
    if (!s.multi) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        s.multi = curl_multi_init();
    }
    return s.multi;
}

// Receives each piece of decoded body. A piece that would pass the cap is refused whole: with
// maxBody 10 and 8 bytes held, 2 more fit but 3 do not. tooBig lets Poll tell this from other
// write errors.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->response.body.size() + n > t->maxBody) {
        t->tooBig = true;
        return 0; // ends the transfer with a write error
    }
    t->response.body.append(data, n);
    return n;
}

// The handle has to leave the multi handle before its cleanup. Nulling easy makes a second call do
// nothing and keeps Poll from matching a finished transfer.
void Detach(Transfer& t) {
    if (!t.easy) return;
    curl_multi_remove_handle(Multi(), t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
}

// The status is left alone, so an answer refused for its size can carry networkError together with
// status 200.
void Fail(Transfer& t, std::string why) {
    t.done = true;
    t.response.networkError = true;
    t.response.body.clear();
    t.response.error = std::move(why);
}

} // namespace

bool Http::IsWebUrl(std::string_view url) {
    auto starts = [&](std::string_view scheme) {
        if (url.size() <= scheme.size()) return false;
        for (size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

Http::Id Http::Send(const HttpRequest& request) {
    State& s = S();
    const Id id = s.nextId++;
    if (s.nextId == 0) s.nextId = 1;
    auto t = std::make_unique<Transfer>();
    t->maxBody = request.maxBodyBytes;
    if (!IsWebUrl(request.url)) {
        // A refused request is stored already done, so Take hands out its error in the usual way.
        Fail(*t, "only http and https addresses are requested");
        s.transfers[id] = std::move(t);
        return id;
    }
    CURL* e = curl_easy_init();
    if (!e) {
        Fail(*t, "cannot start a transfer");
        s.transfers[id] = std::move(t);
        return id;
    }
    t->easy = e;
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, request.maxRedirects);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutSec * 1000.0));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeoutSec * 1000.0));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!s.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, s.caFile.c_str());
    // Ends early when the server declares a larger size; OnBody covers answers whose size is
    // undeclared or grows in decoding.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, ""); // whatever curl can decode; the cap counts decoded
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Dripdale/" DRIPDALE_VERSION);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    if (request.post) {
        t->postBody = request.body;
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->postBody.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->postBody.size()));
        if (!request.contentType.empty()) {
            const std::string h = "Content-Type: " + request.contentType;
            t->headers = curl_slist_append(t->headers, h.c_str());
        }
        // Without this curl waits for a "100 Continue" on larger bodies.
        t->headers = curl_slist_append(t->headers, "Expect:");
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    }
    if (curl_multi_add_handle(Multi(), e) != CURLM_OK) {
        curl_easy_cleanup(e);
        t->easy = nullptr;
        Fail(*t, "cannot start a transfer");
    }
    s.transfers[id] = std::move(t);
    return id;
}

void Http::Poll() {
    State& s = S();
    if (!s.multi || s.transfers.empty()) return;
    curl_multi_perform(s.multi, &s.running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(s.multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        for (auto& [id, tr] : s.transfers)
            if (tr->easy == msg->easy_handle) t = tr.get();
        if (!t) continue;
        // The result is copied before Detach, since removing the handle invalidates msg.
        const CURLcode rc = msg->data.result;
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        t->response.status = status;
        if (t->tooBig || rc == CURLE_FILESIZE_EXCEEDED) {
            Fail(*t, "the answer is larger than " + std::to_string(t->maxBody) + " bytes");
        } else if (rc != CURLE_OK) {
            Fail(*t, curl_easy_strerror(rc));
        } else {
            t->done = true;
        }
        Detach(*t);
    }
}

bool Http::IsDone(Id id) {
    auto it = S().transfers.find(id);
    return it != S().transfers.end() && it->second->done;
}

std::optional<HttpResponse> Http::Take(Id id) {
    State& s = S();
    auto it = s.transfers.find(id);
    if (it == s.transfers.end() || !it->second->done) return std::nullopt;
    HttpResponse r = std::move(it->second->response);
    s.transfers.erase(it);
    return r;
}

void Http::Cancel(Id id) {
    State& s = S();
    auto it = s.transfers.find(id);
    if (it == s.transfers.end()) return;
    // Erasing alone would leave the handle attached, with curl still pointing at the freed
    // Transfer.
    Detach(*it->second);
    s.transfers.erase(it);
}

void Http::CancelAll() {
    State& s = S();
    for (auto& [id, t] : s.transfers) Detach(*t);
    s.transfers.clear();
}

int Http::Count() {
    return static_cast<int>(S().transfers.size());
}

void Http::SetCaFile(std::string path) {
    S().caFile = std::move(path);
}

const std::string& Http::CaFile() {
    return S().caFile;
}

} // namespace engine
