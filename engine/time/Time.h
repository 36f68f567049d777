#pragma once
// Frame and fixed-step time. All clocks are advanced by the frame loop (or by a test) through Advance();
// nothing here reads the wall clock, so a run with a fixed frame time is reproducible frame by frame.
// Layering: engine/time includes only the standard library; it never includes other engine folders or game/.

namespace engine {

class Time {
public:
    // Seconds of scaled game time of the current frame (the fixed step inside fixed updates). 0 at scale 0.
    static float DeltaTime() { return s_inFixedStep ? s_fixedDeltaTime : s_deltaTime; }
    // Seconds of real frame time, ignoring the time scale.
    static float UnscaledDeltaTime() { return s_unscaledDeltaTime; }
    // Scaled seconds since start (advanced per frame).
    static double GameTime() { return s_gameTime; }
    // Real seconds since start.
    static double RealtimeSinceStartup() { return s_realtime; }
    static int FrameCount() { return s_frameCount; }

    // Factor of scaled time against real time, >= 0.
    static float TimeScale() { return s_timeScale; }
    static void SetTimeScale(float scale);

    // Seconds per physics step (default 1/60).
    static float FixedDeltaTime() { return s_fixedDeltaTime; }
    static void SetFixedDeltaTime(float seconds);
    // A frame's real time is capped at this before scaling (seconds), so that a stall does not run a burst.
    static float MaximumDeltaTime() { return s_maximumDeltaTime; }
    static void SetMaximumDeltaTime(float seconds) { s_maximumDeltaTime = seconds; }

    // Starts a new frame that lasted realSeconds of real time: advances every clock and the fixed-step
    // accumulator, and increments the frame count.
    static void Advance(double realSeconds);
    // Number of fixed steps due this frame (consumes them from the accumulator; at most 8).
    static int TakeFixedSteps();
    static bool InFixedStep() { return s_inFixedStep; }
    static void SetInFixedStep(bool v) { s_inFixedStep = v; }

    // Back to process-start values (tests).
    static void Reset();

private:
    static inline float s_deltaTime = 0.0f;
    static inline float s_unscaledDeltaTime = 0.0f;
    static inline double s_gameTime = 0.0;
    static inline double s_realtime = 0.0;
    static inline int s_frameCount = 0;
    static inline float s_timeScale = 1.0f;
    static inline float s_fixedDeltaTime = 1.0f / 60.0f;
    static inline float s_maximumDeltaTime = 1.0f / 3.0f;
    static inline double s_fixedAccumulator = 0.0;
    static inline bool s_inFixedStep = false;
};

} // namespace engine
