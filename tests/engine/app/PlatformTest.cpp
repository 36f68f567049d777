/*
 * Drives a Platform through SDL's own event queue and compares the AppEvents that come out of
 * PollEvents with expected lists. Small builders make the raw SDL events, the HeadlessPlatform
 * fixture pushes them in order and polls once, and two more builders make the expected events.
 * Tests that check start-up, failure, shutdown, locale or folder behaviour create their own
 * Platform instead. The SDL queue, hints and environment variables belong to the whole process, so
 * state left by one test can reach the next.
 */
#include "engine/app/Platform.h"

#include "engine/app/Trace.h"

// clang-format off
#include <epoxy/gl.h> // before SDL, so that no SDL GL header declares GL first
#include <SDL.h>
// clang-format on

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace engine;

namespace engine {

// Readable failure messages: "PointerDown(-1 at 10,20)", "Resized(100x300)".
void PrintTo(const AppEvent& e, std::ostream* os);

} // namespace engine

namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    // A null value removes the variable for the scope instead of setting it.
    ScopedEnv(const char* name, const char* value) : _name(name) {
        // Copied into a string at once, because the pointer from getenv may no longer be valid
        // after setenv or unsetenv changes the same variable.
        if (const char* old = std::getenv(name)) _old = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // An empty optional means the variable did not exist, so it is removed again; one that
        // existed with empty text comes back as empty text.
        if (_old) {
            setenv(_name, _old->c_str(), 1);
        } else {
            unsetenv(_name);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the callers pass string
    // literals.
    const char* _name;
    std::optional<std::string> _old;
};

// Has to run before Platform::Init to have any effect on SDL's start-up. A value already present
// is left alone, and one set here stays for the rest of the process.
void QuietSdl() {
    // SDL complains on stderr without a runtime folder; CI sets one.
    if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", ::testing::TempDir().c_str(), 1);
}

PlatformDesc Headless(int w, int h) {
    PlatformDesc d;
    d.headless = true;
    d.width = w;
    d.height = h;
    return d;
}

// Starts from an empty vector, so the result holds the events of this one poll.
std::vector<AppEvent> Poll(Platform& p) {
    std::vector<AppEvent> events;
    p.PollEvents(events);
    return events;
}

const char* Name(AppEventType t) {
    switch (t) {
    case AppEventType::Quit:
        return "Quit";
    case AppEventType::FocusGained:
        return "FocusGained";
    case AppEventType::FocusLost:
        return "FocusLost";
    case AppEventType::Paused:
        return "Paused";
    case AppEventType::Resumed:
        return "Resumed";
    case AppEventType::Resized:
        return "Resized";
    case AppEventType::BackKey:
        return "BackKey";
    case AppEventType::LowMemory:
        return "LowMemory";
    case AppEventType::PointerDown:
        return "PointerDown";
    case AppEventType::PointerMove:
        return "PointerMove";
    case AppEventType::PointerUp:
        return "PointerUp";
    }
    // Reached only by a value outside the enumerators above. The switch has no default, which lets
    // compilers warn when a new event type is not named here.
    return "?";
}

} // namespace

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to live in AppEvent's namespace
// and not in the anonymous one.
void engine::PrintTo(const AppEvent& e, std::ostream* os) {
    *os << Name(e.type);
    // Depends on the enum's order: PointerDown and whatever is declared after it print a pointer
    // id and position. A new type without a pointer belongs before PointerDown.
    if (e.type >= AppEventType::PointerDown)
        *os << "(" << e.pointerId << " at " << e.pos.x << "," << e.pos.y << ")";
    if (e.type == AppEventType::Resized) *os << "(" << e.size.x << "x" << e.size.y << ")";
}

