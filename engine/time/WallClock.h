#pragma once
// The wall clock (UTC, whole seconds) that dates saves, lives' waits and the welcome-back bonus. By default
// it is the system clock. A run can be told where it starts (--now): from then on it runs with the frame
// loop's real time since start, so under a fixed frame time it advances exactly with the simulated frames
// and whole-game runs can jump hours without sleeping.
// Layering: standard library and engine/time only.

#include <chrono>
#include <optional>
#include <string_view>

namespace engine {

class WallClock {
public:
    using TimePoint = std::chrono::sys_seconds;

    // From now on Now() is at, plus the real time the frame loop counts from this moment on.
    static void Set(TimePoint at);
    static bool IsSet() { return s_set; }
    // The current UTC time, to the second.
    static TimePoint Now();
    // Back to the system clock (tests).
    static void Reset() { s_set = false; }

    // "2026-03-01T12:00:00Z": a date, 'T', a time to the second with an optional fraction (dropped), and
    // an optional zone: "Z" or "+HH:MM" / "-HH:MM" (converted to UTC); no zone means UTC. Nothing otherwise.
    static std::optional<TimePoint> ParseIso8601(std::string_view text);

private:
    static inline bool s_set = false;
    static inline TimePoint s_at{};
    static inline double s_realAtSet = 0.0;
};

} // namespace engine
