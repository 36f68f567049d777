/*
 * Starts the engine, runs its loop and shuts it down, and holds the order of work inside one
 * frame. RunApp prepares the platform and loads the first scene, then for each frame turns
 * platform events into input, works out the time step, binds an off-screen picture and calls
 * Frame::Run, which advances time, physics, scripts and drawing in a fixed sequence. The finished
 * picture goes to screenshots and, when there is a window, to the window. CheckContent is a
 * separate path that validates content files without starting the loop. Most state is shared
 * through the engine's static classes, so the order of calls matters throughout.
 */
#include "engine/app/App.h"

#include "engine/app/FramePacer.h"
#include "engine/app/Platform.h"
#include "engine/app/SdlHaptics.h"
#include "engine/app/Trace.h"
#include "engine/audio/Audio.h"
#include "engine/core/AssetCheck.h"
#include "engine/core/Content.h"
#include "engine/core/Random.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/gfx/AsyncReadback.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Capabilities.h"
#include "engine/gfx/ComputeShader.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Screenshot.h"
#include "engine/gfx/Texture.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Application.h"
#include "engine/platform/Http.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"
#include "engine/time/WallClock.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiTexture.h"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <epoxy/gl.h>
#include <filesystem>
#include <set>
#include <vector>

namespace engine {

namespace {

// One callback list per phase, indexed by the enum's value. As a function static it is built on
// first use, so a hook can be added before main whatever the order of static initialisation.
std::array<std::vector<std::function<void()>>, static_cast<size_t>(FramePhase::Count)>& Hooks() {
    static std::array<std::vector<std::function<void()>>, static_cast<size_t>(FramePhase::Count)> hooks;
    return hooks;
}

// Hooks run in the order they were added. A hook must not add to its own phase or clear the hooks,
// since that changes the vector being walked.
void RunHooks(FramePhase p) {
    for (auto& h : Hooks()[static_cast<size_t>(p)]) h();
}

// The picture the player sees is drawn into this target; a window shows it by a blit, a headless run keeps it
// for read-back.
class ScreenTarget {
public:
    ~ScreenTarget() { Release(); }
    void Ensure(int w, int h) {
        // Cheap enough to call every frame: an unchanged size returns at once. A new size discards
        // the old picture with its buffers.
        if (_fbo && w == _w && h == _h) return;
        Release();
        _w = w;
        _h = h;
        glGenFramebuffers(1, &_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
        glGenRenderbuffers(1, &_color);
        glBindRenderbuffer(GL_RENDERBUFFER, _color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _color);
        glGenRenderbuffers(1, &_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, _depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depth);
    }
    void Bind() const {
        glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
        glViewport(0, 0, _w, _h);
    }
    void BindForRead() const { glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo); }
    GLuint Framebuffer() const { return _fbo; }
    void BlitToWindow(int w, int h) const {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Source and window may differ in size, so the picture is stretched to fit. Linear
        // filtering is allowed because only colour is copied; GL rejects it for depth or stencil.
        glBlitFramebuffer(0, 0, _w, _h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    void Release() {
        // A zero _fbo means nothing is held, so a second call, such as the destructor's after
        // RunApp has released the target, makes no GL call.
        if (!_fbo) return;
        glDeleteFramebuffers(1, &_fbo);
        glDeleteRenderbuffers(1, &_color);
        glDeleteRenderbuffers(1, &_depth);
        _fbo = _color = _depth = 0;
    }

private:
    GLuint _fbo = 0, _color = 0, _depth = 0;
    int _w = 0, _h = 0;
};

// A platform pointer event as the frame's input: the left mouse button stays the mouse, fingers are touches.
void PushPointer(const AppEvent& e, glm::vec2 toScreen) {
    glm::vec2 p = e.pos * toScreen;
    if (e.pointerId == AppEvent::kMousePointer) {
        if (e.type == AppEventType::PointerDown)
            Input::PushMouseDown(p);
        else if (e.type == AppEventType::PointerMove)
            Input::PushMouseMove(p);
        else
            Input::PushMouseUp(p);
        return;
    }
    // Keeps the low 31 bits so that the id is a non-negative int: 0x80000005 becomes 5. A finger
    // keeps one id from down to up, because the same mask is applied to each event.
    int id = static_cast<int>(e.pointerId & 0x7fffffff);
    if (e.type == AppEventType::PointerDown)
        Input::PushTouchDown(id, p);
    else if (e.type == AppEventType::PointerMove)
        Input::PushTouchMove(id, p);
    else
        Input::PushTouchUp(id, p);
}

// Cameras draw in depth order; with none, the screen is black.
void RenderCameras() {
    // Static so that the list's storage is reused from frame to frame.
    static std::vector<Camera*> cameras;
    Camera::Collect(cameras);
    if (cameras.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    for (Camera* c : cameras) c->Render();
}

} // namespace

void Frame::AddHook(FramePhase phase, std::function<void()> hook) {
    Hooks()[static_cast<size_t>(phase)].push_back(std::move(hook));
}

void Frame::ClearHooks() {
    for (auto& h : Hooks()) h.clear();
}

// Expects the caller to have pushed this frame's input and, when render is true, to have bound the
// target. With render false the scripts, physics and all hook phases still run; only read-back
// polling and drawing are left out.
void Frame::Run(double realSeconds, bool render) {
    Time::Advance(realSeconds);
    Input::BeginFrame();
    Trace::SetClock(Time::FrameCount(), Time::RealtimeSinceStartup());
    // A long frame can owe several steps and a short one none, so the physics below may run more
    // than once or not at all.
    int steps = Time::TakeFixedSteps();
    // New components start before their first physics step, as before their first update.
    if (steps > 0) World::RunStarts();
    Time::SetInFixedStep(true);
    for (int i = 0; i < steps; ++i) {
        World::RunFixedUpdates();
        Physics::Step(Time::FixedDeltaTime());
        // Called once per step, not once per frame: a frame with three steps calls these hooks
        // three times.
        RunHooks(FramePhase::Physics);
    }
    Time::SetInFixedStep(false);
    EventSystem::ProcessAll();
    RunHooks(FramePhase::Input);
    // Catches components made by the fixed updates, the physics hooks or the UI events above, and
    // is the only start pass in a frame without physics steps.
    World::RunStarts();
    World::RunUpdates();
    // Routines and tweens run between the two update passes, so late updates see the positions
    // they leave for this frame.
    Routines::Update();
    Tweens::Update(Time::DeltaTime(), Time::UnscaledDeltaTime());
    World::RunLateUpdates();
    Audio::Update(static_cast<float>(Time::UnscaledDeltaTime())); // delayed plays, streams, ended sounds
    if (render) AsyncReadback::Poll(); // completions of GPU read-backs, on the main thread
    RunHooks(FramePhase::Readback);
    if (render) {
        RenderCameras();
        Canvas::RenderAll();
    }
    RunHooks(FramePhase::Ui);
    World::RunEndOfFrame();
}

// Returns 0 when no error was found, otherwise 1. The extra callback adds its own errors to the
// report and returns how many items it checked; it may be empty.
int CheckContent(std::FILE* out, std::FILE* err, const std::function<int(LoadReport&)>& extra) {
    namespace fs = std::filesystem;
    const fs::path root = Content::Root();
    std::vector<std::string> files, assets;
    std::error_code ec;
    // With an error code the walk stops on a failure instead of throwing, and the test after the
    // loop tells a broken walk from a finished one.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::string rel = fs::relative(it->path(), root).generic_string();
        if (it->path().extension() == ".json")
            files.push_back(std::move(rel));
        else if (AssetChecks::Known(rel))
            assets.push_back(std::move(rel));
    }
    if (ec) {
        std::fprintf(err, "dripdale: cannot read the content folder '%s': %s\n", root.c_str(),
                     ec.message().c_str());
        return 1;
    }
    // Directory order is unspecified. Sorting keeps the report the same between machines,
    // including which template is named as the first user of an asset.
    std::sort(files.begin(), files.end());
    std::sort(assets.begin(), assets.end());
    int checked = 0;
    LoadReport report;
    std::vector<AssetUse> named;
    for (const std::string& f : files) {
        if (!Templates::IsTemplateFile(f)) continue;
        ++checked;
        Templates::Check(f, report, &named);
    }
    // Every asset a field names (reported where it is first named), then every other file of a known kind.
    std::set<std::string> seen;
    for (const AssetUse& a : named) {
        // The set is shared by both loops, so a texture named by three templates and also found on
        // disk is checked, counted and reported once.
        if (!seen.insert(a.path).second) continue;
        ++checked;
        if (std::string problem = AssetChecks::Check(a.path); !problem.empty())
            report.Add(a.where + ": " + problem);
    }
    for (const std::string& a : assets) {
        if (!seen.insert(a).second) continue;
        ++checked;
        if (std::string problem = AssetChecks::Check(a); !problem.empty()) report.Add(problem);
    }
    if (extra) checked += extra(report);
    for (const std::string& e : report.errors) std::fprintf(err, "%s\n", e.c_str());
    std::fprintf(out, "checked %d content files: %zu errors\n", checked, report.errors.size());
    return report.Ok() ? 0 : 1;
}

namespace {
// Everything the run made, freed while the GL context still exists.
void Teardown() {
    // The world goes before audio, routines and tweens, so components being destroyed can still
    // call them. GPU caches and the graphics layer go last, when no object needs them.
    Http::CancelAll();
    World::Reset();
    Audio::Shutdown();
    Routines::Clear();
    Tweens::Clear();
    AsyncReadback::CancelAll();
    ComputeShader::ClearCache();
    UiRenderer::ReleaseGpu();
    Graphics::Shutdown();
}
} // namespace

// Returns 2 for an unusable input script, 1 when start-up fails or a screenshot could not be
// saved, and 0 otherwise.
int RunApp(const AppOptions& options, const AppHooks& hooks) {
    // Outside input is checked before anything is started.
    InputScript script;
    const bool scripted = !options.inputScript.empty();
    std::string error;
    if (scripted && !script.Load(options.inputScript, &error)) {
        std::fprintf(stderr, "dripdale: %s\n", error.c_str());
        return 2;
    }

    Trace::SetEnabled(options.trace);
    Application::SetHeadless(options.headless);
    // Seed and clock are set before the scene loads, so that random choices and dates taken while
    // loading repeat too.
    if (options.seed) Random::Seed(*options.seed);
    if (options.nowUtc) WallClock::Set(WallClock::TimePoint(std::chrono::seconds(*options.nowUtc)));

    // Declared before the other locals that depend on it, so it is destroyed after them on every
    // return path.
    Platform platform;
    PlatformDesc desc;
    desc.headless = options.headless;
    desc.width = options.width;
    desc.height = options.height;
    if (!platform.Init(desc, &error)) {
        std::fprintf(stderr, "dripdale: %s\n", error.c_str());
        return 1;
    }
    glm::ivec2 drawable =
        options.headless ? glm::ivec2(options.width, options.height) : platform.DrawableSize();
    Screen::SetSize(drawable.x, drawable.y);
    if (options.safeArea) {
        const auto& s = *options.safeArea;
        Screen::SetSafeInsets(s[0], s[1], s[2], s[3]);
    }
    Screen::SetDpi(platform.Dpi());
    Application::SetSystemLanguage(platform.SystemLanguage());
    Application::SetSystemLocale(platform.SystemLocale());
    // Desktops report no model; the platform's name stands in, so a save moved between systems is noticed.
    Application::SetDeviceModel(SDL_GetPlatform());
    // The opener holds a reference to the local platform, so it may be used only until this
    // function returns.
    Application::SetUrlOpener([&platform](const std::string& url) { platform.OpenUrl(url); });
    if (!options.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.dataDir, ec);
        if (ec) {
            std::fprintf(stderr, "dripdale: cannot create data folder '%s': %s\n", options.dataDir.c_str(),
                         ec.message().c_str());
            return 1;
        }
        Application::SetDataDir(options.dataDir);
    } else {
        Application::SetDataDir(platform.PrefPath("Ruvo", "Dripdale"));
    }

