// gen_sounds: synthesises the game's sound library and music into a folder (content/sounds):
//
//     build/gen_sounds content/sounds
//
// Everything is made here from a few soft voices: sine bubbles that rise as they pop, mallet tones with a
// glassy overtone, fizzing clouds of tiny bubbles, filtered-noise washes, a warm pad and a small room
// reverb. Every pitch comes from C minor pentatonic (C Eb F G Bb) inside E-flat major, so cues and music sit
// in one key. Each sound starts from silence and is faded to silence at its end, and is normalised to a
// peak below -1 dBFS. The music is rendered into a ring of exactly its loop length, with every tail wrapped
// round and the effects run twice over the ring, so its end flows into its start without a seam.
// Output: mono Ogg Vorbis effects (sounds/se/), the stereo Ogg Vorbis music (sounds/bgm/) and the goal
// item's looping tone as WAV (sounds/items/GoalTone.wav). The build runs it into its own content folder; the
// files are never committed. The output is deterministic, byte for byte: the same source gives the same
// files (the Ogg stream serial, which the encoder draws at random, is set from the file's name).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <sndfile.h>
#include <string>
#include <vector>

namespace {

constexpr int RATE = 44100;
constexpr double PI = 3.14159265358979323846;
using Buf = std::vector<float>;

double Midi(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}
// Note numbers of the key's pitches.
constexpr int C3 = 48, Eb3 = 51, F3 = 53, G3 = 55, Ab3 = 56, Bb3 = 58;
constexpr int C4 = 60, D4 = 62, Eb4 = 63, F4 = 65, G4 = 67, Ab4 = 68, Bb4 = 70;
constexpr int C5 = 72, D5 = 74, Eb5 = 75, F5 = 77, G5 = 79, Bb5 = 82;
constexpr int C6 = 84, Eb6 = 87, G6 = 91, C7 = 96;
constexpr int Ab2 = 44, Bb2 = 46, C2 = 36, Eb2 = 39;

// Deterministic noise and random numbers.
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed ? seed : 1u) {}
    uint32_t Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    double Uni() { return double(Next() & 0xFFFFFF) / double(0x1000000); } // 0..1
    double Range(double a, double b) { return a + (b - a) * Uni(); }
    float Noise() { return float(Uni() * 2.0 - 1.0); }
};

size_t At(double seconds) {
    return size_t(std::max(0.0, seconds) * RATE);
}

// A raised-cosine rise from 0 to 1 over len seconds.
double Rise(double t, double len) {
    if (t >= len) return 1.0;
    if (t <= 0.0) return 0.0;
    return 0.5 - 0.5 * std::cos(PI * t / len);
}

// Adds into out at sample start; with ring set, samples past the end wrap to the start.
struct Mix {
    Buf& out;
    bool ring = false;
    void Add(size_t i, float v) {
        if (i < out.size())
            out[i] += v;
        else if (ring && !out.empty())
            out[i % out.size()] += v;
    }
};

// ---- voices ---------------------------------------------------------------------------------------------

// A bubble: a sine whose pitch rises as it rings (f0 * (1 + rise * t)), dying away in decay seconds.
void Bubble(Mix m, double t0, double f0, double rise, double decay, double amp) {
    const size_t start = At(t0), n = At(decay * 7.0);
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / RATE;
        const double f = f0 * (1.0 + rise * t);
        phase += 2.0 * PI * f / RATE;
        const double env = Rise(t, 0.0015) * std::exp(-t / decay);
        m.Add(start + i, float(amp * env * std::sin(phase)));
    }
}

// A soft mallet: fundamental, a quieter octave and a short glassy overtone, rounded attack, long decay.
void Mallet(Mix m, double t0, double f, double decay, double amp, double glass = 0.25) {
    const size_t start = At(t0), n = At(decay * 6.0);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / RATE;
        const double a = Rise(t, 0.004);
        double v = std::sin(2.0 * PI * f * t) * std::exp(-t / decay);
        v += 0.22 * std::sin(2.0 * PI * 2.0 * f * t) * std::exp(-t / (decay * 0.45));
        v += glass * std::sin(2.0 * PI * 4.07 * f * t) * std::exp(-t / (decay * 0.12));
        m.Add(start + i, float(amp * a * v));
    }
}