namespace {

// ---- SDL events as the OS would send them ----

SDL_Event Plain(Uint32 type) {
    // Zero-initialised, so fields a builder does not set have a known value; a mouse event, for
    // instance, comes from mouse 0 unless told otherwise.
    SDL_Event e{};
    e.type = type;
    return e;
}

// The window id stays 0 here, because only PushAndPoll knows the real window and fills it in.
SDL_Event Window(Uint8 event) {
    SDL_Event e = Plain(SDL_WINDOWEVENT);
    e.window.event = event;
    return e;
}

// The key symbol is derived from the scancode through SDL's current layout, so both fields
// describe the same key whichever one the receiver reads.
SDL_Event Key(SDL_Scancode code, bool repeat = false, Uint32 type = SDL_KEYDOWN) {
    SDL_Event e = Plain(type);
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    e.key.repeat = repeat ? 1 : 0;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// Passing SDL_TOUCH_MOUSEID as which marks a click that SDL made up from a touch, as opposed to
// one from a real mouse.
SDL_Event Button(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e = Plain(type);
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// The buttons argument is the mask of buttons held during the motion, not a button that changed; 0
// means none is down.
SDL_Event Motion(int x, int y, Uint32 buttons, Uint32 which = 0) {
    SDL_Event e = Plain(SDL_MOUSEMOTION);
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = buttons;
    e.motion.which = which;
    return e;
}

// Positions are fractions of the window from 0 to 1, as SDL reports touches, not pixels.
// SDL_MOUSE_TOUCHID as the device marks a touch made up from the mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 1) {
    SDL_Event e = Plain(type);
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// For events without a payload; the other fields keep AppEvent's own defaults.
AppEvent Ev(AppEventType type) {
    AppEvent e;
    e.type = type;
    return e;
}

AppEvent Ptr(AppEventType type, int64_t id, float x, float y) {
    AppEvent e;
    e.type = type;
    e.pointerId = id;
    e.pos = {x, y};
    return e;
}

constexpr int64_t kMouse = AppEvent::kMousePointer;
using T = AppEventType;

// A headless platform on a 200 x 100 window whose start-up events have been drained.
class HeadlessPlatform : public ::testing::Test {
protected:
    void SetUp() override {
        QuietSdl();
        std::string error;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with a
        // platform that did not start.
        ASSERT_TRUE(_platform.Init(Headless(200, 100), &error)) << error;
        // Several polls, since the window system may deliver focus or size events a little after
        // creation; a late one would turn up in a test's exact event list.
        for (int i = 0; i < 3; ++i) Poll(_platform);
    }
    // Everything pushed is read by a single poll, so the result stands for one frame. Tests of
    // merging within a frame depend on that.
    std::vector<AppEvent> PushAndPoll(const std::vector<SDL_Event>& events) {
        // Taken by value, because the timestamp and window id are filled in on the copy.
        for (SDL_Event e : events) {
            e.common.timestamp = SDL_GetTicks();
            if (e.type == SDL_WINDOWEVENT) e.window.windowID = SDL_GetWindowID(_platform.Window());
            // SDL returns 1 for a queued event, 0 for one dropped by an event filter and a
            // negative value on error, so a lost input shows here and not as a puzzling missing
            // output.
            EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        }
        return Poll(_platform);
    }
    Platform _platform;
};

} // namespace

TEST_F(HeadlessPlatform, GivesGl33OrLaterAndAFramebufferReadsBackItsClearColour) {
    EXPECT_TRUE(_platform.IsHeadless());
    // The version is major times ten plus minor, so 33 stands for OpenGL 3.3.
    EXPECT_GE(_platform.GlVersion(), 33);
    EXPECT_EQ(_platform.DrawableSize(), glm::ivec2(200, 100));
    EXPECT_EQ(_platform.WindowSize(), glm::ivec2(200, 100));

    GLuint tex = 0, fbo = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

    glViewport(0, 0, 4, 4);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char px[4] = {};
    glReadPixels(1, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // The clear colour times 255 gives 63.75, 127.5 and 191.25. Drivers may round these either
    // way, hence the tolerance of 1; alpha 1.0 maps exactly to 255.
    EXPECT_NEAR(px[0], 64, 1);
    EXPECT_NEAR(px[1], 128, 1);
    EXPECT_NEAR(px[2], 191, 1);
    EXPECT_EQ(px[3], 255);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
    _platform.Swap();
}

// With SDL 2.26's offscreen driver a fresh headless platform reports nothing at all. Allowed as well: the
// focus arriving (a real window under X reports FocusGained on its first frame) and a Resized if the
// system changed the size asked for. Nothing else may come before the OS or the player does something.
TEST(Platform, FreshHeadlessPlatformReportsOnlyFocusOrResizeOnItsOwn) {
    QuietSdl();
    Platform p;
    std::string error;
    ASSERT_TRUE(p.Init(Headless(64, 48), &error)) << error;
    std::vector<AppEvent> events;
    // Runs a few frames, not one, so that events which arrive late are checked too.
    for (int frame = 0; frame < 5; ++frame) {
        p.PollEvents(events);
        p.Swap();
    }
    for (const AppEvent& e : events) {
        EXPECT_TRUE(e.type == T::FocusGained || e.type == T::Resized) << ::testing::PrintToString(e);
        if (e.type == T::Resized) {
            EXPECT_EQ(e.size, glm::ivec2(64, 48));
        }
    }
}

TEST_F(HeadlessPlatform, QuitFromSeveralSourcesIsReportedOncePerPoll) {
    // A window close, a quit and an app termination reach the same poll and have to merge into one
    // event. The merging ends with that poll.
    std::vector<AppEvent> once = {Ev(T::Quit)};
    EXPECT_EQ(PushAndPoll({Window(SDL_WINDOWEVENT_CLOSE), Plain(SDL_QUIT), Plain(SDL_APP_TERMINATING)}),
              once);
    EXPECT_EQ(PushAndPoll({Plain(SDL_QUIT)}), once) << "the next frame hears it again";
}

TEST_F(HeadlessPlatform, BackKeyIsEscOrAndroidBackWithoutRepeatsOrReleases) {
    std::vector<AppEvent> events = PushAndPoll({
        Key(SDL_SCANCODE_ESCAPE),
        Key(SDL_SCANCODE_ESCAPE, true),
        Key(SDL_SCANCODE_ESCAPE, false, SDL_KEYUP),
        Key(SDL_SCANCODE_A),
        Key(SDL_SCANCODE_AC_BACK),
    });
    // Of the five key events two count: the first Esc press and the Android back press. The
    // repeat, the release and the A key yield nothing.
    EXPECT_EQ(events, (std::vector<AppEvent>{Ev(T::BackKey), Ev(T::BackKey)}));
}

TEST_F(HeadlessPlatform, LifecycleChangesAreReportedOnceWhateverTheirSource) {
    std::vector<AppEvent> events = PushAndPoll({
        Window(SDL_WINDOWEVENT_FOCUS_GAINED),
        Window(SDL_WINDOWEVENT_FOCUS_GAINED),
        Window(SDL_WINDOWEVENT_FOCUS_LOST),
        Window(SDL_WINDOWEVENT_FOCUS_LOST),
        Window(SDL_WINDOWEVENT_MINIMIZED),
        Plain(SDL_APP_WILLENTERBACKGROUND),
        Plain(SDL_APP_LOWMEMORY),
        Plain(SDL_APP_DIDENTERFOREGROUND),
        Window(SDL_WINDOWEVENT_RESTORED),
        Window(SDL_WINDOWEVENT_FOCUS_GAINED),
        Window(SDL_WINDOWEVENT_MINIMIZED),
        Window(SDL_WINDOWEVENT_MAXIMIZED),
    });
    // Twelve inputs give eight events, since only changes of state are reported. Entering the
    // background after a minimise adds no second Paused, and RESTORED after the return to the
    // foreground adds no second Resumed. Low memory is no state and passes through even while
    // paused. The last pair shows that maximising also ends a pause.
    std::vector<AppEvent> expected = {Ev(T::FocusGained), Ev(T::FocusLost),   Ev(T::Paused), Ev(T::LowMemory),
                                      Ev(T::Resumed),     Ev(T::FocusGained), Ev(T::Paused), Ev(T::Resumed)};
    EXPECT_EQ(events, expected);
}

TEST_F(HeadlessPlatform, MouseIsPointerMinusOneOnlyWhileTheLeftButtonIsHeld) {
    std::vector<AppEvent> events = PushAndPoll({
        Motion(5, 5, 0),
        Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 6, 6),
        Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20),
        Motion(12, 24, SDL_BUTTON_LMASK),
        Motion(13, 25, SDL_BUTTON_LMASK, SDL_TOUCH_MOUSEID),
        Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 12, 24),
        Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 15, 30),
        Motion(16, 31, 0),
        Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 40, 50, SDL_TOUCH_MOUSEID),
        Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 40, 50, SDL_TOUCH_MOUSEID),
    });
    // What remains is the left button's press, drag and release. Hovering, the right button and
    // events from SDL_TOUCH_MOUSEID are dropped, the last because the finger events already report
    // the same touch.
    std::vector<AppEvent> expected = {Ptr(T::PointerDown, kMouse, 10, 20),
                                      Ptr(T::PointerMove, kMouse, 12, 24), Ptr(T::PointerUp, kMouse, 15, 30)};
    EXPECT_EQ(events, expected);
}

