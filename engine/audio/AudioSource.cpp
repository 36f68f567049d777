#include "engine/audio/AudioSource.h"

namespace engine {

namespace {
const bool s_registered = RegisterComponent<AudioSource>("AudioSource");
}

void AudioSource::Reflect(TypeBuilder<AudioSource>& b) {
    b.Field("clip", &AudioSource::clip);
    b.Field("volume", &AudioSource::volume);
    b.Field("pitch", &AudioSource::pitch);
    b.Field("loop", &AudioSource::loop);
    b.Field("playOnAwake", &AudioSource::playOnAwake);
}

} // namespace engine
