/*
 * Keeps one OpenAL device with its context, the mixer parameters and the pause flag in
 * function-local statics shared by the static methods. Init or InitLoopback makes a context
 * current, and clips and sources look for that current context themselves, so nothing is passed to
 * them. Sources pull group gain and pitch from the mixer as they play. Shutdown takes things down
 * in the reverse order of their making.
 */
#include "engine/audio/Audio.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

namespace engine {

namespace {

struct DeviceState {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    bool paused = false;
};

DeviceState& Dev() {
    static DeviceState s;
    return s;
}

struct MixerState {
    std::map<std::string, float> params{{"VolAD", 0.0f},   {"VolSE", 0.0f},  {"VolLV", 0.0f},
                                        {"VolFF", 0.0f},   {"VolBGM", 0.0f}, {"PitchLV", 1.0f},
                                        {"PitchBGM", 1.0f}};
    uint32_t version = 1;
};

MixerState& Mix() {
    static MixerState s;
    return s;
}

// The lookup uses operator[], which would add an unknown name with value 0, so callers here pass
// names already present in the table.
float Param(const char* name) {
    return Mix().params[name];
}

// The distance model belongs to the current context, so it is set after the context has been made
// current.
void MakeCurrent(ALCdevice* device, ALCcontext* context) {
    Dev().device = device;
    Dev().context = context;
    alcMakeContextCurrent(context);
    // Sounds are placed by panning only: no distance fades.
    alDistanceModel(AL_NONE);
}

} // namespace

float AudioMixer::DbToGain(float db) {
    if (db <= -80.0f) return 0.0f;
    return std::pow(10.0f, db / 20.0f);
}

// find is used instead of operator[] so that an unknown name does not create a parameter. Setting
// the value already held leaves the version as it was.
bool AudioMixer::SetFloat(const std::string& name, float value) {
    auto it = Mix().params.find(name);
    if (it == Mix().params.end()) return false;
    if (it->second != value) {
        it->second = value;
        ++Mix().version;
    }
    return true;
}

bool AudioMixer::GetFloat(const std::string& name, float& value) {
    auto it = Mix().params.find(name);
    if (it == Mix().params.end()) return false;
    value = it->second;
    return true;
}

// Adding decibels multiplies gains. For LV with VolAD 0, VolSE -6, VolLV -10 and VolFF -4 the sum
// is -20 dB, a gain of 0.1. The per-parameter floor test matters when another value is positive:
// -80 and +6 would otherwise add up to an audible -74.
float AudioMixer::GroupGain(MixGroup g) {
    static const std::vector<const char*> ui{"VolAD", "VolSE"};
    static const std::vector<const char*> lv{"VolAD", "VolSE", "VolLV", "VolFF"};
    static const std::vector<const char*> bgm{"VolAD", "VolBGM"};
    const std::vector<const char*>& chain = g == MixGroup::UI ? ui : g == MixGroup::LV ? lv : bgm;
    float db = 0.0f;
    for (const char* n : chain) {
        // Any one parameter at the floor silences the group, whatever the others say.
        if (Param(n) <= -80.0f) return 0.0f;
        db += Param(n);
    }
    return DbToGain(db);
}

// The 0.01 floor keeps the factor positive, because OpenAL rejects a pitch of zero.
float AudioMixer::GroupPitch(MixGroup g) {
    if (g == MixGroup::LV) return std::max(0.01f, Param("PitchLV"));
    if (g == MixGroup::BGM) return std::max(0.01f, Param("PitchBGM"));
    return 1.0f;
}

void AudioMixer::Reset() {
    Mix() = MixerState{};
}

uint32_t AudioMixer::Version() {
    return Mix().version;
}

// An open context of either kind counts as success, so calling this after InitLoopback keeps the
// loopback device.
bool Audio::Init() {
    if (Dev().context) return true;
    ALCdevice* device = alcOpenDevice(nullptr);
    ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
    if (!context) {
        if (device) alcCloseDevice(device);
        std::fprintf(stderr, "dripdale: no audio output device; the game plays silently\n");
        return false;
    }
    MakeCurrent(device, context);
    Dev().loopback = false;
    return true;
}

// The current device is shut down first, so a failure here leaves the process with no device at
// all.
bool Audio::InitLoopback(int rate) {
    Shutdown();
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device) return false;
    // A loopback context needs its channel layout, sample type and rate spelled out. HRTF and the
    // limiter are off so that neither alters the rendered samples.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,
                            rate,
                            ALC_HRTF_SOFT,
                            ALC_FALSE,
                            ALC_OUTPUT_LIMITER_SOFT,
                            ALC_FALSE,
                            0};
    if (!alcIsRenderFormatSupportedSOFT(device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        alcCloseDevice(device);
        return false;
    }
    ALCcontext* context = alcCreateContext(device, attrs);
    if (!context) {
        alcCloseDevice(device);
        return false;
    }
    MakeCurrent(device, context);
    Dev().loopback = true;
    return true;
}

void Audio::RenderLoopback(float* out, int frames) {
    if (!Dev().loopback || !Dev().device) {
        // Without a loopback device the caller still gets defined output: 512 frames write 1024
        // zero floats.
        std::fill(out, out + 2 * frames, 0.0f);
        return;
    }
    alcRenderSamplesSOFT(Dev().device, out, frames);
}

void Audio::Shutdown() {
    // Sources go first because OpenAL refuses to delete a buffer still attached to one. Both
    // release calls need the context current, so they come before it is destroyed; the device
    // closes last.
    AudioSource::ReleaseAllVoices();
    AudioClip::ClearCache();
    if (Dev().context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(Dev().context);
    }
    if (Dev().device) alcCloseDevice(Dev().device);
    Dev().device = nullptr;
    Dev().context = nullptr;
    Dev().loopback = false;
}

bool Audio::HasDevice() {
    return Dev().context != nullptr;
}

void Audio::Update(float realDt) {
    AudioSource::UpdateAll(realDt);
}

void Audio::SetListenerPause(bool paused) {
    // Repeating the same value must not pause or resume the voices again.
    if (Dev().paused == paused) return;
    Dev().paused = paused;
    AudioSource::ApplyListenerPause(paused);
}

bool Audio::ListenerPause() {
    return Dev().paused;
}

} // namespace engine