TEST_F(HeadlessPlatform, MouseReleaseMissedOutsideTheWindowEndsThePointerAtTheNextMotion) {
    std::vector<AppEvent> events = PushAndPoll({
        Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20),
        Motion(30, 40, 0),
        Motion(31, 41, 0),
    });
    // The first motion with an empty button mask shows that the release happened unseen, so the
    // pointer ends at that motion's position, 30,40. The second motion finds no pointer held and
    // yields nothing.
    std::vector<AppEvent> expected = {Ptr(T::PointerDown, kMouse, 10, 20), Ptr(T::PointerUp, kMouse, 30, 40)};
    EXPECT_EQ(events, expected);
}

TEST_F(HeadlessPlatform, FingersUseTheirIdAndPositionsScaledToTheWindow) {
    std::vector<AppEvent> events = PushAndPoll({
        Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f),
        Finger(SDL_FINGERDOWN, 8, 0.0f, 1.0f),
        Finger(SDL_FINGERMOTION, 7, 0.75f, 0.5f),
        Finger(SDL_FINGERDOWN, 0, 0.1f, 0.1f, SDL_MOUSE_TOUCHID),
        Finger(SDL_FINGERUP, 8, 1.0f, 1.0f),
        Finger(SDL_FINGERUP, 7, 0.75f, 0.5f),
    });
    // The fractions are scaled by the 200 x 100 window: 0.5 and 0.25 become 100 and 25, and 1.0
    // becomes the full 200 and 100 with no clamp to the last pixel. The touch from
    // SDL_MOUSE_TOUCHID is missing, as the mouse reports itself. Each finger keeps its id although
    // they lift in the other order.
    std::vector<AppEvent> expected = {Ptr(T::PointerDown, 7, 100, 25), Ptr(T::PointerDown, 8, 0, 100),
                                      Ptr(T::PointerMove, 7, 150, 50), Ptr(T::PointerUp, 8, 200, 100),
                                      Ptr(T::PointerUp, 7, 150, 50)};
    EXPECT_EQ(events, expected);
}

