#pragma once
// Stepwise routines: C++20 coroutines that wait a frame, scaled seconds, real seconds or a condition, owned
// by a component (or any owner key) and stopped when it is disabled or destroyed. Resumed once per frame in
// the frame's routine phase, after the updates, on the main thread.
//
//   Routine Blink(Light* l) { while (true) { l->on = !l->on; co_await WaitSeconds(0.5f); } }
//   StartRoutine(Blink(light));
//
// A routine may co_await another Routine: the child runs at once and the parent continues when it ends.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

enum class WaitKind : uint8_t { None, Frame, ScaledSeconds, RealSeconds, Until, While };

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        // The root routine holds the current wait and the innermost running routine (the leaf).
        promise_type* root = this;
        Handle leaf;
        Handle parent;
        WaitKind wait = WaitKind::None;
        double remaining = 0.0;
        int sinceFrame = 0;
        std::function<bool()> condition;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(_h); }
    Handle Release() { return std::exchange(_h, {}); }

    // Awaiting a child routine runs it now; the parent resumes when the child has finished.
    bool await_ready() const noexcept { return !_h || _h.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

private:
    explicit Routine(Handle h) : _h(h) {}
    Handle _h;
};

// The awaitable waits. Each suspends the routine until a later frame's routine phase.
struct WaitSpec {
    WaitKind kind;
    double seconds = 0.0;
    std::function<bool()> condition;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

// Resume in the next frame.
inline WaitSpec WaitFrame() {
    return {WaitKind::Frame, 0.0, {}};
}
// Resume once this many seconds of scaled game time have passed (stands still at time scale 0).
inline WaitSpec WaitSeconds(double s) {
    return {WaitKind::ScaledSeconds, s, {}};
}
// Resume once this many seconds of real time have passed.
inline WaitSpec WaitRealSeconds(double s) {
    return {WaitKind::RealSeconds, s, {}};
}
// Resume in the first later frame in which the condition holds (checked once a frame).
inline WaitSpec WaitUntil(std::function<bool()> c) {
    return {WaitKind::Until, 0.0, std::move(c)};
}
// Resume in the first later frame in which the condition no longer holds.
inline WaitSpec WaitWhile(std::function<bool()> c) {
    return {WaitKind::While, 0.0, std::move(c)};
}

using RoutineId = uint32_t;

// The table of running routines.
class Routines {
public:
    // Starts a routine for the owner: it runs at once up to its first wait. Returns 0 if it finished there.
    static RoutineId Start(Routine routine, const void* owner);
    static void Stop(RoutineId id);
    static void StopAll(const void* owner);
    static bool IsRunning(RoutineId id);
    static int CountFor(const void* owner);
    static int Count();
    // The frame's routine phase: resumes every routine whose wait is over.
    static void Update();
    // Stops everything (tests, shutdown).
    static void Clear();
};

} // namespace engine