// A fizz: a cloud of tiny rising bubbles, density (bubbles per second) shaped by dens(t) over dur.
void Fizz(Mix m, Rng& rng, double t0, double dur, double rate, double fLo, double fHi, double amp,
          const std::function<double(double)>& dens) {
    for (double t = 0.0; t < dur;) {
        t += -std::log(std::max(1e-6, rng.Uni())) / rate;
        if (t >= dur) break;
        if (rng.Uni() > dens(t / dur)) continue;
        const double f = std::exp(rng.Range(std::log(fLo), std::log(fHi)));
        Bubble(m, t0 + t, f, rng.Range(6.0, 18.0), rng.Range(0.006, 0.016), amp * rng.Range(0.4, 1.0));
    }
}

// A state-variable filter (lowpass or bandpass), cutoff changing per sample.
struct Svf {
    double ic1 = 0.0, ic2 = 0.0;
    // Returns {low, band}.
    std::pair<double, double> Step(double x, double fc, double q) {
        fc = std::clamp(fc, 20.0, RATE * 0.45);
        const double g = std::tan(PI * fc / RATE), k = 1.0 / q;
        const double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        return {v2, v1};
    }
};

// Filtered noise: cutoff fc(u) and level env(u) over u = 0..1 of dur; band or low pass.
void Wash(Mix m, Rng& rng, double t0, double dur, const std::function<double(double)>& fc, double q,
          const std::function<double(double)>& env, double amp, bool band) {
    const size_t start = At(t0), n = At(dur);
    Svf f;
    for (size_t i = 0; i < n; ++i) {
        const double u = double(i) / double(n);
        auto [lo, bp] = f.Step(rng.Noise(), fc(u), q);
        m.Add(start + i, float(amp * env(u) * (band ? bp : lo)));
    }
}

// A low sine thump that slides down (the body of a drop).
void Plop(Mix m, double t0, double f0, double f1, double dur, double amp) {
    const size_t start = At(t0), n = At(dur);
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double u = double(i) / double(n), t = double(i) / RATE;
        phase += 2.0 * PI * (f0 + (f1 - f0) * u) / RATE;
        const double env = Rise(t, 0.003) * std::pow(1.0 - u, 2.0);
        m.Add(start + i, float(amp * env * std::sin(phase)));
    }
}

// ---- effects on whole buffers ---------------------------------------------------------------------------

void LowPass(Buf& b, double fc) {
    Svf f;
    for (float& v : b) v = float(f.Step(v, fc, 0.707).first);
}

// A small, soft room: four combs with damping into two allpasses (Schroeder's layout).
struct Room {
    struct Comb {
        std::vector<float> line;
        size_t i = 0;
        float store = 0.0f;
    };
    struct Allpass {
        std::vector<float> line;
        size_t i = 0;
    };
    Comb combs[4];
    Allpass aps[2];
    float feedback, damp;
    Room(double size, double spread, float fb, float dp) : feedback(fb), damp(dp) {
        const int cl[4] = {1116, 1188, 1277, 1356};
        const int al[2] = {556, 441};
        for (int k = 0; k < 4; ++k) combs[k].line.assign(size_t(cl[k] * size + spread), 0.0f);
        for (int k = 0; k < 2; ++k) aps[k].line.assign(size_t(al[k] * size + spread * 0.5), 0.0f);
    }
    float Step(float x) {
        float out = 0.0f;
        for (Comb& c : combs) {
            float y = c.line[c.i];
            c.store = y * (1.0f - damp) + c.store * damp;
            c.line[c.i] = x + c.store * feedback;
            c.i = (c.i + 1) % c.line.size();
            out += y;
        }
        out *= 0.25f;
        for (Allpass& a : aps) {
            float y = a.line[a.i];
            a.line[a.i] = out + y * 0.5f;
            a.i = (a.i + 1) % a.line.size();
            out = y - out * 0.5f;
        }
        return out;
    }
};

void Reverb(Buf& b, float wet, double size = 0.8) {
    Room r(size, 0.0, 0.78f, 0.35f);
    for (float& v : b) v = v + wet * r.Step(v);
}

