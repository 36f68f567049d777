#pragma once
// The audio output: one OpenAL Soft device and context for the process, the mixer's groups and their named
// parameters in decibels, the global listener pause, and the per-frame step that starts delayed plays,
// refills streamed music and notices sounds that have ended. Main thread only.
//
// Without an output device (a machine with no sound card, or a driver that refuses to open) the layer runs
// silent: sources keep their playing state on a clock of their own, so game logic behaves the same, and one
// line says so on standard error. Tests render the mix into memory through OpenAL's loopback device.
//
// Layering: engine/audio includes engine/core and the standard library; never game/ or other engine folders.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// The output groups sounds are routed through. Each group's gain and pitch come from mixer parameters.
enum class MixGroup : int32_t { UI = 0, LV = 1, BGM = 2 };

// Named mixer parameters, in decibels (pitch parameters are factors). Routing:
//   "VolAD"    everything the game plays (the advertisement and pause silencing)
//   "VolSE"    groups UI and LV (the effect slider)
//   "VolLV"    group LV (the fade of level sounds when the game pauses)
//   "VolFF"    group LV (fast-forward)
//   "VolBGM"   group BGM (the music slider)
//   "PitchLV"  pitch factor of group LV;  "PitchBGM"  pitch factor of group BGM
class AudioMixer {
public:
    // Sets a parameter; false for an unknown name (nothing changes).
    static bool SetFloat(const std::string& name, float value);
    static bool GetFloat(const std::string& name, float& value);
    // Linear gain and pitch factor a group applies, from the parameters.
    static float GroupGain(MixGroup g);
    static float GroupPitch(MixGroup g);
    // Every parameter back to 0 dB / factor 1.
    static void Reset();
    // Increased whenever a parameter changes (sources re-apply their gains when it moves).
    static uint32_t Version();

    static float DbToGain(float db); // -80 dB and below is silence
};

class Audio {
public:
    // Opens the default output device. false (and one line on standard error) when there is none: the game
    // then runs silent. Safe to call again after Shutdown.
    static bool Init();
    // Opens OpenAL's loopback device (no thread, no sound card): stereo float samples at rate, rendered on
    // demand by RenderLoopback. For tests.
    static bool InitLoopback(int rate);
    // Renders frames stereo frames (2 floats each) of the current mix into out.
    static void RenderLoopback(float* out, int frames);
    // Closes the device; every source and buffer is released first.
    static void Shutdown();
    // A context exists and sounds are audible (a real or a loopback device).
    static bool HasDevice();
    // Advances delayed plays and the silent clock by realDt seconds, refills streams, notices ended sounds
    // and re-applies gains after mixer changes. Once per frame, after the updates.
    static void Update(float realDt);

    // The global listener pause: sources that obey it stop where they are and go on when it ends.
    static void SetListenerPause(bool paused);
    static bool ListenerPause();
};

} // namespace engine
