/*
 * Brings up SDL video, a window and an OpenGL core context, then turns SDL's event queue into
 * AppEvents for the frame loop. Init acquires the three in that order and Shutdown releases them
 * in reverse; a failed Init and the destructor go through the same Shutdown, so it has to cope
 * with a partly built state. PollEvents compares what SDL reports with the focus, pause, mouse
 * button and drawable size reported last, and Init seeds focus and size so that the first poll
 * reports changes only. The size and DPI queries ask SDL afresh and answer zero without a window.
 */
#include "engine/app/Platform.h"

#include "engine/app/RasterThreads.h"
#include "engine/app/Trace.h"
#include "engine/platform/Http.h"

// clang-format off
#include <epoxy/gl.h> // before SDL, so that no SDL GL header declares GL first
#include <SDL.h>
// clang-format on

#include <cassert>
#include <cctype>
#include <cstdio>
#include <set>

namespace engine {

namespace {

// Set once SDL video has started and cleared by the Shutdown of the Platform that started it;
// Shutdown on another instance leaves it alone.
bool s_platformActive = false; // SDL video is process-wide: one Platform at a time

struct GlAttempt {
    int major;
    int minor;
};

// Best first. 4.3 brings compute shaders; 3.3 is the floor the shaders are written for.
constexpr GlAttempt kGlAttempts[] = {{4, 5}, {4, 3}, {3, 3}};

// SDL keeps these attributes for the next context it makes, so each attempt overwrites the version
// left by the one before.
void SetContextAttributes(const GlAttempt& a) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
}

AppEvent PointerEvent(AppEventType type, int64_t id, float x, float y) {
    AppEvent e;
    e.type = type;
    e.pointerId = id;
    e.pos = {x, y};
    return e;
}

} // namespace

Platform::~Platform() {
    Shutdown();
}

