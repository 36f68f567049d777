// The sound manager: slider decibels, channels skipped at volume 0, pitch steps, clip choice, negative
// delays, pooled emitters, the pause of level sounds, the forced clear, and (through OpenAL's loopback
// device) a cue's level under the effect slider and the music's fade-in.

#include "../core/GameFixture.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "game/services/SoundM.h"

#include <cmath>
#include <set>

using namespace engine;
using Ruvo::Sound::AuCon;
using Ruvo::Sound::MusicBGM;
using Ruvo::Sound::PlayTyp;
using Ruvo::Sound::SoundM;
using Ruvo::Sound::SoundVolM;

namespace {

constexpr int RATE = 44100;

// The mixer and the listener pause are static and outlast the scene, so they are reset on both
// sides of a test. SoundM is made last, once they are in a known state.
struct Sound : GameFixture {
    SoundM* sm = nullptr;
    void SetUp() override {
        GameFixture::SetUp();
        AudioMixer::Reset();
        Audio::SetListenerPause(false);
        sm = GameObject::Create("Sound")->AddComponent<SoundM>();
    }
    void TearDown() override {
        GameFixture::TearDown();
        Audio::Shutdown();
        Audio::SetListenerPause(false);
        AudioMixer::Reset();
    }
    // A cue made in code, its clips all the shipped gem sound.
    AuCon* Cue(const char* name, int clips) {
        GameObject* g = GameObject::Create(name);
        AuCon* c = g->AddComponent<AuCon>();
        for (int i = 0; i < clips; ++i) c->Clips.push_back({"sounds/se/SE_HitGem.ogg"});
        // Init comes after the clips are in, and a test that later changes PitchScale calls it
        // again.
        c->Init();
        return c;
    }
    int ActiveEmitters() const {
        int n = 0;
        for (const auto& e : sm->Emitters()) n += e && e->ActiveSelf() ? 1 : 0;
        return n;
    }
    AudioSource* LastSource() const {
        // The back of the pool is the emitter created last, not always the one played last: when
        // an earlier emitter is reused, this still returns the back one. Null before the first
        // sound.
        return sm->Emitters().empty() ? nullptr : sm->Emitters().back()->GetComponent<AudioSource>();
    }
    static float Param(const char* n) {
        float v = 0.0f;
        AudioMixer::GetFloat(n, v);
        return v;
    }
};

TEST_F(Sound, SlidersSetTheMixerAndAtZeroNothingIsEmitted) {
    struct Case {
        float v, db;
    };
    // Above zero the expected values follow 30v - 30, so 0.5 gives -15 and 0.001 gives -29.97. At
    // 1.5 that would be 15, but the level stops at 5; at 0 it drops to -80. The slider itself
    // reads back unclamped.
    for (Case c : {Case{0.0f, -80.0f}, Case{0.5f, -15.0f}, Case{1.0f, 0.0f}, Case{0.001f, -29.97f},
                   Case{1.5f, 5.0f}}) {
        sm->SetSliderVal(0, c.v);
        sm->SetSliderVal(1, c.v);
        EXPECT_NEAR(Param("VolSE"), c.db, 1e-3f) << c.v;
        EXPECT_NEAR(Param("VolBGM"), c.db, 1e-3f) << c.v;
        EXPECT_EQ(sm->GetSliderVal(0), c.v);
        EXPECT_EQ(sm->GetSliderVal(1), c.v);
    }
    AuCon* gem = SoundM::AuCon("SE_HitGem");
    ASSERT_NE(gem, nullptr);
    sm->SetVolSE(0.0f);
    sm->SetVolBG(1.0f);
    gem->PlaySE_LV(glm::vec3(0.0f), 1, 1, 0);
    gem->PlaySE_UI(1, 1, 0);
    EXPECT_TRUE(sm->Emitters().empty()) << "no level or UI sound at effect volume 0";
    EXPECT_EQ(SoundM::CountOf("SE_HitGem"), 2) << "still asked for (traced)";
    gem->PlaySE_BG(glm::vec3(0.0f), 1, 1, 0);
    EXPECT_EQ(sm->Emitters().size(), 1u);
    sm->SetVolSE(1.0f);
    sm->SetVolBG(0.0f);
    Frames(1);
    gem->PlaySE_BG(glm::vec3(0.0f), 1, 1, 0);
    // The one active emitter is the earlier ambient sound, still inside its clip; a second would
    // mean the silenced one got through.
    EXPECT_EQ(ActiveEmitters(), 1) << "no ambient sound at music volume 0";
}

TEST_F(Sound, ChannelsPitchStepsAndVolumeByPitch) {
    AuCon* c = Cue("SE_Test", 1);
    c->PitchScale = {0, 4, 7};
    c->Init();
    std::set<int> seen;
    for (int i = 0; i < 60; ++i) {
        c->PlaySE_LV(glm::vec3(0.1f, 0.0f, 0.0f), 0.8f, 1.0f, 0.0f);
        AudioSource* s = LastSource();
        const float p = s->pitch;
        // A step of n semitones multiplies the pitch by 2^(n/12): 4 gives 1.259921 and 7 gives
        // 1.498307. Any other pitch becomes -1 and fails the test.
        const int step = std::fabs(p - 1.0f) < 1e-4f        ? 0
                         : std::fabs(p - 1.259921f) < 1e-4f ? 4
                         : std::fabs(p - 1.498307f) < 1e-4f ? 7
                                                            : -1;
        ASSERT_NE(step, -1) << p;
        seen.insert(step);
        // Higher pitches are played softer: at step 7 the volume is 0.8 / (1.498307 * 0.7 + 0.3),
        // about 0.593, against 0.8 at step 0.
        EXPECT_NEAR(s->volume, 0.8f / (p * 0.7f + 0.3f), 1e-5f);
        EXPECT_EQ(s->outputGroup, MixGroup::LV);
        EXPECT_FALSE(s->ignoreListenerPause);
        EXPECT_EQ(s->spatialBlend, 0.5f);
        Frames(1);
        // Clearing switches the emitter off for the next play to reuse, so LastSource stays the
        // one just played.
        sm->ForceClear_LV();
    }
    EXPECT_EQ(seen, (std::set<int>{0, 4, 7}));

    c->PitchScale.clear();
    c->Init();
    c->PlaySE_UI(1, 1, 0);
    EXPECT_EQ(LastSource()->outputGroup, MixGroup::UI);
    EXPECT_TRUE(LastSource()->ignoreListenerPause);
    EXPECT_EQ(LastSource()->spatialBlend, 0.0f);
    c->PlaySE_BG(glm::vec3(0.0f), 1, 1, 0);
    EXPECT_EQ(LastSource()->outputGroup, MixGroup::BGM);
    EXPECT_EQ(LastSource()->spatialBlend, 0.9f);
}

TEST_F(Sound, TwoClipsNeverRepeatAndPlayAllPlaysEvery) {
    AuCon* c = Cue("SE_Two", 2);
    int last = -1;
    for (int i = 0; i < 40; ++i) {
        c->PlaySE_UI(1, 1, 0);
        // With two clips, never repeating means strict turns.
        EXPECT_NE(c->LastIdx(), last);
        last = c->LastIdx();
    }
    sm->ForceClear_LV();
    const size_t before = sm->Emitters().size();
    c->IsPlayAll = true;
    c->Mute = false;
    // ForceClear_LV leaves UI sounds alone, so the emitters are switched off by hand to count from
    // zero.
    for (auto& e : sm->Emitters()) e->SetActive(false);
    c->PlaySE_UI(1, 1, 0);
    EXPECT_EQ(ActiveEmitters(), 2);
    EXPECT_EQ(sm->Emitters().size(), before) << "switched-off emitters are reused";
    c->Mute = true;
    c->PlaySE_UI(1, 1, 0);
    EXPECT_EQ(ActiveEmitters(), 2);
}

TEST_F(Sound, ANegativeDelayStartsInsideAndEmittersSwitchOffWhenDone) {
    AuCon* gem = SoundM::AuCon("SE_HitGem");
    gem->PlaySE_UI(1, 1, -0.2f);
    AudioSource* s = LastSource();
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_NEAR(s->Time(), 0.2f, 1e-3f);
    Frames(20); // 0.33 s
    EXPECT_TRUE(s->gameObject()->ActiveSelf());
    Frames(50); // past the clip's 1 s, started 0.2 s in
    EXPECT_FALSE(s->gameObject()->ActiveSelf());
    gem->PlaySE_UI(1, 1, 0.5f);
    EXPECT_EQ(sm->Emitters().size(), 1u) << "reused";
    EXPECT_TRUE(LastSource()->IsPlaying()) << "waiting for its delay counts as playing";
}

TEST_F(Sound, TimeScaleZeroFadesAndPausesLevelSoundsThenResumes) {
    Frames(1); // the manager starts
    AuCon* gem = SoundM::AuCon("SE_HitGem");
    gem->PlaySE_LV(glm::vec3(0.0f), 1, 1, 0);
    AudioSource* lv = LastSource();
    gem->PlaySE_UI(1, 1, 0);
    AudioSource* ui = LastSource();
    TimeM::SetScalePause(0.0f);
    // The fade to -40 dB is over within 24 frames, 0.4 s, and the listener is paused only at its
    // end, so after 10 frames the level is on its way down and nothing is held yet.
    Frames(10); // 0.17 s
    EXPECT_LT(Param("VolLV"), -5.0f);
    EXPECT_GT(Param("VolLV"), -35.0f);
    EXPECT_FALSE(Audio::ListenerPause());
    Frames(14);
    EXPECT_NEAR(Param("VolLV"), -40.0f, 1e-3f);
    EXPECT_TRUE(Audio::ListenerPause());
    const float t = lv->Time();
    Frames(60);
    EXPECT_TRUE(lv->gameObject()->ActiveSelf()) << "a held level sound keeps its emitter";
    EXPECT_NEAR(lv->Time(), t, 1e-4f) << "held where it was";
    EXPECT_FALSE(ui->gameObject()->ActiveSelf()) << "the UI sound played on and ended";
    TimeM::SetScalePause(1.0f);
    // Resuming lifts the pause at once, before a frame runs, and the level fades back up
    // afterwards.
    EXPECT_FALSE(Audio::ListenerPause());
    Frames(3);
    EXPECT_GT(lv->Time(), t) << "going on from where it was";
    Frames(21);
    EXPECT_NEAR(Param("VolLV"), 0.0f, 1e-3f);
}

TEST_F(Sound, ForceClearStopsLevelSoundsOnly) {
    AuCon* gem = SoundM::AuCon("SE_HitGem");
    gem->PlaySE_LV(glm::vec3(0.0f), 1, 1, 0);
    GameObject* lv = sm->Emitters().back().Get();
    gem->PlaySE_UI(1, 1, 0);
    GameObject* ui = sm->Emitters().back().Get();
    Audio::SetListenerPause(true);
    sm->ForceClear_LV();
    EXPECT_FALSE(Audio::ListenerPause());
    EXPECT_FALSE(lv->ActiveSelf());
    EXPECT_TRUE(ui->ActiveSelf());
}

TEST_F(Sound, AdAndPauseScalesSilenceEverything) {
    SoundVolM* vol = GameObject::Create("Vol")->AddComponent<SoundVolM>();
    vol->SetVolAD(0.0f);
    EXPECT_EQ(Param("VolAD"), -80.0f);
    vol->SetVolPause(0.0f);
    vol->SetVolAD(1.0f);
    // The two scales act together: one at 0 is enough for silence, even with the other at 1. With
    // the pause at 1, an ad scale of 0.5 lands halfway, at 80 * 0.5 - 80 = -40 dB.
    EXPECT_EQ(Param("VolAD"), -80.0f) << "the pause still holds it";
    vol->SetVolPause(1.0f);
    EXPECT_EQ(Param("VolAD"), 0.0f);
    vol->SetVolAD(0.5f);
    EXPECT_EQ(Param("VolAD"), -40.0f);
}

// Renders the mix in step with frames of 1/60 s; returns the left channel.
std::vector<float> RenderFrames(int frames) {
    // 735 sample frames per game frame; the buffer is interleaved stereo, hence twice that, and
    // the even entries are the left channel.
    const int step = RATE / 60;
    std::vector<float> buf(size_t(step) * 2), left;
    for (int i = 0; i < frames; ++i) {
        // The game steps first, so volumes set in this frame are heard in the samples rendered for
        // it.
        GameFixture::Frames(1);
        Audio::RenderLoopback(buf.data(), step);
        for (int k = 0; k < step; ++k) left.push_back(buf[size_t(k) * 2]);
    }
    return left;
}

// to must be greater than from and no larger than s.size(), since the sum is divided by their
// difference.
float Rms(const std::vector<float>& s, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return float(std::sqrt(sum / double(to - from)));
}

TEST_F(Sound, ThroughTheSpeakersACueFollowsTheEffectSliderAndTheMusicFadesIn) {
    ASSERT_TRUE(Audio::InitLoopback(RATE));
    // One long tone as the cue's clip, so its level can be measured.
    std::vector<float> tone(RATE * 2);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.3f * std::sin(2.0f * 3.14159265f * 523.25f * float(i) / RATE);
    auto clip = AudioClip::FromSamples(tone, RATE);
    float level[2];
    for (int k = 0; k < 2; ++k) {
        sm->SetVolSE(k == 0 ? 1.0f : 0.5f);
        sm->PlaySE(PlayTyp::UI, clip, 128, glm::vec3(0.0f), 1.0f, 1.0f, 0.0f);
        std::vector<float> out = RenderFrames(30);
        // Thirty frames are 0.5 s of sound; the first 0.1 s is left out so the start does not
        // weigh on the level.
        level[k] = Rms(out, RATE / 10, out.size());
        // The tone lasts 2 s, so without this it would sound on into the second measurement.
        sm->Emitters().back()->SetActive(false);
    }
    EXPECT_NEAR(20.0f * std::log10(level[1] / level[0]), -15.0f, 1.0f);

    // The shipped music, faded in over FadeInDur to AimVol.
    GameObject* g = GameObject::Create("BGM");
    // Kept off until the clip, loop and FadeInDur are set, so that the music starts with them in
    // place.
    g->SetActive(false);
    AudioSource* src = g->AddComponent<AudioSource>();
    src->clip.path = "sounds/bgm/BGM_Calm.ogg";
    src->stream = true;
    src->loop = true;
    MusicBGM* bgm = g->AddComponent<MusicBGM>();
    bgm->FadeInDur = 1.0f;
    g->SetActive(true);
    std::vector<float> out = RenderFrames(90);
    // A quarter of a second; the 90 frames fill exactly six. a, b and c lie inside the 1 s fade,
    // and d covers the half second after it, when the volume has reached AimVol.
    const size_t q = size_t(RATE) / 4;
    const float a = Rms(out, 0, q), b = Rms(out, q, 2 * q), c = Rms(out, 3 * q, 4 * q),
                d = Rms(out, 4 * q, 6 * q);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_GT(d, 0.01f);
    EXPECT_NEAR(src->volume, bgm->AimVol, 1e-6f);
    g->SetActive(false);
}

} // namespace

