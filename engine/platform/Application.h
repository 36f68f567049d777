#pragma once
// Facts about the running application and the device, and the few actions the game asks of the platform.
// The application shell fills these in; game code reads them. No SDL here, so that logic tests need none.
// Layering: engine/platform includes engine/core only; never game/.

#include <algorithm>
#include <array>
#include <functional>
#include <glm/vec4.hpp>
#include <string>

namespace engine {

class Application {
public:
    // Frames per second the loop aims for (default 60).
    static int TargetFrameRate() { return s_targetFrameRate; }
    static void SetTargetFrameRate(int fps) { s_targetFrameRate = fps > 0 ? fps : 60; }

    static bool IsHeadless() { return s_headless; }
    static void SetHeadless(bool h) { s_headless = h; }
    static const std::string& Version() { return s_version; }
    static const std::string& PlatformName() { return s_platform; }
    static const std::string& SystemLanguage() { return s_language; }
    static void SetSystemLanguage(std::string lang) { s_language = std::move(lang); }
    // The user's first preferred locale with its country or script when known ("zh-CN", "ja", "en-US").
    static const std::string& SystemLocale() { return s_locale; }
    static void SetSystemLocale(std::string locale) { s_locale = std::move(locale); }
    // The application identifier, reverse-domain style; its second-to-last part names the store platform.
    static const std::string& Identifier() { return s_identifier; }
    static void SetIdentifier(std::string id) { s_identifier = std::move(id); }
    // The operating system's own description ("Linux 6.1.0-18-amd64").
    static const std::string& OperatingSystem();
    static void SetOperatingSystem(std::string os) { s_os = std::move(os); }
    // Whether the internet looks reachable: some network interface other than loopback is up with an
    // address. Asked of the system at each call; SetReachableOverride fixes the answer (tests, --offline).
    static bool InternetReachable();
    static void SetReachableOverride(int reachable) { s_reachableOverride = reachable; } // -1: ask
    // The device model name the platform reports ("" when it reports none).
    static const std::string& DeviceModel() { return s_deviceModel; }
    static void SetDeviceModel(std::string model) { s_deviceModel = std::move(model); }

    // The persistent data folder (saves, preference store); set from the command line or the platform.
    static const std::string& DataDir() { return s_dataDir; }
    static void SetDataDir(std::string dir) { s_dataDir = std::move(dir); }

    // The platform's back key (Esc on desktop) went down during this frame's events.
    static bool BackKeyDown() { return s_backKeyDown; }
    static void SetBackKeyDown(bool down) { s_backKeyDown = down; }

    // Ends the run after the current frame.
    static void Quit() { s_quitRequested = true; }
    static bool QuitRequested() { return s_quitRequested; }

    // Low-memory notices from the system.
    static void SetLowMemoryHandler(std::function<void()> h) { s_lowMemory = std::move(h); }
    static void NotifyLowMemory() {
        if (s_lowMemory) s_lowMemory();
    }
    // Frees cached assets that nothing uses; each cache registers its own sweep.
    static void AddUnusedAssetSweep(std::function<void()> sweep);
    static void UnloadUnusedAssets();

    // Opens a web or store address with the system (a no-op when headless).
    static void SetUrlOpener(std::function<void(const std::string&)> f) { s_openUrl = std::move(f); }
    static void OpenUrl(const std::string& url) {
        if (s_openUrl) s_openUrl(url);
    }

    static void Reset();

private:
    static inline int s_targetFrameRate = 60;
    static inline bool s_headless = false;
    static inline bool s_quitRequested = false;
    static inline bool s_backKeyDown = false;
    static inline std::string s_version = DRIPDALE_VERSION;
    static inline std::string s_platform = "Linux";
    static inline std::string s_language = "en";
    static inline std::string s_deviceModel;
    static inline std::string s_locale = "en";
    static inline std::string s_identifier = "com.ruvo.desktop.dripdale";
    static inline std::string s_os;
    static inline int s_reachableOverride = -1;
    static inline std::string s_dataDir;
    static inline std::function<void()> s_lowMemory;
    static inline std::function<void(const std::string&)> s_openUrl;
};

// The screen (window or off-screen target) and what orientations the game allows.
class Screen {
public:
    static int Width() { return s_width; }
    static int Height() { return s_height; }
    static void SetSize(int w, int h) {
        s_width = w;
        s_height = h;
    }
    // The part of the screen clear of notches and rounded corners, pixels, origin lower left: x, y, width,
    // height. The whole screen unless insets were set (the platform's, or --safe-area on the desktop).
    static glm::vec4 SafeArea() {
        const float l = static_cast<float>(s_safeInsets[0]), t = static_cast<float>(s_safeInsets[1]);
        const float r = static_cast<float>(s_safeInsets[2]), b = static_cast<float>(s_safeInsets[3]);
        return {l, b, std::max(0.0f, static_cast<float>(s_width) - l - r),
                std::max(0.0f, static_cast<float>(s_height) - t - b)};
    }
    // Left, top, right, bottom, pixels, >= 0.
    static void SetSafeInsets(int left, int top, int right, int bottom) {
        s_safeInsets = {std::max(0, left), std::max(0, top), std::max(0, right), std::max(0, bottom)};
    }
    // Dots per inch; 0 when unknown.
    static float Dpi() { return s_dpi; }
    static void SetDpi(float dpi) { s_dpi = dpi; }

    static inline bool autorotateToPortrait = true;
    static inline bool autorotateToPortraitUpsideDown = true;
    static inline bool autorotateToLandscapeLeft = true;
    static inline bool autorotateToLandscapeRight = true;

private:
    static inline int s_width = 720;
    static inline int s_height = 1280;
    static inline float s_dpi = 0.0f;
    static inline std::array<int, 4> s_safeInsets{};
};

// The engine's logger, on stderr. The game switches its messages off at start; errors always go out, so
// that a failure the player must hear of (a save that could not be written) is never hidden. Errors of bad
// outside data also reach the place that reports them (the trace, a dialog, the content checker).
class Log {
public:
    // Whether Info messages are written; Error ignores it.
    static bool Enabled() { return s_enabled; }
    static void SetEnabled(bool e) { s_enabled = e; }
    static void Info(const std::string& message);
    static void Error(const std::string& message);

private:
    static inline bool s_enabled = true;
};

} // namespace engine