TEST_F(HeadlessPlatform, ResizeReportsTheNewDrawableSizeOnceAndScalesLaterTouches) {
    // A size event alone is not enough: the size has to differ from the one last known.
    EXPECT_TRUE(PushAndPoll({Window(SDL_WINDOWEVENT_SIZE_CHANGED)}).empty()) << "size did not change";

    SDL_SetWindowSize(_platform.Window(), 100, 300);
    std::vector<AppEvent> events = PushAndPoll({Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f)});
    AppEvent resized = Ev(T::Resized);
    resized.size = {100, 300};
    // The resize comes first and the touch is scaled by the new size: half of 100 x 300 is 50,150,
    // where the old 200 x 100 would have given 100,50.
    std::vector<AppEvent> expected = {resized, Ptr(T::PointerDown, 1, 50, 150)};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(_platform.DrawableSize(), glm::ivec2(100, 300));
}

TEST_F(HeadlessPlatform, OpenUrlIsTracedAndOpensNothing) {
    std::string lines;
    Trace::SetSink(&lines);
    Trace::SetEnabled(true);
    _platform.OpenUrl("https://example.com/update");
    Trace::SetEnabled(false);
    // Detaches the trace from the local string, which is about to go out of scope.
    Trace::SetOutput(nullptr);
    // The leading frame 0 and 0.000 seconds assume that the trace clock stands at zero; this test
    // does not set it.
    EXPECT_EQ(lines, "0 0.000 open_url https://example.com/update\n");
}

