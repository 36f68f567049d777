/*
 * Plays clips or streamed files through one OpenAL source per component, moving between stopped,
 * delayed and playing. Play prepares the clip or reader and starts the voice, or leaves the source
 * delayed for Step to start later. UpdateAll runs Step on the registered sources, which refreshes
 * parameters, refills streams and detects the end. Where no voice can be had, Step advances a
 * clock in its place, so IsPlaying still ends on time. The listener pause reaches live voices
 * through ApplyListenerPause and the other cases through HeldByPause.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Content.h"
#include "engine/core/Transform.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

namespace engine {

namespace {
const bool s_registered = RegisterComponent<AudioSource>("AudioSource");
const bool s_mixGroupNames =
    RegisterEnum<MixGroup>({{"UI", MixGroup::UI}, {"LV", MixGroup::LV}, {"BGM", MixGroup::BGM}});

// Must match the length of _streamBufs, which OpenAL fills and deletes by this count. Four buffers
// of 8192 frames hold about 0.74 s at 44.1 kHz, the longest gap between steps a stream survives at
// pitch 1.
constexpr int STREAM_BUFFERS = 4;
constexpr int STREAM_CHUNK_FRAMES = 8192; // about 0.19 s at 44.1 kHz per buffer

std::vector<Ref<AudioSource>>& All() {
    static std::vector<Ref<AudioSource>> all;
    return all;
}

bool HaveContext() {
    return alcGetCurrentContext() != nullptr;
}

// A missing or broken sound file is reported once per path, then played as silence.
void ReportOnce(const std::string& path, const std::string& why) {
    // insert reports true just the first time a path is seen.
    static std::set<std::string> told;
    if (told.insert(path).second) std::fprintf(stderr, "dripdale: %s\n", why.c_str());
}
} // namespace

void AudioSource::Reflect(TypeBuilder<AudioSource>& b) {
    b.Field("clip", &AudioSource::clip);
    b.Field("volume", &AudioSource::volume);
    b.Field("pitch", &AudioSource::pitch);
    b.Field("loop", &AudioSource::loop);
    b.Field("playOnAwake", &AudioSource::playOnAwake);
    b.Field("stream", &AudioSource::stream);
    b.Field("priority", &AudioSource::priority);
    b.Field("spatialBlend", &AudioSource::spatialBlend);
    b.Field("ignoreListenerPause", &AudioSource::ignoreListenerPause);
    b.Field("outputGroup", &AudioSource::outputGroup);
}

// The source is detached and deleted before the stream buffers, because OpenAL will not delete a
// buffer in use.
AudioSource::~AudioSource() {
    if (!HaveContext()) return;
    if (_src) {
        alSourceStop(_src);
        alSourcei(_src, AL_BUFFER, 0);
        alDeleteSources(1, &_src);
    }
    if (_streamBufs[0]) alDeleteBuffers(STREAM_BUFFERS, _streamBufs);
}

void AudioSource::OnCreate() {
    // Play calls this too, and a second entry in the list would step the source twice per frame.
    if (!_registered) {
        _registered = true;
        All().push_back(Ref<AudioSource>(this));
    }
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
}

// Stopping detaches the old clip's buffer from the voice before that clip may be destroyed.
// Recording the current asset path makes EnsureClip keep the given clip until the path changes.
void AudioSource::SetClip(std::shared_ptr<AudioClip> c) {
    if (_clip != c) Stop();
    _clip = std::move(c);
    _clipPath = clip.path;
}

// With no asset path, a clip given in code is enough. A failed load leaves _clip null, so the next
// play tries again, though the message is printed once.
bool AudioSource::EnsureClip() {
    if (_clip && _clipPath == clip.path) return true;
    if (clip.Empty()) return _clip != nullptr;
    std::string why;
    _clip = AudioClip::Load(clip.path, &why);
    _clipPath = clip.path;
    if (!_clip) ReportOnce(clip.path, why);
    return _clip != nullptr;
}

bool AudioSource::HeldByPause() const {
    return !ignoreListenerPause && Audio::ListenerPause();
}

bool AudioSource::IsPlaying() const {
    return _state != State::Stopped;
}

float AudioSource::Time() const {
    if (_state != State::Playing) return _startTime;
    if (_src && HaveContext() && !stream) {
        ALfloat t = 0.0f;
        alGetSourcef(_src, AL_SEC_OFFSET, &t);
        return t;
    }
    return float(_silentPos);
}

// Negative positions become 0. While playing, the voice and the silent clock both jump; otherwise
// the value waits for StartVoice.
void AudioSource::SetTime(float seconds) {
    _startTime = std::max(0.0f, seconds);
    if (_state == State::Playing && _src && HaveContext() && !stream)
        alSourcef(_src, AL_SEC_OFFSET, _startTime);
    if (_state == State::Playing) _silentPos = _startTime;
}

void AudioSource::Play() {
    PlayDelayed(0.0f);
}

// A disabled source ignores the call. Otherwise the old voice is cut and a stream gets a new
// reader, so it begins at the start of its file.
void AudioSource::PlayDelayed(float delay) {
    if (!IsActiveAndEnabled()) return;
    OnCreate(); // registered even when made outside a scene load
    StopVoice();
    if (stream) {
        _reader = std::make_unique<AudioStreamReader>();
        std::string why;
        if (clip.Empty() || !_reader->Open(Content::Resolve(clip.path), &why)) {
            if (!clip.Empty()) ReportOnce(clip.path, why);
            _reader.reset();
            _state = State::Stopped;
            return;
        }
    } else if (!EnsureClip()) {
        _state = State::Stopped;
        return;
    }
    _state = State::Delayed;
    _delayLeft = delay;
    // During a listener pause even an immediate play stays Delayed, and Step starts it once the
    // pause has ended.
    if (delay <= 0.0f && !HeldByPause()) StartVoice();
}

void AudioSource::Stop() {
    StopVoice();
    _state = State::Stopped;
    _reader.reset();
}

// The voice is made on first use and then kept for later plays. If OpenAL has no source to give,
// _src stays 0 and Step falls back to the silent clock.
bool AudioSource::EnsureVoice() {
    if (!HaveContext()) return false;
    if (!_src) {
        alGetError();
        alGenSources(1, &_src);
        if (alGetError() != AL_NO_ERROR) {
            _src = 0;
            return false;
        }
        // Positions are taken relative to the listener, so the pan does not depend on where the
        // listener is.
        alSourcei(_src, AL_SOURCE_RELATIVE, AL_TRUE);
        // The default maximum gain is 1, which would cut off a volume above 1.
        alSourcef(_src, AL_MAX_GAIN, 16.0f);
    }
    return true;
}

// The start position serves one play: it is copied into the clock and cleared on both ways out, so
// the next play begins at 0 unless SetTime is called again.
void AudioSource::StartVoice() {
    _state = State::Playing;
    _silentPos = _startTime;
    _voicePaused = false;
    _streamEnded = false;
    if (!EnsureVoice()) {
        _startTime = 0.0f;
        return;
    }
    // The buffer of a playing source cannot be changed, and a source holding a single buffer
    // cannot take a queue, so it is stopped and emptied first.
    alSourceStop(_src);
    alSourcei(_src, AL_BUFFER, 0);
    if (stream) {
        if (!_streamBufs[0]) alGenBuffers(STREAM_BUFFERS, _streamBufs);
        // A looping source would not release its queued buffers for refilling, so streams loop by
        // rewinding the reader in FillStream.
        alSourcei(_src, AL_LOOPING, AL_FALSE);
        FillStream();
    } else {
        alSourcei(_src, AL_BUFFER, ALint(_clip->Buffer()));
        alSourcei(_src, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSourcef(_src, AL_SEC_OFFSET, _startTime);
    }
    // Set before playing so that the first samples already have the right gain, pitch and pan.
    ApplyParams();
    alSourcePlay(_src);
    _startTime = 0.0f;
}

// Setting the buffer to 0 also empties a stream's queue, leaving its buffers free to fill or
// delete. State and reader are left to the caller.
void AudioSource::StopVoice() {
    if (_src && HaveContext()) {
        alSourceStop(_src);
        alSourcei(_src, AL_BUFFER, 0);
    }
    _voicePaused = false;
}

// Volume multiplies the group gain: 0.5 in a group at -20 dB gives 0.05.
void AudioSource::ApplyParams() {
    if (!_src) return;
    alSourcef(_src, AL_GAIN, std::max(0.0f, volume) * AudioMixer::GroupGain(outputGroup));
    alSourcef(_src, AL_PITCH, std::clamp(pitch * AudioMixer::GroupPitch(outputGroup), 0.01f, 8.0f));
    // A gentle pan by the object's world x (the ground spans -0.5..0.5): at most 45 degrees off centre.
    float pan = 0.0f;
    if (spatialBlend > 0.0f && gameObject())
        pan =
            std::clamp(transform()->Position().x * 2.0f, -1.0f, 1.0f) * std::clamp(spatialBlend, 0.0f, 1.0f);
    // The source sits on a unit circle, with -z straight ahead. At x 0.25 and full blend, pan is
    // 0.5 and the angle 22.5 degrees, giving about (0.38, 0, -0.92). OpenAL positions mono
    // buffers; stereo ones play unpanned.
    const float a = pan * 0.785398f;
    alSource3f(_src, AL_POSITION, std::sin(a), 0.0f, -std::cos(a));
}

// Fills the whole set when nothing is queued, otherwise refills the buffers already played. For an
// unlooped file of 20000 frames the first call queues 8192, 8192 and 3616 frames; the fourth fill
// gets nothing and marks the end.
void AudioSource::FillStream() {
    if (!_reader) return;
    const int ch = _reader->Channels();
    std::vector<int16_t> pcm(size_t(STREAM_CHUNK_FRAMES) * size_t(ch));
    auto fill = [&](ALuint buf) {
        int64_t got = 0;
        while (got < STREAM_CHUNK_FRAMES) {
            int64_t n = _reader->Read(pcm.data() + got * ch, STREAM_CHUNK_FRAMES - got);
            if (n > 0) {
                got += n;
                continue;
            }
            // A loop continues inside the same chunk, so there is no gap: a file with 5000 frames
            // left gives those, then 3192 from its start.
            if (!loop || !_reader->Rewind()) break;
            // Without this, a looping file with no frames would rewind forever.
            if (got == 0 && _reader->Frames() <= 0) break;
        }
        if (got == 0) return false;
        alBufferData(buf, ch == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     ALsizei(got * ch * sizeof(int16_t)), _reader->Rate());
        alSourceQueueBuffers(_src, 1, &buf);
        return true;
    };
    ALint queued = 0;
    alGetSourcei(_src, AL_BUFFERS_QUEUED, &queued);
    if (queued == 0) {
        for (ALuint b : _streamBufs)
            if (!fill(b)) {
                _streamEnded = true;
                break;
            }
        return;
    }
    ALint processed = 0;
    alGetSourcei(_src, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint b = 0;
        alSourceUnqueueBuffers(_src, 1, &b);
        // After the end, played buffers are taken off without being refilled, so the queue drains
        // and the voice stops.
        if (!_streamEnded && !fill(b)) _streamEnded = true;
    }
}

void AudioSource::Step(float realDt) {
    if (_state == State::Delayed) {
        if (HeldByPause()) return;
        // With a delay of 0.05 and steps of 0.02 the remainder goes 0.03, 0.01, -0.01, so the
        // sound starts in the third step.
        _delayLeft -= realDt;
        if (_delayLeft <= 0.0f) StartVoice();
        return;
    }
    if (_state != State::Playing) return;
    if (_src && HaveContext()) {
        // Applied on each step so that changes to volume, pitch, position or mixer are heard
        // without a new play.
        ApplyParams();
        if (stream) FillStream();
        ALint st = AL_STOPPED;
        alGetSourcei(_src, AL_SOURCE_STATE, &st);
        // A stopped voice means the end for a clip, but for a stream only once the reader has run
        // out as well.
        if (st == AL_STOPPED && !_voicePaused) {
            if (stream && !_streamEnded) {
                alSourcePlay(_src); // it ran dry between two frames: go on
            } else {
                StopVoice();
                _state = State::Stopped;
                _reader.reset();
            }
        }
        return;
    }
    if (HeldByPause()) return;
    // The clock runs at the playback rate: at pitch 2, a step of 0.02 s advances it by 0.04 s.
    _silentPos += double(realDt) * double(std::max(0.01f, pitch * AudioMixer::GroupPitch(outputGroup)));
    const double length =
        stream ? (_reader && _reader->Rate() > 0 ? double(_reader->Frames()) / _reader->Rate() : 0.0)
               : (_clip ? _clip->Length() : 0.0);
    if (_silentPos >= length) {
        // The overshoot is kept: with a length of 2.0, a position of 2.1 becomes 0.1. A length of
        // zero stops instead, since fmod by zero gives no number.
        if (loop && length > 0.0)
            _silentPos = std::fmod(_silentPos, length);
        else
            Stop();
    }
}

void AudioSource::UpdateAll(float realDt) {
    auto& all = All();
    // Sources that no longer exist leave the list here, before their pointers are copied.
    std::erase_if(all, [](const Ref<AudioSource>& r) { return r.Get() == nullptr; });
    // Copy: a source's step never adds sources, but stays safe if one does.
    std::vector<AudioSource*> now;
    now.reserve(all.size());
    for (const Ref<AudioSource>& r : all) now.push_back(r.Get());
    for (AudioSource* s : now) s->Step(realDt);
}

void AudioSource::ApplyListenerPause(bool paused) {
    for (const Ref<AudioSource>& r : All()) {
        AudioSource* s = r.Get();
        if (!s || s->ignoreListenerPause || s->_state != State::Playing || !s->_src || !HaveContext())
            continue;
        if (paused) {
            alSourcePause(s->_src);
            // The mark lets the resume restart just the voices that were paused here.
            s->_voicePaused = true;
        } else if (s->_voicePaused) {
            alSourcePlay(s->_src);
            s->_voicePaused = false;
        }
    }
}

// Stop detaches the buffers before they are deleted. The ids are zeroed and the sources stay
// registered, so they can make new voices under a later context.
void AudioSource::ReleaseAllVoices() {
    for (const Ref<AudioSource>& r : All()) {
        AudioSource* s = r.Get();
        if (!s) continue;
        s->Stop();
        if (HaveContext()) {
            if (s->_src) alDeleteSources(1, &s->_src);
            if (s->_streamBufs[0]) alDeleteBuffers(STREAM_BUFFERS, s->_streamBufs);
        }
        s->_src = 0;
        std::fill(std::begin(s->_streamBufs), std::end(s->_streamBufs), 0u);
    }
}

// Delayed and paused sources count too, as IsPlaying is true for them.
int AudioSource::PlayingCount() {
    int n = 0;
    for (const Ref<AudioSource>& r : All())
        if (r.Get() && r->IsPlaying()) ++n;
    return n;
}

} // namespace engine
