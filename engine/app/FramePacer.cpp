#include "engine/app/FramePacer.h"

#include <SDL.h>
#include <cassert>
#include <utility>

namespace engine {

PacerClock PacerClock::System() {
    PacerClock c;
    c.now = [] { return uint64_t(SDL_GetPerformanceCounter()); };
    c.ticksPerSecond = SDL_GetPerformanceFrequency();
    c.sleepMs = [](uint32_t ms) { SDL_Delay(ms); };
    return c;
}

FramePacer::FramePacer(double targetFps, PacerClock clock) : _clock(std::move(clock)) {
    assert(_clock.now && _clock.sleepMs && _clock.ticksPerSecond > 0 &&
           "FramePacer needs a clock with now, sleepMs and a positive tick rate");
    SetTargetFps(targetFps);
}

void FramePacer::SetTargetFps(double fps) {
    uint64_t period = fps > 0.0 ? uint64_t(double(_clock.ticksPerSecond) / fps + 0.5) : 0;
    _targetFps = fps;
    if (period == _period) return; // the loop sets the rate every frame: an unchanged rate keeps the grid
    // The frame in progress began one old period before its due tick; it is now due one new period after.
    if (_started && period > 0)
        _next = _next - _period + period;
    else
        _started = false;
    _period = period;
}

void FramePacer::EndFrame() {
    if (!_sleeping || _period == 0) {
        _started = false;
        return;
    }
    uint64_t now = _clock.now();
    if (!_started) {
        _started = true;
        _next = now + _period;
        return;
    }
    if (now < _next) {
        uint64_t ms = (_next - now) * 1000 / _clock.ticksPerSecond; // rounded down: never oversleep
        if (ms > 0) _clock.sleepMs(uint32_t(ms));
        _next += _period;
    } else if (now - _next > _period) {
        _next = now + _period;
    } else {
        _next += _period;
    }
}

} // namespace engine
