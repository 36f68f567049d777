/*
 * Fetches text over HTTP in a routine that spans frames, with retries for failures that may pass.
 * Download makes the address unique once and starts run, which sends, polls until the transfer is
 * done and then calls back, waits to retry or gives up. _inFlight holds the transfers not yet
 * collected, and _running counts whole downloads, retry waits included; OnDestroy uses the first
 * to cancel and resets both.
 */
#include "game/services/Downloader.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Http.h"
#include "game/persistence/Useful.h"
#include "game/services/AppSettingM.h"

#include <algorithm>
#include <cstdio>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<Downloader>("Downloader");

// The address as shown in messages: without its query, which may carry identifiers.
std::string Shown(std::string_view url) {
    return std::string(url.substr(0, url.find('?')));
}
} // namespace

Downloader* Downloader::ST() {
    if (Downloader* d = s_ston.Get()) return d;
    GameObject* g = GameObject::Create("Downloader");
    World::KeepAcrossLoads(g);
    s_ston = g->AddComponent<Downloader>();
    return s_ston.Get();
}

void Downloader::OnDestroy() {
    // Routines stop with the object: their transfers would never be collected.
    for (Http::Id id : _inFlight) Http::Cancel(id);
    _inFlight.clear();
    // Stopped routines never reach their own decrement, so the count is reset here.
    _running = 0;
    if (s_ston.Get() == this) s_ston = nullptr;
}

std::string Downloader::CacheBusted(std::string_view url) {
    std::string s(url);
    // "data.json" gets "?dlid=" and "data.json?v=2" gets "&dlid=", each followed by the random
    // characters.
    s += url.find('?') == std::string_view::npos ? '?' : '&';
    s += "dlid=";
    s += Useful::GenRandomStr(4);
    return s;
}

bool Downloader::IsUtf8(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The lead byte gives the number of continuation bytes, its payload bits and the smallest
        // code point allowed at that length. C3 A9 starts with cp 3 and ends as (3 << 6) | 0x29 =
        // 0xE9, which passes the minimum of 0x80; C0 80 decodes to 0 and fails as overlong.
        int more = 0;
        uint32_t cp = 0, min = 0;
        if ((c >> 5) == 0x6)
            more = 1, cp = c & 0x1F, min = 0x80;
        else if ((c >> 4) == 0xE)
            more = 2, cp = c & 0x0F, min = 0x800;
        else if ((c >> 3) == 0x1E)
            more = 3, cp = c & 0x07, min = 0x10000;
        else
            return false;
        // i + more is the index of the sequence's last byte, so a text cut off inside a character
        // is refused before it is read past its end.
        if (i + static_cast<size_t>(more) >= n) return false;
        for (int k = 1; k <= more; ++k) {
            const auto d = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((d >> 6) != 0x2) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += static_cast<size_t>(more) + 1;
    }
    return true;
}

void Downloader::Download(const std::string& url, const Callback& cb) {
    ++_running;
    StartRoutine(run(CacheBusted(url), cb));
}

// Both parameters are taken by value: the routine outlives the call to Download, so references to
// the caller's objects could dangle after the first wait.
Routine Downloader::run(std::string url, Callback cb) {
    int retries = 0;
    float span = 0.0f;
    if (AppSettingM* s = AppSettingM::ST()) {
        // With a count of 2 the loop sends up to three times, as attempts 0, 1 and 2. Negative
        // settings count as zero.
        retries = std::max(0, s->Dat.Ads.LoadRetryCnt);
        span = std::max(0.0f, s->Dat.Ads.LoadRetrySpan);
    }
    for (int attempt = 0;; ++attempt) {
        HttpRequest req;
        req.url = url;
        req.timeoutSec = s_timeoutSec;
        req.maxBodyBytes = MAX_BODY;
        const Http::Id id = Http::Send(req);
        _inFlight.insert(id);
        Http::Poll();
        while (!Http::IsDone(id)) {
            co_await WaitFrame();
            Http::Poll();
        }
        _inFlight.erase(id);
        HttpResponse r = *Http::Take(id);
        std::string why;
        bool mayPass = false;
        if (r.networkError) {
            why = r.error;
            // Only the wording of the error tells an oversized answer from a lost connection, so
            // this test must follow the text Http produces.
            mayPass = Http::IsWebUrl(url) && r.error.find("larger than") == std::string::npos;
        } else if (r.status != 200) {
            why = "status " + std::to_string(r.status);
            mayPass = r.status >= 500;
        } else if (!IsUtf8(r.body)) {
            why = "the answer is not UTF-8 text";
        } else {
            // Lowered before the callback, so Running() no longer counts this download inside it.
            --_running;
            if (cb.Reaches()) cb.Call(r.body);
            co_return;
        }
        if (!mayPass || attempt >= retries) {
            --_running;
            std::fprintf(stderr, "dripdale: download of %s failed (%s); keeping the current data\n",
                         Shown(url).c_str(), why.c_str());
            co_return;
        }
        co_await WaitRealSeconds(span);
    }
}