// Fades the last len seconds to silence (raised cosine) and the first 1 ms up from it.
void FadeEnds(Buf& b, double len) {
    const size_t n = std::min(b.size(), At(len));
    for (size_t i = 0; i < n; ++i)
        b[b.size() - 1 - i] *= float(0.5 - 0.5 * std::cos(PI * double(i) / double(n)));
    const size_t a = std::min(b.size(), At(0.001));
    for (size_t i = 0; i < a; ++i) b[i] *= float(double(i) / double(a));
    if (!b.empty()) b.back() = 0.0f;
}

void Normalise(Buf& b, double peakDb) {
    float peak = 0.0f;
    for (float v : b) peak = std::max(peak, std::fabs(v));
    if (peak <= 0.0f) return;
    const float g = float(std::pow(10.0, peakDb / 20.0) / peak);
    for (float& v : b) v *= g;
}

// ---- files ----------------------------------------------------------------------------------------------

// Ogg pages carry a stream serial that libsndfile draws from the clock. Every page gets the given serial
// instead, and its checksum (CRC-32, polynomial 0x04C11DB7, unreflected, over the page with the checksum
// field zeroed) is computed again.
uint32_t OggCrc(const unsigned char* p, size_t n) {
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        crc ^= uint32_t(p[i]) << 24;
        for (int b = 0; b < 8; ++b) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

bool FixOggSerial(const std::filesystem::path& file, uint32_t serial) {
    std::vector<unsigned char> d;
    {
        std::ifstream in(file, std::ios::binary);
        d.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    size_t at = 0;
    while (at < d.size()) {
        if (d.size() - at < 27 || d[at] != 'O' || d[at + 1] != 'g' || d[at + 2] != 'g' || d[at + 3] != 'S')
            return false;
        const size_t segs = d[at + 26];
        if (d.size() - at < 27 + segs) return false;
        size_t body = 0;
        for (size_t i = 0; i < segs; ++i) body += d[at + 27 + i];
        const size_t len = 27 + segs + body;
        if (d.size() - at < len) return false;
        for (int i = 0; i < 4; ++i) d[at + 14 + size_t(i)] = (unsigned char)(serial >> (8 * i));
        for (int i = 0; i < 4; ++i) d[at + 22 + size_t(i)] = 0;
        const uint32_t crc = OggCrc(&d[at], len);
        for (int i = 0; i < 4; ++i) d[at + 22 + size_t(i)] = (unsigned char)(crc >> (8 * i));
        at += len;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(d.data()), std::streamsize(d.size()));
    return bool(out);
}

// A stable serial for a file: FNV-1a of its name.
uint32_t NameHash(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h;
}

bool Write(const std::filesystem::path& file, const Buf& interleaved, int channels, bool vorbis) {
    SF_INFO info{};
    info.samplerate = RATE;
    info.channels = channels;
    info.format = vorbis ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!f) {
        std::fprintf(stderr, "gen_sounds: cannot write %s: %s\n", file.c_str(), sf_strerror(nullptr));
        return false;
    }
    if (vorbis) {
        double q = 0.6;
        sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &q, sizeof q);
    }
    // In blocks: the Ogg writer pages out after each call, and one call of the whole sound piles up every
    // packet first and moves them about on each new one (seconds of copying for the music).
    const sf_count_t frames = sf_count_t(interleaved.size() / size_t(channels));
    bool ok = true;
    for (sf_count_t at = 0; ok && at < frames; at += 4096) {
        const sf_count_t n = std::min<sf_count_t>(4096, frames - at);
        ok = sf_writef_float(f, interleaved.data() + at * channels, n) == n;
    }
    sf_close(f);
    if (!ok) {
        std::fprintf(stderr, "gen_sounds: short write to %s\n", file.c_str());
        return false;
    }
    if (vorbis && !FixOggSerial(file, NameHash(file.filename().string()))) {
        std::fprintf(stderr, "gen_sounds: %s is not a well-formed Ogg file\n", file.c_str());
        return false;
    }
    return true;
}

struct Cue {
    const char* name;
    double length; // seconds, tail included
    double peakDb; // loudness of the cue against the others
    std::function<void(Mix, Rng&)> make;
    float reverb = 0.25f;
};

// ---- the cues -------------------------------------------------------------------------------------------

