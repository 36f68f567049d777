// The audio layer rendered through OpenAL's loopback device: levels through the mixer's groups, pitch,
// delayed play, the listener pause, streamed looping, and the silent clock without a device.

#include "engine/audio/Audio.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>
#include <vector>

using namespace engine;

namespace {

constexpr int RATE = 44100;
constexpr float PI = 3.14159265f;

// The length is cut to whole samples and the phase starts at zero, so 0.5 s gives 22050 samples,
// the first of them silent.
std::vector<float> Sine(float hz, float seconds, float amp = 0.5f) {
    std::vector<float> s(size_t(seconds * RATE));
    for (size_t i = 0; i < s.size(); ++i) s[i] = amp * std::sin(2.0f * PI * hz * float(i) / RATE);
    return s;
}

struct AudioLoopback : ::testing::Test {
    void SetUp() override {
        // World, mixer and listener pause are static and outlive a test, so they are put back to a
        // known state before the loopback device opens.
        World::Reset();
        AudioMixer::Reset();
        Audio::SetListenerPause(false);
        ASSERT_TRUE(Audio::InitLoopback(RATE));
    }
    void TearDown() override {
        World::Reset();
        Audio::Shutdown();
        Audio::SetListenerPause(false);
        AudioMixer::Reset();
    }