    // Headless runs play silent on the run's own clock (reproducible); a window opens the sound device, and
    // without one the game runs silent (one line on standard error).
    if (!options.headless) Audio::Init();
    // Made after the platform, so it closes its devices before SDL shuts down.
    SdlHaptics haptics;
    // Destroyed before haptics because it is declared after it, so the installed pointer is
    // cleared while its object still exists, on early returns as well.
    struct Uninstall {
        ~Uninstall() { Haptics::Install(nullptr); }
    } uninstall;
    if (!options.headless) Haptics::Install(&haptics);
    Capabilities::ForceNoCompute(options.noCompute);
    // UI sprites decode with the graphics layer's image reader.
    Sprite::SetDecoder([](const std::string& path, std::vector<uint8_t>& rgba, int& w, int& h,
                          std::string& e) { return Texture2D::DecodeFile(path, rgba, w, h, e); });
    if (hooks.beforeFirstScene) hooks.beforeFirstScene();
    std::string first = options.scene.empty() ? hooks.firstScene : options.scene;
    LoadReport report;
    if (!World::LoadScene(first, false, &report)) {
        std::fprintf(stderr, "dripdale: cannot load the scene: %s", report.Joined().c_str());
        Teardown();
        return 1;
    }
    // Errors inside a scene that did load are only printed and the run goes on; a scene that
    // cannot load ends it above.
    if (!report.Ok())
        std::fprintf(stderr, "dripdale: scene '%s' has errors:\n%s", first.c_str(), report.Joined().c_str());

