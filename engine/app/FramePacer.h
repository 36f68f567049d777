#pragma once
// Holds the frame loop to a target frame rate by sleeping at the end of each frame. Frames are scheduled on
// a fixed grid of periods, so the early or late wake-ups of a millisecond sleep do not add up; after a hitch
// of more than a period the grid restarts instead of rushing frames to catch up.
// Layering: SDL2 (timer functions, in the .cpp) and the standard library.

#include <cstdint>
#include <functional>

namespace engine {

// Where the pacer reads time and how it sleeps; SDL's performance counter and SDL_Delay unless a test
// steps time by hand.
struct PacerClock {
    std::function<uint64_t()> now;            // ticks
    uint64_t ticksPerSecond = 0;              // > 0
    std::function<void(uint32_t ms)> sleepMs; // sleeps at least about ms milliseconds

    static PacerClock System();
};

class FramePacer {
public:
    // targetFps <= 0 never sleeps.
    explicit FramePacer(double targetFps = 60.0, PacerClock clock = PacerClock::System());

    // False exactly for headless runs on a fixed dt: they have no wall clock to keep and run flat out.
    // Window runs, and headless runs on the wall clock, behave like the device.
    static bool ShouldSleep(bool headless, double fixedDt) { return !(headless && fixedDt > 0.0); }

    // Safe to call every frame: only a different rate moves the schedule, starting with the frame in
    // progress.
    void SetTargetFps(double fps);
    double TargetFps() const { return _targetFps; }
    void SetSleeping(bool sleeping) { _sleeping = sleeping; }
    bool IsSleeping() const { return _sleeping; }

    // Call once per frame after present: sleeps until the next frame is due. The first call only starts
    // the schedule.
    void EndFrame();

private:
    PacerClock _clock;
    double _targetFps = 60.0;
    uint64_t _period = 0; // ticks per frame; 0: unpaced
    bool _sleeping = true;
    bool _started = false;
    uint64_t _next = 0; // tick at which the next frame is due
};

} // namespace engine