    // Renders seconds of the mix in 10 ms steps (one audio update per step); returns the left channel.
    static std::vector<float> Render(float seconds) {
        // One step is 441 frames, exactly the 0.01 s passed to Update, so the audio clock and the
        // rendered sound stay together. The buffer is interleaved stereo and needs two floats per
        // frame. A length that is no multiple of 10 ms is rounded up to a whole step.
        const int step = RATE / 100;
        std::vector<float> left, buf(size_t(step) * 2);
        for (int done = 0; done < int(seconds * RATE); done += step) {
            Audio::Update(0.01f);
            Audio::RenderLoopback(buf.data(), step);
            for (int i = 0; i < step; ++i) left.push_back(buf[size_t(i) * 2]);
        }
        return left;
    }
    // The end is clamped to the vector, so the default means up to the last sample. An empty range
    // gives 0 instead of a division by zero.
    static float Rms(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
        to = std::min(to, s.size());
        double sum = 0.0;
        for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
        return to > from ? float(std::sqrt(sum / double(to - from))) : 0.0f;
    }
    // The floor keeps log10 away from zero: silence gives -180 dB rather than minus infinity. A
    // ratio of 0.5 gives -6.02 dB.
    static float Db(float ratio) { return 20.0f * std::log10(std::max(ratio, 1e-9f)); }
    // Strength of one frequency (Goertzel), for telling two tones apart in one mix.
    static float Tone(const std::vector<float>& s, float hz, size_t from, size_t to) {
        const float w = 2.0f * PI * hz / RATE, c = 2.0f * std::cos(w);
        float s1 = 0.0f, s2 = 0.0f;
        for (size_t i = from; i < to; ++i) {
            float s0 = s[i] + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        // Dividing by the length makes the result independent of the window: a sine of amplitude A
        // gives about A/2, so 0.3 reads as roughly 0.15 at unit gain.
        return std::sqrt(s1 * s1 + s2 * s2 - c * s1 * s2) / float(to - from);
    }
    // Dominant frequency from rising zero crossings.
    static float Frequency(const std::vector<float>& s, size_t from, size_t to) {
        int first = -1, last = -1, n = 0;
        for (size_t i = from + 1; i < to; ++i)
            if (s[i - 1] < 0.0f && s[i] >= 0.0f) {
                if (first < 0) first = int(i);
                last = int(i);
                ++n;
            }
        // Between n crossings lie n - 1 whole periods. With fewer than two crossings there is no
        // period to measure, and the result is 0.
        return n > 1 ? float(n - 1) * RATE / float(last - first) : 0.0f;
    }
    // Loops by default, so that a render longer than the clip does not run into silence.
    static AudioSource* Source(std::shared_ptr<AudioClip> clip, MixGroup g, bool loop = true) {
        AudioSource* s = GameObject::Create("Src")->AddComponent<AudioSource>();
        s->SetClip(std::move(clip));
        s->outputGroup = g;
        s->loop = loop;
        return s;
    }
};

TEST_F(AudioLoopback, LevelFollowsVolumeGroupAndMixerParameters) {
    auto tone = AudioClip::FromSamples(Sine(440.0f, 1.0f), RATE);
    AudioSource* ref = Source(tone, MixGroup::UI);
    ref->Play();
    // The first 0.1 s is skipped, so the start of playback does not weigh on the level. Later
    // cases are measured against this value, which cancels whatever fixed gain the device applies.
    const float unity = Rms(Render(0.3f), RATE / 10);
    // Stops here if the reference is close to silent, since the ratios below would mean nothing.
    ASSERT_GT(unity, 0.05f);
    ref->Stop();

    struct Case {
        const char* what;
        MixGroup group;
        float volume;
        std::vector<std::pair<const char*, float>> params;
        float expectDb; // -100: silent
    };
    // Gains add up in decibels. Volume 0.5 is -6.02 dB, and with -6 and -4 from the mixer that
    // makes -16.02; volume 0.25 is -12.04 dB, and a slider at +6 brings it to -6.04.
    const Case cases[] = {
        {"half volume", MixGroup::UI, 0.5f, {}, -6.02f},
        {"effect slider 0.5 on UI", MixGroup::UI, 1.0f, {{"VolSE", -15.0f}}, -15.0f},
        {"effect slider on level sounds", MixGroup::LV, 1.0f, {{"VolSE", -15.0f}}, -15.0f},
        {"level fade leaves UI", MixGroup::UI, 1.0f, {{"VolLV", -40.0f}}, 0.0f},
        {"level fade", MixGroup::LV, 1.0f, {{"VolLV", -20.0f}}, -20.0f},
        {"effect slider leaves music", MixGroup::BGM, 1.0f, {{"VolSE", -30.0f}}, 0.0f},
        {"music slider and ad scale add up",
         MixGroup::BGM,
         0.5f,
         {{"VolBGM", -6.0f}, {"VolAD", -4.0f}},
         -16.02f},
        {"slider above 1 amplifies", MixGroup::UI, 0.25f, {{"VolSE", 6.0f}}, -6.04f},
        {"ad silencing", MixGroup::LV, 1.0f, {{"VolAD", -80.0f}}, -100.0f},
    };
    for (const Case& c : cases) {
        // Without the reset, parameters from the previous case would carry over into this one.
        AudioMixer::Reset();
        for (auto [n, v] : c.params) ASSERT_TRUE(AudioMixer::SetFloat(n, v)) << n;
        AudioSource* s = Source(tone, c.group);
        s->volume = c.volume;
        s->Play();
        const float rms = Rms(Render(0.3f), RATE / 10);
        // The source loops, so it would still be heard in the next case if it were not stopped.
        s->Stop();
        // Expects true silence, not just 80 dB less: a sine of amplitude 0.5 has an rms of about
        // 0.35, and a plain -80 dB would leave about 3.5e-5, above this limit.
        if (c.expectDb < -99.0f)
            EXPECT_LT(rms, 1e-5f) << c.what;
        else
            EXPECT_NEAR(Db(rms / unity), c.expectDb, 1.0f) << c.what;
    }
    EXPECT_FALSE(AudioMixer::SetFloat("NoSuchParam", 0.0f));
}

TEST_F(AudioLoopback, PitchScalesTheDominantFrequency) {
    auto tone = AudioClip::FromSamples(Sine(440.0f, 1.0f), RATE);
    struct Case {
        float pitch, pitchLV, ratio;
    };
    // The source's pitch and the group's pitch multiply. 1.259921 is four equal-tempered
    // semitones, 2 to the power 4/12.
    for (Case c : {Case{1.0f, 1.0f, 1.0f}, Case{1.259921f, 1.0f, 1.259921f}, Case{0.8f, 1.0f, 0.8f},
                   Case{1.0f, 1.5f, 1.5f}}) {
        AudioMixer::Reset();
        AudioMixer::SetFloat("PitchLV", c.pitchLV);
        AudioSource* s = Source(tone, MixGroup::LV);
        s->pitch = c.pitch;
        s->Play();
        std::vector<float> out = Render(0.5f);
        s->Stop();
        // Measured after the first 0.05 s; the tolerance of 0.01 is 4.4 Hz at this tone.
        EXPECT_NEAR(Frequency(out, RATE / 20, out.size()) / 440.0f, c.ratio, 0.01f) << c.pitch;
    }
}

TEST_F(AudioLoopback, DelayedPlayStartsAfterTheDelayAndAnOffsetStartsInside) {
    auto tone = AudioClip::FromSamples(Sine(440.0f, 1.0f), RATE);
    AudioSource* s = Source(tone, MixGroup::UI, false);
    s->PlayDelayed(0.25f);
    // A source waiting out its delay already counts as playing.
    EXPECT_TRUE(s->IsPlaying());
    std::vector<float> out = Render(0.5f);
    size_t onset = 0;
    while (onset < out.size() && std::fabs(out[onset]) < 1e-4f) ++onset;
    // The tolerance of 15 ms leaves room for the 10 ms steps in which Render advances the sound.
    EXPECT_NEAR(float(onset) / RATE, 0.25f, 0.015f);

    // Starting 0.8 s into a 1 s clip: it ends 0.2 s later.
    s->SetTime(0.8f);
    s->Play();
    std::vector<float> rest = Render(0.4f);
    EXPECT_GT(Rms(rest, 0, RATE / 10), 0.05f);
    // Looks from 0.25 s onward, 0.05 s after the expected end, so step rounding cannot disturb it.
    EXPECT_LT(Rms(rest, RATE / 4, rest.size()), 1e-5f);
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioLoopback, ListenerPauseHoldsLevelSoundsAndLeavesUiAndMusic) {
    // The sounds use different frequencies, so Tone can tell from a single mix which of them is
    // heard.
    AudioSource* lv = Source(AudioClip::FromSamples(Sine(660.0f, 1.0f, 0.3f), RATE), MixGroup::LV);
    AudioSource* ui = Source(AudioClip::FromSamples(Sine(440.0f, 1.0f, 0.3f), RATE), MixGroup::UI);
    ui->ignoreListenerPause = true;
    lv->Play();
    ui->Play();
    std::vector<float> both = Render(0.3f);
    // The window leaves out the first 0.1 s, where the pause or its end takes effect. The later
    // renders of 0.3 s have the same length, so the same bounds fit them.
    const size_t a = RATE / 10, b = both.size();
    EXPECT_GT(Tone(both, 660.0f, a, b), 0.05f);
    EXPECT_GT(Tone(both, 440.0f, a, b), 0.05f);

    Audio::SetListenerPause(true);
    std::vector<float> paused = Render(0.3f);
    EXPECT_LT(Tone(paused, 660.0f, a, b), 0.002f);
    EXPECT_GT(Tone(paused, 440.0f, a, b), 0.05f);
    EXPECT_TRUE(lv->IsPlaying()) << "held, not ended";

    // A level sound asked for during the pause waits for its end.
    AudioSource* late = Source(AudioClip::FromSamples(Sine(880.0f, 1.0f, 0.3f), RATE), MixGroup::LV);
    late->Play();
    EXPECT_LT(Tone(Render(0.2f), 880.0f, 0, RATE / 5), 0.002f);

    Audio::SetListenerPause(false);
    std::vector<float> again = Render(0.3f);
    EXPECT_GT(Tone(again, 660.0f, a, b), 0.05f);
    EXPECT_GT(Tone(again, 880.0f, a, b), 0.05f);
}

TEST_F(AudioLoopback, StreamedFileLoopsWithoutAGap) {
    namespace fs = std::filesystem;
    // The process id in the name keeps parallel runs from sharing the file.
    const fs::path file = fs::temp_directory_path() / ("dd_stream_" + std::to_string(::getpid()) + ".wav");
    {
        SF_INFO info{};
        info.samplerate = RATE;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        std::vector<float> s = Sine(441.0f, 0.3f); // whole periods: the loop point is seamless
        sf_writef_float(f, s.data(), sf_count_t(s.size()));
        sf_close(f);
    }
    AudioSource* s = GameObject::Create("Music")->AddComponent<AudioSource>();
    s->clip.path = file.string(); // an absolute path resolves to itself
    s->stream = true;
    s->loop = true;
    s->outputGroup = MixGroup::BGM;
    s->Play();
    // 1.5 s covers the 0.3 s file five times over, so the loop point is passed repeatedly.
    std::vector<float> out = Render(1.5f);
    // Each 20 ms window of 882 samples is judged alone, because a level taken over the whole
    // render would hide a short dropout.
    for (size_t from = RATE / 20; from + RATE / 50 <= out.size(); from += RATE / 50)
        ASSERT_GT(Rms(out, from, from + RATE / 50), 0.2f) << "gap at " << float(from) / RATE << " s";
    EXPECT_TRUE(s->IsPlaying());
    s->Stop();
    fs::remove(file);
}

TEST(AudioSilent, WithoutADeviceSoundsKeepTheirTimeAndEnd) {
    World::Reset();
    // Shuts down whatever an earlier test may have opened, so that time is advanced by Update
    // alone.
    Audio::Shutdown();
    ASSERT_FALSE(Audio::HasDevice());
    AudioSource* s = GameObject::Create("Src")->AddComponent<AudioSource>();
    s->SetClip(AudioClip::FromSamples(std::vector<float>(RATE / 2, 0.1f), RATE)); // 0.5 s
    s->PlayDelayed(0.2f);
    // The sound lasts 0.2 s of delay plus 0.5 s of clip. It must still play through 0.6 s, and the
    // 20 steps that follow reach 0.8 s, so the end at 0.7 s has a margin of 0.1 s on both sides.
    for (int i = 0; i < 60; ++i) {
        Audio::Update(0.01f);
        ASSERT_TRUE(s->IsPlaying()) << i;
    }
    for (int i = 0; i < 20; ++i) Audio::Update(0.01f);
    EXPECT_FALSE(s->IsPlaying());

    // A missing file plays nothing and says so, never fails.
    AudioSource* m = GameObject::Create("Missing")->AddComponent<AudioSource>();
    m->clip.path = "sounds/none/Nothing.wav";
    m->Play();
    EXPECT_FALSE(m->IsPlaying());
    World::Reset();
}

} // namespace