    ScreenTarget screen;
    FramePacer pacer(Application::TargetFrameRate());
    pacer.SetSleeping(!options.unpaced && FramePacer::ShouldSleep(options.headless, options.fixedDt));
    uint64_t last = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    std::vector<AppEvent> events;
    bool quit = false;
    int status = 0;
    // Zero or fewer frames means no limit. The index starts at 0, and screenshots refer to it:
    // with a limit of 3, the frames are 0, 1 and 2.
    for (int frame = 0; !quit && (options.frames <= 0 || frame < options.frames); ++frame) {
        events.clear();
        platform.PollEvents(events);
        // Cleared before the events are read, so one press is seen for one frame only.
        Application::SetBackKeyDown(false);
        // Pointer positions come in window pixels; the screen may have more (high density).
        glm::ivec2 win =
            options.headless ? glm::ivec2(Screen::Width(), Screen::Height()) : platform.WindowSize();
        // A screen 1440 pixels wide in a window of 720 gives a factor of 2, so a click at x = 100
        // lands at 200. A window without size keeps a factor of 1 instead of dividing by zero.
        glm::vec2 toScreen(win.x > 0 ? float(Screen::Width()) / float(win.x) : 1.0f,
                           win.y > 0 ? float(Screen::Height()) / float(win.y) : 1.0f);
        Input::SetScreenHeight(float(Screen::Height()));
        for (const AppEvent& e : events) {
            switch (e.type) {
            case AppEventType::Quit:
                // Leaves only the switch: the remaining events of this batch are still delivered,
                // and the loop then ends without running another frame.
                quit = true;
                break;
            case AppEventType::FocusGained:
                World::SendAppFocus(true);
                break;
            case AppEventType::FocusLost:
                World::SendAppFocus(false);
                break;
            case AppEventType::Paused:
                World::SendAppPause(true);
                Input::PushTouchCancelAll(); // the system takes every finger away
                break;
            case AppEventType::Resumed:
                World::SendAppPause(false);
                break;
            case AppEventType::Resized:
                // A headless run keeps the size it was asked for, and so do its screenshots.
                if (!options.headless) Screen::SetSize(e.size.x, e.size.y);
                break;
            case AppEventType::LowMemory:
                Application::NotifyLowMemory();
                break;
            case AppEventType::BackKey:
                Application::SetBackKeyDown(true);
                break;
            case AppEventType::PointerDown:
            case AppEventType::PointerMove:
            case AppEventType::PointerUp:
                if (!scripted) PushPointer(e, toScreen); // a script stands in for every real pointer
                break;
            }
        }
        if (quit) break;
        if (options.seconds > 0.0 && Time::RealtimeSinceStartup() >= options.seconds) break;
        uint64_t now = SDL_GetPerformanceCounter();
        double realDt = options.fixedDt > 0.0 ? options.fixedDt : static_cast<double>(now - last) / freq;
        last = now;
        // The counter was read just before the loop, so the first measured step would be close to
        // nothing. One nominal frame is used instead, such as 1/60 s at a target of 60.
        if (frame == 0 && options.fixedDt <= 0.0) realDt = 1.0 / Application::TargetFrameRate();

        // The script is given the time this frame will reach, not the time of the last one, so its
        // events arrive in the frame they are due. This needs realDt and must come before
        // Frame::Run.
        if (scripted &&
            script.Feed(Time::RealtimeSinceStartup() + realDt, glm::vec2(Screen::Width(), Screen::Height())))
            Application::SetBackKeyDown(true);
        // Done after the events, so a resize applies to this frame. Binding is repeated each frame
        // because the blit leaves the window bound, and the cameras are told again because a
        // resize makes a new framebuffer.
        screen.Ensure(Screen::Width(), Screen::Height());
        screen.Bind();
        Camera::SetScreen(screen.Framebuffer(), Screen::Width(), Screen::Height());
        Frame::Run(realDt, true);
        for (const AppOptions::Shot& shot : options.screenshots) {
            if (shot.frame != frame) continue;
            screen.BindForRead();
            std::string why;
            if (!Screenshot::SavePng(shot.file, Screen::Width(), Screen::Height(), &why)) {
                std::fprintf(stderr, "dripdale: screenshot '%s': %s\n", shot.file.c_str(), why.c_str());
                // A failed screenshot does not stop the run; it only changes the exit status.
                status = 1;
            }
        }
        if (!options.headless) {
            glm::ivec2 d = platform.DrawableSize();
            screen.BlitToWindow(d.x, d.y);
            platform.Swap();
        }
        // Read again each frame so that a rate changed by the game takes effect at once.
        pacer.SetTargetFps(Application::TargetFrameRate());
        pacer.EndFrame();
        if (Application::QuitRequested()) quit = true;
    }
    // Components hear of the quit while the world and the GL context still exist; the GPU objects
    // are released after that and before the platform goes.
    World::SendAppQuit();
    screen.Release();
    Teardown();
    return status;
}

} // namespace engine
