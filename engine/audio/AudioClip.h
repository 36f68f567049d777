#pragma once
// A decoded sound: 16-bit samples in memory and, when a device exists, an OpenAL buffer holding them. Clips
// are decoded with libsndfile (WAV, FLAC, Ogg Vorbis) and cached by content path; the cache shares them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // The clip at a path under content/ (cached). Null with a message in error when the file is missing or
    // cannot be decoded.
    static std::shared_ptr<AudioClip> Load(const std::string& path, std::string* error = nullptr);
    // Decodes any file on disk (not cached).
    static std::shared_ptr<AudioClip> LoadFile(const std::string& file, std::string* error = nullptr);
    // A mono clip from samples in -1..1 (tests, generated tones).
    static std::shared_ptr<AudioClip> FromSamples(const std::vector<float>& mono, int rate);
    // Drops the cache (clips in use stay alive with their users).
    static void ClearCache();

    int Rate() const { return _rate; }
    int Channels() const { return _channels; }
    int64_t Frames() const { return _frames; }
    double Length() const { return _rate > 0 ? double(_frames) / _rate : 0.0; } // seconds
    const std::vector<int16_t>& Samples() const { return _samples; }            // interleaved
    const std::string& Path() const { return _path; }

    // The OpenAL buffer, made on first use while a context exists; 0 without one.
    uint32_t Buffer();
    // Forgets the OpenAL buffer (the device is closing).
    void ReleaseBuffer();

private:
    AudioClip() = default;
    std::string _path;
    int _rate = 0;
    int _channels = 0;
    int64_t _frames = 0;
    std::vector<int16_t> _samples;
    uint32_t _buffer = 0;
};

// Reads a sound file piece by piece (streamed music), wrapping to the start when asked to loop.
class AudioStreamReader {
public:
    ~AudioStreamReader();
    bool Open(const std::string& file, std::string* error);
    // Reads up to frames frames of 16-bit interleaved samples; returns the frames read (0 at the end).
    int64_t Read(int16_t* out, int64_t frames);
    bool Rewind();
    int Rate() const { return _rate; }
    int Channels() const { return _channels; }
    int64_t Frames() const { return _frames; }

private:
    void* _file = nullptr; // SNDFILE*
    int _rate = 0;
    int _channels = 0;
    int64_t _frames = 0;
};

} // namespace engine
