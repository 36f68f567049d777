/*
 * Answers questions about the system, runs the registered asset sweeps and writes log messages to
 * stderr. The operating system text is looked up once and kept, while reachability is checked
 * again at each call.
 */
#include "engine/platform/Application.h"

#include <cstdio>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/utsname.h>
#include <vector>

namespace engine {

namespace {
// Built on first use, so a sweep can be registered even while other files' statics are being
// initialised.
std::vector<std::function<void()>>& Sweeps() {
    static std::vector<std::function<void()>> s;
    return s;
}
} // namespace

void Application::AddUnusedAssetSweep(std::function<void()> sweep) {
    Sweeps().push_back(std::move(sweep));
}

void Application::UnloadUnusedAssets() {
    for (auto& s : Sweeps()) s();
}

const std::string& Application::OperatingSystem() {
    // Empty means not asked yet; a text from SetOperatingSystem, or "unknown" after a failed
    // uname, is kept.
    if (s_os.empty()) {
        utsname u{};
        s_os = uname(&u) == 0 ? std::string(u.sysname) + " " + u.release : "unknown";
    }
    return s_os;
}

bool Application::InternetReachable() {
    if (s_reachableOverride >= 0) return s_reachableOverride != 0;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return true; // cannot tell: let the request find out
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
        // An interface can be listed without an address, so the pointer is tested before sa_family
        // is read below.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
        if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
        up = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
    }
    freeifaddrs(list);
    return up;
}

// Sweeps, the data folder and the reachability override survive a reset.
void Application::Reset() {
    s_targetFrameRate = 60;
    s_quitRequested = false;
    s_lowMemory = nullptr;
    Screen::autorotateToPortrait = Screen::autorotateToPortraitUpsideDown = true;
    Screen::autorotateToLandscapeLeft = Screen::autorotateToLandscapeRight = true;
}

void Log::Info(const std::string& message) {
    if (s_enabled) std::fprintf(stderr, "%s\n", message.c_str());
}

void Log::Error(const std::string& message) {
    std::fprintf(stderr, "error: %s\n", message.c_str());
}

} // namespace engine