TEST(Platform, BadSizeOrVideoDriverFailsWithAReasonAndLeavesNothingStarted) {
    QuietSdl();
    Platform p;
    std::string error;
    EXPECT_FALSE(p.Init(Headless(0, 100), &error));
    EXPECT_NE(error.find("window size must be positive, got 0x100"), std::string::npos) << error;
    EXPECT_FALSE(p.IsInitialized());

    {
        ScopedEnv driver("SDL_VIDEODRIVER", "no_such_driver");
        // Left without the headless flag, so that the driver named in the environment is the one
        // SDL tries.
        PlatformDesc windowed;
        windowed.width = 64;
        windowed.height = 48;
        EXPECT_FALSE(p.Init(windowed, &error));
        EXPECT_NE(error.find("cannot start SDL video: "), std::string::npos) << error;
        EXPECT_NE(error.find("no_such_driver"), std::string::npos) << "SDL's reason is kept: " << error;
        EXPECT_FALSE(p.IsInitialized());

        // Headless overrides the environment's driver, and the failed attempt left nothing behind.
        ASSERT_TRUE(p.Init(Headless(64, 48), &error)) << error;
        EXPECT_GE(p.GlVersion(), 33);
    }
    // Shutting down also clears the version, so 0 means that there is no context.
    p.Shutdown();
    EXPECT_FALSE(p.IsInitialized());
    EXPECT_EQ(p.GlVersion(), 0);
}

// Mesa caps the versions it offers through MESA_GL_VERSION_OVERRIDE, read once per process: each case runs
// in a fresh child process that exits with the version it obtained (Mesa answers a lower request with the
// highest version it offers).
TEST(Platform, ContextFallsBackWhenTheDriverOffersLessThan45AndFailsClearlyBelow33) {
    // In this style GoogleTest runs the test binary again for each child instead of only forking,
    // so Mesa has not yet read the override when the child sets it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* offered;
        int exitCode;
        const char* stderrPattern;
    };
    // An empty pattern accepts any stderr output. The plus sign is escaped because the pattern is
    // a regular expression.
    const Case cases[] = {
        {"4.3", 43, ""}, {"3.3", 33, ""}, {"3.1", 1, "no OpenGL 3.3\\+ core context \\(tried 4.5: "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered);
        // Each path through the statement has to end in exit; a statement that simply returned
        // would fail the check.
        EXPECT_EXIT(
            {
                QuietSdl();
                setenv("MESA_GL_VERSION_OVERRIDE", c.offered, 1);
                Platform p;
                std::string error;
                if (!p.Init(Headless(32, 32), &error)) {
                    // The parent sees only the exit code and stderr, so the reason has to be
                    // printed for the pattern to match it.
                    std::fprintf(stderr, "%s\n", error.c_str());
                    // Cannot be mistaken for a version, as the expected versions are 33 and 43.
                    std::exit(1);
                }
                std::exit(p.GlVersion());
            },
            ::testing::ExitedWithCode(c.exitCode), c.stderrPattern);
    }
}

TEST(Platform, SystemLanguageIsTheFirstPreferredLocale) {
    struct Case {
        const char* locales;
        const char* language;
        const char* locale;
    };
    // The first entry wins and the underscore becomes a hyphen. The language is lowercased while
    // the region keeps its case, so EN_us gives en-us; without a region there is no trailing
    // hyphen.
    const Case cases[] = {{"pt_BR,en", "pt", "pt-BR"}, {"ja", "ja", "ja"}, {"EN_us", "en", "en-us"}};
    Platform p; // the locale queries need no window
    for (const Case& c : cases) {
        SDL_SetHint(SDL_HINT_PREFERRED_LOCALES, c.locales);
        EXPECT_EQ(p.SystemLanguage(), c.language) << c.locales;
        EXPECT_EQ(p.SystemLocale(), c.locale) << c.locales;
    }
    // Hints are process-wide, so the made-up locale would otherwise reach later tests.
    SDL_ResetHint(SDL_HINT_PREFERRED_LOCALES);
}

TEST(Platform, PrefPathIsACreatedFolderUnderTheUserDataHome) {
    // The process id keeps test processes running at the same time out of each other's folder.
    std::filesystem::path home =
        std::filesystem::path(::testing::TempDir()) / ("dd_pref_" + std::to_string(getpid()));
    // Points the data home at a temporary folder, so the test does not write into the real user's
    // data.
    ScopedEnv data("XDG_DATA_HOME", home.c_str());
    Platform p;
    std::string path = p.PrefPath("ruvo", "dripdale-test");
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(path.starts_with(home.string())) << path;
    // The trailing slash lets callers append a file name directly.
    EXPECT_EQ(path.back(), '/');
    EXPECT_TRUE(std::filesystem::is_directory(path)) << path;
    std::filesystem::remove_all(home);
}
