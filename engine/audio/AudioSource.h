#pragma once
// A sound emitter on a scene object: a clip, its volume and pitch, looping, and whether it plays. This
// first form keeps the playing state only and produces no output; the OpenAL output and the mixer come with
// the audio layer behind the same calls. Layering: engine/audio includes engine/core; never game/.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace engine {

class AudioSource : public Component {
public:
    AssetRef clip;       // sound file under content/
    float volume = 1.0f; // 0..1
    float pitch = 1.0f;  // playback rate factor, > 0
    bool loop = false;
    bool playOnAwake = false;

    void Play() { _playing = true; }
    void Stop() { _playing = false; }
    bool IsPlaying() const { return _playing && IsActiveAndEnabled(); }

    void OnEnable() override {
        if (playOnAwake) _playing = true;
    }
    void OnDisable() override { _playing = false; }

    static void Reflect(TypeBuilder<AudioSource>& b);

private:
    bool _playing = false;
};

} // namespace engine