std::vector<Cue> Cues() {
    std::vector<Cue> cues;
    // A tap on the ground: a small clear drop.
    cues.push_back({"SE_Ripple", 0.5, -6.0, [](Mix m, Rng&) {
                        Bubble(m, 0.0, Midi(G5), 9.0, 0.028, 0.8);
                        Plop(m, 0.0, Midi(C4), Midi(C3), 0.09, 0.35);
                        Bubble(m, 0.05, Midi(C6), 7.0, 0.012, 0.25);
                    }});
    // The ball knocking on the soft ground: a round low bloop (played higher and lower by the knock).
    cues.push_back({"SE_BallBounce", 0.35, -5.0,
                    [](Mix m, Rng&) {
                        Bubble(m, 0.0, Midi(G3), 7.0, 0.04, 0.8);
                        Plop(m, 0.0, Midi(C3), Midi(C2), 0.07, 0.5);
                    },
                    0.12f});
    // A gem: two glassy mallet notes a fifth apart and a sparkle.
    cues.push_back({"SE_HitGem", 1.0, -4.0, [](Mix m, Rng& r) {
                        Mallet(m, 0.0, Midi(C6), 0.16, 0.6, 0.35);
                        Mallet(m, 0.055, Midi(G6), 0.14, 0.45, 0.3);
                        Fizz(m, r, 0.02, 0.25, 60.0, 2500.0, 5000.0, 0.08, [](double u) { return 1.0 - u; });
                    }});
    // Every gem of the level: a rising arpeggio through the key and a shimmer.
    cues.push_back({"SE_CorrectedAllGems", 1.9, -3.5, [](Mix m, Rng& r) {
                        const int notes[] = {C5, Eb5, G5, Bb5, C6, Eb6};
                        for (int i = 0; i < 6; ++i) Mallet(m, 0.075 * i, Midi(notes[i]), 0.25, 0.45, 0.25);
                        Mallet(m, 0.5, Midi(G6), 0.35, 0.3, 0.3);
                        Fizz(m, r, 0.35, 0.9, 70.0, 2000.0, 6000.0, 0.07, [](double u) { return 1.0 - u; });
                    }});
    // A star reaching the goal item: a bright ping.
    cues.push_back({"SE_HitStarWithGoal", 0.9, -5.0, [](Mix m, Rng& r) {
                        Mallet(m, 0.0, Midi(G6), 0.12, 0.5, 0.3);
                        Mallet(m, 0.04, Midi(C7), 0.1, 0.35, 0.2);
                        Fizz(m, r, 0.0, 0.2, 80.0, 3000.0, 6000.0, 0.06, [](double u) { return 1.0 - u; });
                    }});
    // The ball reaches the goal item: a warm strummed chord (C minor seventh) and a deep drop.
    cues.push_back({"SE_HitItem", 2.2, -3.0,
                    [](Mix m, Rng&) {
                        const int notes[] = {C4, G4, Bb4, Eb5, G5};
                        for (int i = 0; i < 5; ++i) Mallet(m, 0.045 * i, Midi(notes[i]), 0.45, 0.32, 0.15);
                        Bubble(m, 0.0, Midi(C4), 5.0, 0.06, 0.45);
                        Plop(m, 0.0, Midi(G3), Midi(C2), 0.18, 0.4);
                    },
                    0.35f});
    // With it, soda fizz rising out of the item.
    cues.push_back({"SE_HitItemSoda", 1.5, -9.0, [](Mix m, Rng& r) {
                        Fizz(m, r, 0.0, 1.3, 260.0, 1500.0, 5200.0, 0.35,
                             [](double u) { return u < 0.15 ? u / 0.15 : 1.0 - (u - 0.15) / 0.85; });
                    }});
    // The goal item forms: fizz swelling up.
    cues.push_back({"SE_ItemAppearSoda", 1.3, -9.0, [](Mix m, Rng& r) {
                        Fizz(m, r, 0.0, 1.15, 220.0, 1200.0, 4500.0, 0.35,
                             [](double u) { return u < 0.6 ? u / 0.6 : (1.0 - u) / 0.4; });
                    }});
    // The goal item's ripple: a deeper drop, a soft wash and a note of the key.
    cues.push_back({"SE_RippleItemAppear", 1.4, -5.0, [](Mix m, Rng& r) {
                        Bubble(m, 0.0, Midi(C5), 6.0, 0.05, 0.7);
                        Plop(m, 0.0, Midi(G3), Midi(C2), 0.16, 0.5);
                        Wash(
                            m, r, 0.0, 0.8, [](double u) { return 500.0 + 900.0 * u; }, 1.2,
                            [](double u) { return Rise(u, 0.15) * (1.0 - u); }, 0.25, true);
                        Mallet(m, 0.08, Midi(G5), 0.3, 0.25, 0.2);
                    }});
    // The ball's ripple as it appears.
    cues.push_back({"SE_RippleBallAppear", 1.0, -5.5, [](Mix m, Rng& r) {
                        Bubble(m, 0.0, Midi(Eb5), 7.0, 0.04, 0.7);
                        Plop(m, 0.0, Midi(C4), Midi(C3), 0.12, 0.45);
                        Wash(
                            m, r, 0.0, 0.5, [](double u) { return 700.0 + 600.0 * u; }, 1.0,
                            [](double u) { return Rise(u, 0.1) * (1.0 - u); }, 0.18, true);
                    }});
    // The goal item dives: a chain of bubbles gliding down and a falling wash.
    cues.push_back({"SE_ItemDive", 1.8, -4.0,
                    [](Mix m, Rng& r) {
                        const int notes[] = {G5, Eb5, C5, G4, Eb4, C4};
                        for (int i = 0; i < 6; ++i) Bubble(m, 0.07 * i, Midi(notes[i]), 4.0, 0.05, 0.55);
                        Plop(m, 0.35, Midi(C3), Midi(C2), 0.3, 0.5);
                        Wash(
                            m, r, 0.0, 1.2, [](double u) { return 1800.0 * (1.0 - u) + 200.0; }, 0.8,
                            [](double u) { return Rise(u, 0.2) * std::pow(1.0 - u, 1.5); }, 0.3, false);
                    },
                    0.3f});
    // The ball bursts on a fall: a splash and a scatter of bubbles.
    cues.push_back({"SE_DeadPasha", 1.2, -4.0, [](Mix m, Rng& r) {
                        Wash(
                            m, r, 0.0, 0.35, [](double u) { return 2400.0 - 1800.0 * u; }, 0.9,
                            [](double u) { return Rise(u, 0.04) * std::pow(1.0 - u, 2.0); }, 0.8, true);
                        const int notes[] = {G4, C5, Eb5, Bb4, F5};
                        for (int i = 0; i < 5; ++i)
                            Bubble(m, 0.03 + 0.06 * i + r.Range(0.0, 0.02), Midi(notes[i]), 8.0, 0.03, 0.4);
                        Plop(m, 0.0, Midi(G3), Midi(C2), 0.12, 0.45);
                    }});
    // ...and its fizz.
    cues.push_back({"SE_DeadSoda", 1.7, -9.0, [](Mix m, Rng& r) {
                        Fizz(m, r, 0.0, 1.5, 300.0, 900.0, 4000.0, 0.35,
                             [](double u) { return std::pow(1.0 - u, 1.5); });
                    }});
    // A life gained: a rising chime.
    cues.push_back({"SE_LifeUp", 1.4, -3.5, [](Mix m, Rng& r) {
                        Mallet(m, 0.0, Midi(F5), 0.25, 0.45, 0.25);
                        Mallet(m, 0.12, Midi(Bb5), 0.25, 0.45, 0.25);
                        Mallet(m, 0.24, Midi(Eb6), 0.35, 0.4, 0.25);
                        Fizz(m, r, 0.2, 0.7, 60.0, 2500.0, 6000.0, 0.06, [](double u) { return 1.0 - u; });
                    }});
    // A switch turns on: a soft tick and two notes up.
    cues.push_back({"SE_PlayingSwOn", 0.7, -5.0, [](Mix m, Rng& r) {
                        Wash(
                            m, r, 0.0, 0.008, [](double) { return 3000.0; }, 1.0,
                            [](double u) { return 1.0 - u; }, 0.5, true);
                        Mallet(m, 0.0, Midi(G4), 0.12, 0.45, 0.2);
                        Mallet(m, 0.07, Midi(C5), 0.16, 0.45, 0.2);
                    }});
    // The level melts away: a long wash that swells and ebbs, with bubbles rising through it.
    cues.push_back(
        {"SE_WaterEffect", 3.4, -4.0,
         [](Mix m, Rng& r) {
             Wash(
                 m, r, 0.0, 3.1, [](double u) { return 300.0 + 1500.0 * std::sin(PI * u) * (1.0 - 0.4 * u); },
                 0.7, [](double u) { return Rise(u, 0.3) * std::pow(1.0 - u, 1.2); }, 0.55, false);
             Fizz(m, r, 0.3, 2.4, 40.0, 400.0, 1400.0, 0.3, [](double u) { return std::sin(PI * u); });
         },
         0.35f});
    // Its second wave: lower and gentler, draining away.
    cues.push_back({"SE_WaterEffect2", 2.8, -5.0,
                    [](Mix m, Rng& r) {
                        Wash(
                            m, r, 0.0, 2.5, [](double u) { return 250.0 + 700.0 * (1.0 - u); }, 0.7,
                            [](double u) { return Rise(u, 0.15) * std::pow(1.0 - u, 1.6); }, 0.55, false);
                        Fizz(m, r, 0.1, 1.8, 30.0, 300.0, 900.0, 0.3, [](double u) { return 1.0 - u; });
                        Plop(m, 0.2, Midi(C3), Midi(C2), 0.4, 0.2);
                    },
                    0.35f});
    // Gimmicks for level scripts: a part gliding along, popping in or out, and springing up.
    cues.push_back({"SE_GimmickMove", 1.2, -7.0,
                    [](Mix m, Rng& r) {
                        Wash(
                            m, r, 0.0, 1.1, [](double u) { return 350.0 + 500.0 * std::sin(PI * u); }, 0.9,
                            [](double u) { return std::sin(PI * u); }, 0.5, false);
                        Bubble(m, 0.3, Midi(G4), 3.0, 0.05, 0.2);
                        Bubble(m, 0.6, Midi(C5), 3.0, 0.05, 0.15);
                    },
                    0.3f});
    cues.push_back({"SE_GimmickPop", 0.6, -6.0, [](Mix m, Rng&) {
                        Bubble(m, 0.0, Midi(C5), 8.0, 0.03, 0.7);
                        Bubble(m, 0.06, Midi(G5), 8.0, 0.025, 0.5);
                        Plop(m, 0.0, Midi(G3), Midi(C3), 0.08, 0.3);
                    }});
    cues.push_back({"SE_GimmickJump", 0.8, -6.0, [](Mix m, Rng&) {
                        Bubble(m, 0.0, Midi(G4), 30.0, 0.07, 0.6);
                        Mallet(m, 0.12, Midi(C6), 0.12, 0.25, 0.2);
                    }});
    // Interface: a press, and a step back.
    cues.push_back({"SE_UIClick", 0.25, -7.0,
                    [](Mix m, Rng&) {
                        Bubble(m, 0.0, Midi(C6), 6.0, 0.012, 0.8);
                        Mallet(m, 0.0, Midi(G5), 0.04, 0.25, 0.1);
                    },
                    0.1f});
    cues.push_back({"SE_UICancel", 0.3, -7.0,
                    [](Mix m, Rng&) {
                        Bubble(m, 0.0, Midi(G5), -3.0, 0.018, 0.8);
                        Mallet(m, 0.0, Midi(C5), 0.05, 0.25, 0.1);
                    },
                    0.1f});
    return cues;
}

