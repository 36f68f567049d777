/*
 * Decodes sound files through libsndfile into 16-bit samples, either whole for a clip or piece by
 * piece for a stream reader. Load resolves a content path, lets LoadFile decode it and keeps the
 * result in a shared cache. A clip is uploaded to OpenAL when Buffer is first called with a
 * context current. New clips are also noted in a weak list, through which ClearCache takes back
 * their buffers while the context still exists.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Content.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <sndfile.h>

namespace engine {

namespace {

// These are owning pointers, so a cached clip stays in memory until ClearCache even when nobody
// plays it.
std::map<std::string, std::shared_ptr<AudioClip>>& Cache() {
    static std::map<std::string, std::shared_ptr<AudioClip>> cache;
    return cache;
}

// Clips made before the device opened, or still alive when it closes, drop their buffers with it.
std::vector<std::weak_ptr<AudioClip>>& Live() {
    // Weak pointers let ClearCache reach clips the cache does not hold without prolonging their
    // lives.
    static std::vector<std::weak_ptr<AudioClip>> live;
    return live;
}

// Clamping comes first because 1.5 would scale to about 49150, beyond int16_t. 1.0 gives 32767,
// -1.0 gives -32767 and 0.5 gives 16384.
int16_t ToPcm(float v) {
    v = std::clamp(v, -1.0f, 1.0f);
    return static_cast<int16_t>(std::lround(v * 32767.0f));
}

} // namespace

AudioClip::~AudioClip() {
    ReleaseBuffer();
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& file, std::string* error) {
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    if (!f) {
        // A failed open yields no handle, so the reason is asked for with a null one.
        if (error) *error = "cannot decode sound '" + file + "': " + sf_strerror(nullptr);
        return nullptr;
    }
    // One hour at most: a hostile header cannot make us allocate without bound.
    if (info.channels < 1 || info.channels > 2 || info.samplerate < 8000 || info.samplerate > 192000 ||
        info.frames <= 0 || info.frames > int64_t(info.samplerate) * 3600) {
        sf_close(f);
        if (error) *error = "sound '" + file + "': unsupported format (1 or 2 channels, 8..192 kHz)";
        return nullptr;
    }
    std::shared_ptr<AudioClip> c(new AudioClip());
    c->_path = file;
    c->_rate = info.samplerate;
    c->_channels = info.channels;
    // Room is made for the frame count in the header, then trimmed to what was decoded. A stereo
    // file announcing 1000 frames but yielding 900 goes from 2000 samples to 1800.
    c->_samples.resize(size_t(info.frames) * size_t(info.channels));
    c->_frames = sf_readf_short(f, c->_samples.data(), info.frames);
    sf_close(f);
    c->_samples.resize(size_t(c->_frames) * size_t(c->_channels));
    if (c->_frames <= 0) {
        if (error) *error = "sound '" + file + "' holds no samples";
        return nullptr;
    }
    Live().push_back(c);
    return c;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, std::string* error) {
    auto it = Cache().find(path);
    if (it != Cache().end()) return it->second;
    std::shared_ptr<AudioClip> c = LoadFile(Content::Resolve(path), error);
    if (c) {
        // LoadFile stored the resolved disk path; a cached clip reports the content path instead.
        // Failures are not cached, so a later call tries the file again.
        c->_path = path;
        Cache()[path] = c;
    }
    return c;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(const std::vector<float>& mono, int rate) {
    std::shared_ptr<AudioClip> c(new AudioClip());
    c->_rate = rate;
    c->_channels = 1;
    c->_frames = int64_t(mono.size());
    c->_samples.reserve(mono.size());
    for (float v : mono) c->_samples.push_back(ToPcm(v));
    Live().push_back(c);
    return c;
}

// Clips owned by the cache alone are destroyed by the clear. Survivors lose their buffer but keep
// their samples, so Buffer can upload them again under a later context.
void AudioClip::ClearCache() {
    Cache().clear();
    for (auto& w : Live())
        if (auto c = w.lock()) c->ReleaseBuffer();
    std::erase_if(Live(), [](const std::weak_ptr<AudioClip>& w) { return w.expired(); });
}

uint32_t AudioClip::Buffer() {
    if (_buffer || !alcGetCurrentContext() || _samples.empty()) return _buffer;
    ALuint b = 0;
    // Clears an older error so that the check below judges this upload alone. On failure _buffer
    // stays 0 and the next call tries again.
    alGetError();
    alGenBuffers(1, &b);
    alBufferData(b, _channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, _samples.data(),
                 ALsizei(_samples.size() * sizeof(int16_t)), _rate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &b);
        return 0;
    }
    _buffer = b;
    return _buffer;
}

void AudioClip::ReleaseBuffer() {
    if (_buffer && alcGetCurrentContext()) alDeleteBuffers(1, &_buffer);
    // The id is forgotten even without a context, since it means nothing once its context is gone.
    _buffer = 0;
}

AudioStreamReader::~AudioStreamReader() {
    if (_file) sf_close(static_cast<SNDFILE*>(_file));
}

bool AudioStreamReader::Open(const std::string& file, std::string* error) {
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    if (!f) {
        if (error) *error = "cannot decode sound '" + file + "': " + sf_strerror(nullptr);
        return false;
    }
    // There is no upper limit on length here, because a stream is not held in memory as a whole.
    if (info.channels < 1 || info.channels > 2 || info.samplerate < 8000 || info.samplerate > 192000 ||
        info.frames <= 0) {
        sf_close(f);
        if (error) *error = "sound '" + file + "': unsupported format (1 or 2 channels, 8..192 kHz)";
        return false;
    }
    _file = f;
    _rate = info.samplerate;
    _channels = info.channels;
    _frames = info.frames;
    return true;
}

// Counts are in frames, so out must hold frames times the channel count. An unopened reader gives
// 0, the same as the end of the file.
int64_t AudioStreamReader::Read(int16_t* out, int64_t frames) {
    return _file ? sf_readf_short(static_cast<SNDFILE*>(_file), out, frames) : 0;
}

bool AudioStreamReader::Rewind() {
    // sf_seek returns the new position or -1, so 0 means the start was reached.
    return _file && sf_seek(static_cast<SNDFILE*>(_file), 0, SEEK_SET) == 0;
}

} // namespace engine
