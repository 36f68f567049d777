#pragma once
// The platform under the frame loop: SDL2 window (or a hidden off-screen one), the GL context, the event
// queue turned into engine events, and the few platform facts the app shell reads (drawable size, DPI,
// language, preference path, opening URLs).
// Layering: engine/app may include engine/core, engine/time, engine/tween, glm, SDL2 and epoxy; SDL headers
// stay inside the .cpp files so that nothing else sees them. Never includes game/.

#include <cstdint>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

struct SDL_Window;

namespace engine {

struct PlatformDesc {
    bool headless = false; // off-screen video driver (EGL, no display); the window is hidden
    int width = 720;       // window size in window pixels, > 0
    int height = 1280;
    std::string title = "Dripdale";
    bool resizable = true;
    bool vsync = true; // ignored when headless: swaps never wait there
};

enum class AppEventType {
    Quit,        // window closed, SDL_QUIT, or the OS terminating the app; at most one per PollEvents
    FocusGained, // keyboard focus; reported on changes only
    FocusLost,
    Paused,  // minimised or sent to the background; reported on changes only
    Resumed, // restored or back in the foreground
    Resized, // the drawable size changed; `size` holds it in pixels
    BackKey, // Esc, or the system back key on Android; key repeats are dropped
    LowMemory,
    PointerDown, // pointer events carry `pointerId` and `pos`
    PointerMove,
    PointerUp,
};

struct AppEvent {
    static constexpr int64_t kMousePointer = -1; // the left mouse button; touches use their finger id

    AppEventType type = AppEventType::Quit;
    int64_t pointerId = 0;
    glm::vec2 pos{0.0f}; // window pixels, origin at the top left
    glm::ivec2 size{0};  // Resized: the new drawable size in pixels

    bool operator==(const AppEvent&) const = default;
};

// One window and its GL context. At most one Platform is initialised at a time (SDL's video state is
// process-wide). Not copyable; Shutdown runs in the destructor too.
class Platform {
public:
    Platform() = default;
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Starts SDL video, creates the window and a GL core context (4.5, else 4.3, else 3.3) and makes it
    // current. On failure returns false with a message in *error (SDL's own reason included) and leaves
    // nothing initialised.
    bool Init(const PlatformDesc& desc, std::string* error);
    bool IsInitialized() const { return _window != nullptr; }
    bool IsHeadless() const { return _headless; }
    // For code that must talk to SDL about the window itself (tests resize it); null before Init.
    SDL_Window* Window() const { return _window; }

    // The GL version obtained, major * 10 + minor (45 for 4.5); 0 before Init.
    int GlVersion() const { return _glVersion; }

    // Appends this frame's events in arrival order. Call once per frame, first thing.
    void PollEvents(std::vector<AppEvent>& out);

    void Swap();
    glm::ivec2 DrawableSize() const; // pixels; larger than WindowSize on high-density screens
    glm::ivec2 WindowSize() const;   // window pixels, the space of pointer positions
    float Dpi() const;               // diagonal dots per inch of the window's display; 0 when unknown

    // The user's first preferred language, lower case: "en", "ja"; "" when the system does not say.
    std::string SystemLanguage() const;
    // The same locale with its country when known: "en-US", "zh-TW", or just "fr".
    std::string SystemLocale() const;
    // A writable per-user folder for org/app, ending in a separator; "" when the system has none.
    std::string PrefPath(const std::string& org, const std::string& app) const;
    // Opens url in the system browser; traced as "open_url <url>", and nothing else happens headless.
    void OpenUrl(const std::string& url);

    void Shutdown();

private:
    void PushResizeIfChanged(std::vector<AppEvent>& out);

    bool _sdlVideo = false; // this Platform holds SDL's video subsystem
    SDL_Window* _window = nullptr;
    void* _glContext = nullptr; // SDL_GLContext
    bool _headless = false;
    int _glVersion = 0;

    // Last reported states, so that repeats from several SDL sources are reported once.
    bool _focused = false;
    bool _paused = false;
    bool _mouseDown = false;
    glm::ivec2 _drawableSize{0};
};

} // namespace engine
