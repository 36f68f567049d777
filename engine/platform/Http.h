#pragma once
// HTTP requests over libcurl's multi interface, driven by Poll() on the main thread: nothing here ever
// blocks a frame. Send() starts a request; each Poll() moves every transfer on as far as the network allows
// without waiting; a finished request is collected once with Take().
//
// Every request is held to the same rules, whatever its caller: only http and https addresses (the scheme
// of the address and of every redirect; anything else is refused before any connection), certificates and
// host names verified against the system's trust store (or SetCaFile's), a whole-transfer timeout, a cap on
// the body, and a bounded number of redirects (a redirect loop ends as an error). Any of these failing is a
// network error with a reason; the body is then empty.
//
//   HttpRequest req;
//   req.url = "https://example.com/a.json";
//   Http::Id id = Http::Send(req);
//   ... each frame: Http::Poll(); if (auto r = Http::Take(id)) use(*r);
//
// Layering: engine/platform includes engine/core only; libcurl stays inside Http.cpp.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct HttpRequest {
    std::string url;
    bool post = false;                  // false: GET
    std::string body;                   // POST only
    std::string contentType;            // POST only; empty: none sent
    double timeoutSec = 10.0;           // the whole transfer, seconds, > 0
    std::size_t maxBodyBytes = 1 << 20; // a longer answer is an error, not a cut one
    long maxRedirects = 5;
};

struct HttpResponse {
    bool networkError = false; // no usable answer; error says why
    long status = 0;           // the HTTP status code of the last answer (0 when there was none)
    std::string body;          // empty on a network error
    std::string error;
};

class Http {
public:
    using Id = std::uint32_t;

    // Whether url is an http:// or https:// address (scheme in any case) with something after the scheme.
    static bool IsWebUrl(std::string_view url);

    // Starts the request. A refused address still gets an id: it finishes, as a network error, at the next
    // Poll. Never 0.
    static Id Send(const HttpRequest& request);
    // Moves every transfer on without waiting. Cheap when nothing is pending.
    static void Poll();
    static bool IsDone(Id id);
    // The response of a finished request, once; the request is then forgotten. Nothing while it runs or for
    // an unknown id.
    static std::optional<HttpResponse> Take(Id id);
    // Stops a request and forgets it.
    static void Cancel(Id id);
    static void CancelAll();
    // Requests started and not yet taken or cancelled.
    static int Count();

    // Certificates of trusted authorities for https (a PEM file) in place of the system's store; "" goes
    // back to the system's. Applies to requests sent afterwards.
    static void SetCaFile(std::string path);
    static const std::string& CaFile();
};

} // namespace engine