Buf RenderCue(const Cue& c, uint32_t seed) {
    Buf b(At(c.length), 0.0f);
    Rng rng(seed);
    c.make(Mix{b}, rng);
    // 4 ms of silence first: the codec's start then holds nothing to smear.
    b.insert(b.begin(), At(0.004), 0.0f);
    LowPass(b, 9000.0); // soft tops: nothing harsh
    if (c.reverb > 0.0f) Reverb(b, c.reverb);
    FadeEnds(b, std::min(0.06, c.length * 0.2));
    Normalise(b, c.peakDb);
    return b;
}

// The goal item's tone: one second of a soft C (1047 Hz, played two octaves and more below by the item)
// with a gentle shimmer, whole cycles of everything, so it loops seamlessly.
Buf GoalTone() {
    Buf b(RATE);
    for (int i = 0; i < RATE; ++i) {
        const double t = double(i) / RATE;
        const double trem = 0.85 + 0.15 * std::sin(2.0 * PI * 2.0 * t);
        const double v = std::sin(2.0 * PI * 1047.0 * t) + 0.12 * std::sin(2.0 * PI * 2094.0 * t + 0.6) +
                         0.05 * std::sin(2.0 * PI * 3141.0 * t + 1.1);
        b[size_t(i)] = float(trem * v);
    }
    Normalise(b, -3.0);
    return b;
}