#include "../persistence/PersistFixture.h"
#include "game/persistence/PrefsM.h"

namespace {

struct SoundSave : PersistFixture {};

TEST_F(SoundSave, TheSlidersStartFromTheSaveDataAndAreWrittenBack) {
    PrefsM* prefs = Launch();
    prefs->Dat->dvc.VolSE = 0.5f;
    prefs->Dat->dvc.VolBG = 0.0f;
    // SoundM is added after the save data is set, as it takes its volumes from there when it
    // starts.
    SoundM* sm = GameObject::Create("Sound")->AddComponent<SoundM>();
    EXPECT_EQ(SoundM::VolSE(), 0.5f);
    EXPECT_EQ(SoundM::VolBG(), 0.0f);
    float db = 0.0f;
    AudioMixer::GetFloat("VolSE", db);
    EXPECT_NEAR(db, -15.0f, 1e-4f);
    AudioMixer::GetFloat("VolBGM", db);
    EXPECT_EQ(db, -80.0f);
    sm->SetSliderVal(0, 0.8f);
    // Index 7 reaches the music slider, as 1 does, and is not rejected.
    sm->SetSliderVal(7, 1.0f);
    EXPECT_EQ(prefs->Dat->dvc.VolSE, 0.8f);
    EXPECT_EQ(prefs->Dat->dvc.VolBG, 1.0f);
    // The mixer is static, so the levels set here would otherwise carry over to later tests.
    AudioMixer::Reset();
}

} // namespace
