#pragma once
// A sound emitter on a scene object: a clip (or a streamed file), volume, pitch, looping, the output group,
// whether it obeys the global listener pause, and delayed play. Disabling the component or its object stops
// the sound. See engine/audio/Audio.h for the device and the mixer.

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

#include <memory>

namespace engine {

class AudioSource : public Component {
public:
    AssetRef clip;             // sound file under content/
    float volume = 1.0f;       // linear gain, 0..1 (more is allowed and amplifies)
    float pitch = 1.0f;        // playback rate factor, > 0
    bool loop = false;         // plays again from the start at the end
    bool playOnAwake = false;  // starts when enabled
    bool stream = false;       // decoded piece by piece while playing (long music), else all at once
    int priority = 128;        // voice priority 0 (highest) .. 256, kept for the platform's voice limit
    float spatialBlend = 0.0f; // 0 flat .. 1 placed by the object's world x (a gentle left-right pan)
    bool ignoreListenerPause = false;
    MixGroup outputGroup = MixGroup::LV;

    ~AudioSource() override;

    void Play();                   // from the start position, now
    void PlayDelayed(float delay); // seconds of real time from now (<= 0: now)
    void Stop();
    // Playing, waiting for its delay, or held by the listener pause.
    bool IsPlaying() const;
    // Position in the clip, seconds; setting it before Play makes the play start there.
    float Time() const;
    void SetTime(float seconds);
    // A clip given in code (emitters); replaces the asset path's clip until the path changes.
    void SetClip(std::shared_ptr<AudioClip> c);
    const std::shared_ptr<AudioClip>& Clip() const { return _clip; }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<AudioSource>& b);

    // Engine side: the per-frame step of every source, the listener pause and the device's life.
    static void UpdateAll(float realDt);
    static void ApplyListenerPause(bool paused);
    static void ReleaseAllVoices();
    static int PlayingCount();

private:
    enum class State { Stopped, Delayed, Playing };
    bool EnsureClip();
    bool EnsureVoice();
    void StartVoice();
    void StopVoice();
    void ApplyParams();
    void Step(float realDt);
    void FillStream();
    bool HeldByPause() const;

    State _state = State::Stopped;
    float _delayLeft = 0.0f;
    float _startTime = 0.0f;   // where the next play begins, seconds
    double _silentPos = 0.0;   // playing position without a device, seconds
    bool _voicePaused = false; // the OpenAL source is paused by the listener pause
    std::string _clipPath;     // the path _clip was loaded from
    std::shared_ptr<AudioClip> _clip;
    std::unique_ptr<AudioStreamReader> _reader;
    uint32_t _src = 0;
    uint32_t _streamBufs[4] = {0, 0, 0, 0};
    bool _streamEnded = false;
    bool _registered = false;
};

} // namespace engine
