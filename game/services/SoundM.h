#pragma once
// The game's sound: a library of named cues (AuCon, listed by an AuConList asset) played through pooled
// one-shot emitters on three channels, the effect and music volumes, the pause of level sounds, the music
// player (MusicBGM) and the master scale for advertisements and the pause (SoundVolM).
//
// Channels and mixer groups (engine/audio): LV sounds go to group LV (obey the global listener pause, are
// faded and paused with the game, stopped by a forced level change); UI sounds to group UI (flat, never
// paused); BG3D sounds to group BGM (ambient, never paused). Mixer parameters in decibels: "VolSE" (effect
// slider: groups UI and LV), "VolBGM" (music slider), "VolLV" (the pause fade of level sounds), "VolAD"
// (everything: advertisements and the pause screen).
//
// Every cue asked to play is traced as "se <cue>" and kept in Log (tests read it), even when the effect
// volume is 0 and no emitter is used.
// Layering: game/services builds on game/core, game/persistence and the engine.

#include "engine/audio/Audio.h"
#include "engine/core/Reflect.h"
#include "game/core/HCallback.h"
#include "game/core/StonBase.h"

#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioClip;
class AudioSource;
} // namespace engine

namespace Ruvo::Sound {

// The channel of a play.
enum class PlayTyp : int32_t { LV = 0, UI = 1, BG3D = 2 };
using SEType = PlayTyp;

// One named cue (its object's name, "SE_HitGem"): clips with volume, pitch, randomisation and musical
// pitch steps.
class AuCon : public engine::Component {
public:
    bool Mute = false;
    bool IsPlayAll = false; // every clip at once instead of one
    int Priority = 128;
    float Volume = 1.0f;
    float Pitch = 1.0f;
    float RandVol = 0.0f; // relative spread, r in [-1, 1]: Volume * (1 + r * RandVol)
    float RandPit = 0.0f;
    std::vector<int> PitchScale; // semitone steps; each play picks one
    float Delay = 0.0f;          // seconds added to every play's delay
    std::vector<engine::AssetRef> Clips;

    const std::string& Name() const;
    // Prepares the pitch steps.
    void Init() { setPitScale(); }

    // vol and pit multiply the cue's own settings (1 = as set); delay in seconds (negative: start that far
    // into the clip).
    void PlaySE(PlayTyp typ, glm::vec3 pos, float vol, float pit, float delay);
    void PlaySE_LV(glm::vec3 pos, float vol, float pit, float delay) {
        PlaySE(PlayTyp::LV, pos, vol, pit, delay);
    }
    void PlaySE_UI(float vol, float pit, float delay) {
        PlaySE(PlayTyp::UI, glm::vec3(0.0f), vol, pit, delay);
    }
    void PlaySE_BG(glm::vec3 pos, float vol, float pit, float delay) {
        PlaySE(PlayTyp::BG3D, pos, vol, pit, delay);
    }

    // The decoded clip i (loaded on first use), or null when it is missing or broken.
    std::shared_ptr<engine::AudioClip> Clip(size_t i);
    const std::vector<float>& PitchAry() const { return _pitchAry; }
    int LastIdx() const { return _lastIdx; }

    static void Reflect(engine::TypeBuilder<AuCon>& b);

private:
    void setPitScale();
    int pickClip();
    bool _usePitScale = false;
    std::vector<float> _pitchAry;
    int _lastIdx = -1;
    std::vector<std::shared_ptr<engine::AudioClip>> _loaded;
};

// The ordered list of cues: every AuCon on this object's children, in order.
class AuConList : public engine::Component {
public:
    std::vector<AuCon*> AuList() const;
    static void Reflect(engine::TypeBuilder<AuConList>&) {}
};

class MusicBGM;

class SoundM : public StonComponent<SoundM> {
public:
    // A cue asked to play (the log tests read).
    struct Played {
        std::string name;
        PlayTyp typ = PlayTyp::LV;
        glm::vec3 pos{0.0f};
        float vol = 1.0f;
        float pit = 1.0f;
        float delay = 0.0f;
    };