bool Platform::Init(const PlatformDesc& desc, std::string* error) {
    assert(!_window && "Platform::Init called on an initialised Platform; call Shutdown first");
    assert(!s_platformActive && "only one Platform may be initialised at a time");
    // The message is built before this runs, so SDL's error text is read before the teardown calls
    // can replace it.
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        Shutdown();
        return false;
    };
    if (desc.width <= 0 || desc.height <= 0) {
        return fail("window size must be positive, got " + std::to_string(desc.width) + "x" +
                    std::to_string(desc.height));
    }

    // Headless wins over an SDL_VIDEODRIVER left in the environment; a window run follows the environment.
    if (desc.headless) {
        // Override priority is needed because SDL prefers the environment variable to a hint of
        // normal priority.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    } else {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    ApplyRasterThreads(); // before SDL loads the GL driver
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        // Copied before the next SDL call can replace it. The hint is reset here because Shutdown
        // does so only when _sdlVideo is set.
        std::string reason = SDL_GetError();
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        return fail("cannot start SDL video: " + reason);
    }
    // From here on Shutdown owes SDL one SDL_QuitSubSystem; a failure above leaves the flag false,
    // so nothing is released that was not started.
    _sdlVideo = true;
    s_platformActive = true;
    _headless = desc.headless;

    // On EGL the profile picks the config when the window is made, so the first attempt is set before.
    SDL_GL_ResetAttributes();
    // The channel, depth and stencil sizes are minimums: the config SDL gets may have more bits.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SetContextAttributes(kGlAttempts[0]);

    // With high DPI allowed, the drawable can have more pixels than the window: 720 window pixels
    // may be 1440 drawable pixels across. Hence the two separate size queries.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (desc.headless) flags |= SDL_WINDOW_HIDDEN;
    _window = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, desc.width,
                               desc.height, flags);
    if (!_window) {
        return fail("cannot create a " + std::to_string(desc.width) + "x" + std::to_string(desc.height) +
                    " window: " + SDL_GetError());
    }

    std::string reasons;
    // Each refused version adds its reason, so the final message lists them in order, as in "4.5:
    // reason; 4.3: reason; 3.3: reason;". The first context made ends the loop.
    for (const GlAttempt& a : kGlAttempts) {
        SetContextAttributes(a);
        _glContext = SDL_GL_CreateContext(_window);
        if (_glContext) break;
        // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on a chain of string additions.
        reasons += ' ';
        reasons += std::to_string(a.major);
        reasons += '.';
        reasons += std::to_string(a.minor);
        reasons += ": ";
        reasons += SDL_GetError();
        reasons += ';';
    }
    if (!_glContext) return fail("no OpenGL 3.3+ core context (tried" + reasons + ")");
    if (SDL_GL_MakeCurrent(_window, _glContext) != 0) {
        return fail(std::string("cannot make the GL context current: ") + SDL_GetError());
    }
    // The driver may give more than was asked for; record what we got.
    _glVersion = epoxy_gl_version();
    // The version is major * 10 + minor, so 3.3 reads as 33. It can be read only once the context
    // is current, which is why this follows SDL_GL_MakeCurrent.
    if (_glVersion < 33) return fail("OpenGL 3.3 or later needed, got version " + std::to_string(_glVersion));

    // Off-screen swaps have nothing to wait for; a failed swap interval only means no vsync.
    SDL_GL_SetSwapInterval(desc.vsync && !desc.headless ? 1 : 0);

    // The baseline for PollEvents: no Resized or FocusGained is sent for the starting state, so
    // the caller reads the first size from DrawableSize.
    _drawableSize = DrawableSize();
    _focused = (SDL_GetWindowFlags(_window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    return true;
}

// Each part is released only if it is held, so a second call, or one after a failed Init, finds
// nothing left to do. The context goes before its window, and both before the video subsystem. The
// state fields are reset so that Init can run again.
void Platform::Shutdown() {
    if (_glContext) {
        SDL_GL_MakeCurrent(_window, nullptr);
        SDL_GL_DeleteContext(_glContext);
        _glContext = nullptr;
    }
    if (_window) {
        SDL_DestroyWindow(_window);
        _window = nullptr;
    }
    if (_sdlVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        // Hints are process-wide, so the off-screen override would otherwise outlive this
        // Platform.
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        _sdlVideo = false;
        s_platformActive = false;
    }
    _headless = false;
    _glVersion = 0;
    _focused = false;
    _paused = false;
    _mouseDown = false;
    _drawableSize = {0, 0};
}

// Drains SDL's whole queue and appends to out without clearing it; what the caller left there
// stays in front.
void Platform::PollEvents(std::vector<AppEvent>& out) {
    assert(_window && "Platform::PollEvents before a successful Init");
    // Closing the last window makes SDL send a close event and then SDL_QUIT; this folds the two
    // into one Quit. The flag is local, so a quit arriving in a later call is reported again.
    bool quitSent = false;
    auto push = [&](AppEventType type) {
        AppEvent e;
        e.type = type;
        out.push_back(e);
    };
    auto quit = [&] {
        if (!quitSent) push(AppEventType::Quit);
        quitSent = true;
    };
    auto setFocus = [&](bool focused) {
        if (focused == _focused) return;
        _focused = focused;
        push(focused ? AppEventType::FocusGained : AppEventType::FocusLost);
    };
    // One trip to the background can show up both as an app event and as a minimised window; only
    // the first changes _paused and is reported.
    auto setPaused = [&](bool paused) {
        if (paused == _paused) return;
        _paused = paused;
        push(paused ? AppEventType::Paused : AppEventType::Resumed);
    };
    glm::ivec2 windowSize = WindowSize(); // touch positions arrive normalised to 0..1 across the window

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            quit();
            break;
        case SDL_APP_LOWMEMORY:
            push(AppEventType::LowMemory);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            setPaused(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            setPaused(false);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                quit();
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                setFocus(true);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                setFocus(false);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                setPaused(true);
                break;
            case SDL_WINDOWEVENT_RESTORED:
            // A minimised window may come back straight to maximised, so this resumes too. If the
            // window was not paused, setPaused drops it.
            case SDL_WINDOWEVENT_MAXIMIZED:
                setPaused(false);
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                // Refreshed at once, so that touches later in the same drain scale to the new
                // window. A change of display can alter the pixel density while the window size
                // stays the same, so it is checked like a resize.
                windowSize = WindowSize();
                PushResizeIfChanged(out);
                break;
            default:
                break;
            }
            break;
        case SDL_KEYDOWN:
            if (!e.key.repeat && (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE ||
                                  e.key.keysym.scancode == SDL_SCANCODE_AC_BACK)) {
                push(AppEventType::BackKey);
            }
            break;
        // The mouse is one pointer while its left button is held. SDL's copies of touches as mouse events
        // (SDL_TOUCH_MOUSEID) and of the mouse as touches (SDL_MOUSE_TOUCHID) are dropped: the originals
        // already come through.
        case SDL_MOUSEBUTTONDOWN:
            // A press while _mouseDown is set is dropped, so PointerDown and PointerUp of the
            // mouse strictly alternate.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || _mouseDown)
                break;
            _mouseDown = true;
            out.push_back(PointerEvent(AppEventType::PointerDown, AppEvent::kMousePointer, float(e.button.x),
                                       float(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !_mouseDown) break;
            // A release outside the window can go unseen; the button state of the motion tells.
            if (!(e.motion.state & SDL_BUTTON_LMASK)) {
                // The drag ends where the pointer is seen again. With _mouseDown cleared, a
                // release that still arrives later is ignored and cannot send a second PointerUp.
                _mouseDown = false;
                out.push_back(PointerEvent(AppEventType::PointerUp, AppEvent::kMousePointer,
                                           float(e.motion.x), float(e.motion.y)));
                break;
            }
            out.push_back(PointerEvent(AppEventType::PointerMove, AppEvent::kMousePointer, float(e.motion.x),
                                       float(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !_mouseDown)
                break;
            _mouseDown = false;
            out.push_back(PointerEvent(AppEventType::PointerUp, AppEvent::kMousePointer, float(e.button.x),
                                       float(e.button.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            AppEventType type = e.type == SDL_FINGERDOWN ? AppEventType::PointerDown
                                : e.type == SDL_FINGERUP ? AppEventType::PointerUp
                                                         : AppEventType::PointerMove;
            // Scaled to window pixels, the space the mouse uses: x = 0.25 in a window 720 wide
            // gives 180.
            out.push_back(PointerEvent(type, e.tfinger.fingerId, e.tfinger.x * float(windowSize.x),
                                       e.tfinger.y * float(windowSize.y)));
            break;
        }
        default:
            break;
        }
    }
}

// Asks SDL for the size in pixels, since window events carry it in window units, and remembers the
// answer: a resize that arrives as two SDL events yields one Resized.
void Platform::PushResizeIfChanged(std::vector<AppEvent>& out) {
    glm::ivec2 size = DrawableSize();
    if (size == _drawableSize) return;
    _drawableSize = size;
    AppEvent e;
    e.type = AppEventType::Resized;
    e.size = size;
    out.push_back(e);
}

void Platform::Swap() {
    assert(_window && "Platform::Swap before a successful Init");
    SDL_GL_SwapWindow(_window);
}

glm::ivec2 Platform::DrawableSize() const {
    if (!_window) return {0, 0};
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return {w, h};
}

glm::ivec2 Platform::WindowSize() const {
    if (!_window) return {0, 0};
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    return {w, h};
}

// A missing display, a failed query and a value that is not positive all become 0, so callers have
// one case to test.
float Platform::Dpi() const {
    if (!_window) return 0.0f;
    int display = SDL_GetWindowDisplayIndex(_window);
    float ddpi = 0.0f;
    if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0) return 0.0f;
    return ddpi > 0.0f ? ddpi : 0.0f;
}

// Cuts at the first '-', so "en-US" gives "en". Without one, find returns npos and substr keeps
// the whole string, as for "fr".
std::string Platform::SystemLanguage() const {
    std::string locale = SystemLocale();
    return locale.substr(0, locale.find('-'));
}

// SDL lists locales by preference and ends the list with a null language, so the first entry is
// checked before use. Only the language is lowered; the country keeps its case.
std::string Platform::SystemLocale() const {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return "";
    std::string s;
    if (locales[0].language) {
        // The cast matters because tolower is undefined for negative values, which a plain char
        // may hold.
        for (const char* c = locales[0].language; *c; ++c) s += char(std::tolower((unsigned char)*c));
        if (locales[0].country && *locales[0].country) {
            s += '-';
            s += locales[0].country;
        }
    }
    SDL_free(locales);
    return s;
}

// SDL allocates the path, so it is copied into the string and then released with SDL_free.
std::string Platform::PrefPath(const std::string& org, const std::string& app) const {
    char* path = SDL_GetPrefPath(org.c_str(), app.c_str());
    if (!path) return "";
    std::string s = path;
    SDL_free(path);
    return s;
}

void Platform::OpenUrl(const std::string& url) {
    // Store and review links come from downloaded settings: only web addresses reach the system, never a
    // file, an app scheme or a command.
    if (!Http::IsWebUrl(url)) {
        // Refusals are traced each time but printed only once per address for the life of the
        // process.
        static std::set<std::string> s_refused;
        Trace::Emit("open_url_refused", url);
        if (s_refused.insert(url).second)
            std::fprintf(stderr, "dripdale: not opening '%s': only http and https addresses are opened\n",
                         url.c_str());
        return;
    }
    // Traced before the headless check, so that a test run can see the request without a browser
    // starting.
    Trace::Emit("open_url", url);
    if (_headless) return;
    if (SDL_OpenURL(url.c_str()) != 0)
        std::fprintf(stderr, "cannot open %s: %s\n", url.c_str(), SDL_GetError());
}

} // namespace engine