// ---- the music ------------------------------------------------------------------------------------------

// A calm loop at 84 beats a minute: sixteen bars over Cm9 - Abmaj7 - Ebmaj7 - Bbsus, a soft pad, a round
// bass, a kalimba-like arpeggio that comes and goes, a sparse bell melody and bubbles, in a small room.
Buf Music() {
    constexpr size_t BEAT = 31500; // samples: 60 / 84 s
    constexpr int BEATS = 64;
    const size_t L = BEAT * BEATS;
    Buf left(L, 0.0f), right(L, 0.0f);
    Mix ml{left, true}, mr{right, true};
    Rng rng(20261225);
    const double beat = double(BEAT) / RATE;

    struct Chord {
        int bass;
        std::vector<int> pad;
        std::vector<int> arp;
    };
    const Chord chords[4] = {
        {C3, {Eb4, G4, Bb4, D5}, {C4, G4, Bb4, Eb5, D5, Bb4, G4, Eb4}},
        {Ab2, {C4, Eb4, G4, Bb4}, {Ab3, Eb4, G4, C5, Bb4, G4, Eb4, C4}},
        {Eb3, {Bb3, D4, G4, Bb4}, {Eb4, Bb4, D5, G5, F5, D5, Bb4, G4}},
        {Bb2, {F4, Bb4, C5, Eb5}, {Bb3, F4, C5, Eb5, F5, C5, Bb4, F4}},
    };

    // Pad: three slightly detuned sines a note, breathing in and out over each two-bar chord.
    auto pad = [&](double t0, double dur, int note, double amp, double pan) {
        const size_t s = At(t0), n = At(dur + 1.6);
        const double f = Midi(note);
        for (size_t i = 0; i < n; ++i) {
            const double t = double(i) / RATE;
            double env = Rise(t, 1.4);
            if (t > dur) env *= 1.0 - Rise(t - dur, 1.6); // breathes out to silence as the next chord comes
            double v = 0.0;
            for (double d : {-0.0025, 0.0, 0.0025}) v += std::sin(2.0 * PI * f * (1.0 + d) * t + d * 900.0);
            v = v / 3.0 + 0.08 * std::sin(2.0 * PI * 2.0 * f * t);
            const float x = float(amp * env * v);
            ml.Add(s + i, x * float(1.0 - pan));
            mr.Add(s + i, x * float(1.0 + pan));
        }
    };
    auto bass = [&](double t0, double dur, int note, double amp) {
        const size_t s = At(t0), n = At(dur + 0.8);
        const double f = Midi(note);
        for (size_t i = 0; i < n; ++i) {
            const double t = double(i) / RATE;
            double env = Rise(t, 0.03) * (0.55 + 0.45 * std::exp(-t / 0.6));
            if (t > dur) env *= std::exp(-(t - dur) / 0.15);
            const float x =
                float(amp * env * (std::sin(2.0 * PI * f * t) + 0.15 * std::sin(4.0 * PI * f * t)));
            ml.Add(s + i, x);
            mr.Add(s + i, x);
        }
    };
    auto pluck = [&](double t0, int note, double amp, double pan, double decay) {
        Buf tmp(At(decay * 6.0), 0.0f);
        Mallet(Mix{tmp}, 0.0, Midi(note), decay, 1.0, 0.18);
        const size_t s = At(t0);
        for (size_t i = 0; i < tmp.size(); ++i) {
            ml.Add(s + i, float(amp * tmp[i] * (1.0 - pan)));
            mr.Add(s + i, float(amp * tmp[i] * (1.0 + pan)));
        }
    };

    for (int bar2 = 0; bar2 < 8; ++bar2) {
        const Chord& c = chords[bar2 % 4];
        const double t0 = bar2 * 8 * beat;
        for (size_t k = 0; k < c.pad.size(); ++k)
            pad(t0, 8 * beat, c.pad[k], 0.085, (double(k) / double(c.pad.size() - 1) - 0.5) * 0.6);
        bass(t0, 4 * beat - 0.05, c.bass, 0.2);
        bass(t0 + 4 * beat, 3.5 * beat, c.bass, 0.15);
        // The arpeggio: eighth notes, thinner in the first pass, fuller in the second.
        const double keep = bar2 < 4 ? 0.55 : 0.8;
        for (int e = 0; e < 16; ++e) {
            if (rng.Uni() > keep && e % 4 != 0) continue;
            const int note = c.arp[size_t(e % 8)] + (e >= 8 && rng.Uni() < 0.25 ? 12 : 0);
            const double pan = (e % 2 ? 0.35 : -0.35) * rng.Range(0.5, 1.0);
            pluck(t0 + e * 0.5 * beat + rng.Range(0.0, 0.008), note, 0.11 * rng.Range(0.7, 1.0), pan, 0.35);
        }
        // A bell melody over the second half of each pass.
        if (bar2 % 4 >= 2) {
            const int mel[2][4] = {{G5, Bb5, C6, G5}, {F5, Eb5, C5, Bb4}};
            const int* line = mel[bar2 % 2];
            for (int k = 0; k < 4; ++k)
                if (k != 3 || bar2 >= 4) pluck(t0 + (k * 2 + 0.5) * beat, line[k], 0.09, 0.15, 0.7);
        }
    }
    // Bubbles drifting up now and then.
    for (double t = 0.0; t < double(L) / RATE;) {
        t += rng.Range(0.6, 2.4);
        const int notes[] = {C5, Eb5, F5, G5, Bb5, C6};
        const double pan = rng.Range(-0.8, 0.8);
        Buf tmp(At(0.2), 0.0f);
        Bubble(Mix{tmp}, 0.0, Midi(notes[rng.Next() % 6]), rng.Range(3.0, 8.0), rng.Range(0.02, 0.04), 0.06);
        const size_t s = At(t);
        for (size_t i = 0; i < tmp.size(); ++i) {
            ml.Add(s + i, float(tmp[i] * (1.0 - pan)));
            mr.Add(s + i, float(tmp[i] * (1.0 + pan)));
        }
    }

    // Effects over the ring, twice: the second pass starts with the state the first ended in, so its end
    // and its start are one continuous sound. A dotted-eighth echo, low-passed, and the room.
    auto effects = [&](Buf& dry, int side, Buf& out) {
        const size_t echo = BEAT * 3 / 4;
        std::vector<float> line(echo, 0.0f);
        size_t li = 0;
        Svf tone, top;
        Room room(1.0, side * 23.0, 0.82f, 0.4f);
        out.assign(L, 0.0f);
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < L; ++i) {
                const float x = dry[i];
                const float e = line[li];
                line[li] = float(x + 0.38 * tone.Step(e, 2800.0, 0.7).first);
                li = (li + 1) % echo;
                const float wet = room.Step(x + 0.5f * e);
                const float y = float(top.Step(x + 0.35f * e + 0.3f * wet, 8000.0, 0.7).first);
                if (pass == 1) out[i] = y;
            }
    };
    Buf outL, outR;
    effects(left, 0, outL);
    effects(right, 1, outR);
    Buf inter(L * 2);
    for (size_t i = 0; i < L; ++i) {
        inter[2 * i] = outL[i];
        inter[2 * i + 1] = outR[i];
    }
    Normalise(inter, -3.0);
    return inter;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_sounds <content/sounds folder>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path root = argv[1];
    std::error_code ec;
    for (const char* sub : {"se", "bgm", "items"}) fs::create_directories(root / sub, ec);
    // The music is most of the work: it renders and encodes on its own thread while the cues do. Every
    // sound has its own seeded random numbers, so the order of the work changes nothing.
    auto music = std::async(std::launch::async,
                            [&] { return Write(root / "bgm" / "BGM_Calm.ogg", Music(), 2, true); });
    bool ok = true;
    uint32_t seed = 7;
    for (const Cue& c : Cues()) {
        ok = Write(root / "se" / (std::string(c.name) + ".ogg"), RenderCue(c, seed++), 1, true) && ok;
    }
    ok = Write(root / "items" / "GoalTone.wav", GoalTone(), 1, false) && ok;
    ok = music.get() && ok;
    return ok ? 0 : 1;
}