    engine::TemplateRef Tpl{"templates/sound/SEEmitter.json"}; // one AudioSource + AutoDeactiveOnAudioStopped
    engine::TemplateRef SoundList{"sounds/SoundList.json"};    // the cue library (an AuConList)
    engine::Ref<MusicBGM> BGMM;
    engine::MixGroup MixGrpLV = engine::MixGroup::LV;
    engine::MixGroup MixGrpUI = engine::MixGroup::UI;
    engine::MixGroup MixGrpBGM = engine::MixGroup::BGM;

    // The cue of that name, or null when unknown (or no sound manager exists).
    static Ruvo::Sound::AuCon* AuCon(const std::string& name);

    // Effect and music volumes 0..1 (the sliders); 1 without a manager. Setting stores the value in the save
    // data and sets the mixer parameter.
    static float VolSE() { return ST() ? ST()->_volSE : 1.0f; }
    void SetVolSE(float v);
    static float VolBG() { return ST() ? ST()->_volBG : 1.0f; }
    void SetVolBG(float v);
    // Slider decibels: -80 for 0, -30 + 30 v below 1, 10 (v - 1) from 1.
    static float SliderDb(float v);
    // The slider value interface: id 0 the effect volume, any other the music volume.
    float GetSliderVal(int id) const { return id == 0 ? _volSE : _volBG; }
    void SetSliderVal(int id, float v) {
        if (id == 0)
            SetVolSE(v);
        else
            SetVolBG(v);
    }

    // Emits a clip on a pooled emitter at pos (local to the emitter's parent).
    void PlaySE(PlayTyp type, const std::shared_ptr<engine::AudioClip>& clip, int prio, glm::vec3 pos,
                float vol, float pitch, float delay);

    // Level sounds: fade out and pause with the game, resume and fade back, stop them all.
    void Pause_LV();
    void Resume_LV();
    void ForceClear_LV();
    int ForceClearCount() const { return _forceClearCnt; }
    // Every emitter made so far (tests).
    const std::vector<engine::Ref<engine::GameObject>>& Emitters() const { return _emitters; }

    static const std::vector<Played>& Log() { return s_log; }
    static int CountOf(const std::string& name);
    static void ClearLog() { s_log.clear(); }
    static void Record(Played p);

    void Start() override;
    static void Reflect(engine::TypeBuilder<SoundM>& b);

protected:
    void initedSton() override;
    void readySton() override;
    void releaseSton() override;

private:
    void OnTimeScaleChanged(float previous, float now);
    void buildDic();

    float _volSE = 1.0f;
    float _volBG = 1.0f;
    int _forceClearCnt = 0;
    engine::Ref<engine::GameObject> _listObj;
    std::vector<engine::Ref<engine::GameObject>> _emitters;
    static inline std::vector<Played> s_log;
    static inline std::unique_ptr<std::map<std::string, engine::Ref<Ruvo::Sound::AuCon>>> s_auDic;
};

// Switches its emitter off in the first frame its sound is not playing (a held level sound waits).
class AutoDeactiveOnAudioStopped : public engine::Component {
public:
    engine::Ref<engine::AudioSource> Asc;
    void OnCreate() override;
    void LateUpdate() override;
    static void Reflect(engine::TypeBuilder<AutoDeactiveOnAudioStopped>& b);
};

// The music: a looping streamed track that fades in when enabled and out when disabled.
class MusicBGM : public engine::Component {
public:
    engine::Ref<engine::AudioSource> Asc;
    float AimVol = 0.35f;   // playing volume
    float FadeInDur = 4.5f; // seconds of real time

    void VolSliderChanged(float v);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<MusicBGM>& b);
};

// The master scale of everything the game plays: 0 while an advertisement plays or the game is paused.
class SoundVolM : public StonComponent<SoundVolM> {
public:
    float VolAD() const { return _scaleAD; }
    void SetVolAD(float v);
    float VolPause() const { return _scalePause; }
    void SetVolPause(float v);
    static void Reflect(engine::TypeBuilder<SoundVolM>&) {}

protected:
    void initedSton() override {}
    void readySton() override {}
    void releaseSton() override {}

private:
    void apply();
    float _scaleAD = 1.0f;
    float _scalePause = 1.0f;
    float _cur = 1.0f;
};

} // namespace Ruvo::Sound
