#pragma once
// Downloads of outside data (the settings, the translation table) as text, on the main thread. Download()
// adds a cache-busting query to the address and runs a stepwise routine on the "Downloader" object that
// sends the GET, waits across frames and calls back with the body when the answer is a 200 whose body is
// well-formed UTF-8. In every other case nothing is called back; one line on stderr says why.
//
// A failure that may pass (no connection, a timeout, a server error 5xx) is tried again, up to
// Ads.LoadRetryCnt more times LoadRetrySpan seconds (real time) apart; a refused address, a 4xx, an answer
// over the size cap or one that is not UTF-8 is final. What is downloaded is only ever handed over as text.
//
// Layering: game/services; the HTTP client is engine/platform's.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/time/Routine.h"
#include "game/core/HCallback.h"

#include <set>
#include <string>
#include <string_view>

class Downloader : public engine::Component {
public:
    using Callback = HCallback<const std::string&>::Entry;

    // The instance, on a new persistent object "Downloader" made on first use.
    static Downloader* ST();
    static bool IsExist() { return s_ston.Get() != nullptr; }

    // Starts the download of url plus the cache-busting query; cb gets the body of a good answer.
    void Download(const std::string& url, const Callback& cb);

    // url with "?" (or "&" when it holds one already), "dlid=" and 4 random letters or digits.
    static std::string CacheBusted(std::string_view url);
    // Whether text is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
    static bool IsUtf8(std::string_view text);

    // Seconds a transfer may take (tests shorten it).
    static inline double s_timeoutSec = 10.0;
    // Bytes an answer may hold.
    static constexpr std::size_t MAX_BODY = 1 << 20;

    // Downloads started and not yet answered or given up (retry waits included).
    int Running() const { return _running; }

    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<Downloader>&) {}

private:
    engine::Routine run(std::string url, Callback cb);

    std::set<std::uint32_t> _inFlight; // transfers of the running routines
    int _running = 0;

    static inline engine::Ref<Downloader> s_ston;
};
