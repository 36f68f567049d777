/*
 * Turns a cue name into a playing emitter and keeps the mixer in step with the sliders, the time
 * scale and the master scale. SoundM::AuCon finds the cue in a static dictionary built once from
 * the sound list; the cue logs the request, draws its clip, volume and pitch, and hands them to
 * SoundM::PlaySE, which sets up a reused or new emitter. AutoDeactiveOnAudioStopped switches that
 * emitter off afterwards, which makes it free for the next sound. Fades carry the instance id of
 * their owner, so a new fade first kills the one it replaces.
 */
#include "game/services/SoundM.h"

#include "engine/app/Trace.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/core/PoolM.h"
#include "game/core/TimeM.h"
#include "game/core/TwHelper.h"
#include "game/persistence/PrefsM.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

using namespace engine;

namespace Ruvo::Sound {

namespace {
const bool s_regSoundM = RegisterComponent<SoundM>("SoundM");
const bool s_regAuCon = RegisterComponent<AuCon>("AuCon");
const bool s_regList = RegisterComponent<AuConList>("AuConList");
const bool s_regAuto = RegisterComponent<AutoDeactiveOnAudioStopped>("AutoDeactiveOnAudioStopped");
const bool s_regBgm = RegisterComponent<MusicBGM>("MusicBGM");
const bool s_regVol = RegisterComponent<SoundVolM>("SoundVolM");

// Remembers each message for the whole run, so a broken cue that is played again and again prints
// one line only.
void ReportOnce(const std::string& what) {
    static std::set<std::string> told;
    if (told.insert(what).second) std::fprintf(stderr, "dripdale: %s\n", what.c_str());
}

float SignedRand() {
    return Random::Range(-1.0f, 1.0f);
}

// Looks the source up on the component's own object when the handle is empty and keeps it in asc.
// The result may still be null, so callers test it.
AudioSource* SourceOn(Ref<AudioSource>& asc, Component* self) {
    if (!asc && self->gameObject()) asc = self->gameObject()->GetComponent<AudioSource>();
    return asc.Get();
}

// Both lambdas hold a handle instead of the raw pointer, so a source destroyed during the fade
// reads as 0 and is not written. The fade starts from the volume at hand, and the id lets the
// owner kill it.
TweenHandle FadeVolume(AudioSource* src, float to, float dur, int id) {
    Ref<AudioSource> s = src;
    return Tweens::To([s] { return s ? s->volume : 0.0f; },
                      [s](float v) {
                          if (s) s->volume = v;
                      },
                      to, dur)
        .SetEase(Ease::InOutSine)
        .SetUpdate(true)
        .SetId(id);
}
} // namespace

// ---- AuCon ----------------------------------------------------------------------------------------------

void AuCon::Reflect(TypeBuilder<AuCon>& b) {
    b.Field("Mute", &AuCon::Mute);
    b.Field("IsPlayAll", &AuCon::IsPlayAll);
    b.Field("Priority", &AuCon::Priority);
    b.Field("Volume", &AuCon::Volume);
    b.Field("Pitch", &AuCon::Pitch);
    b.Field("RandVol", &AuCon::RandVol);
    b.Field("RandPit", &AuCon::RandPit);
    b.Field("PitchScale", &AuCon::PitchScale);
    b.Field("Delay", &AuCon::Delay);
    b.Field("Clips", &AuCon::Clips);
}

const std::string& AuCon::Name() const {
    static const std::string none;
    return gameObject() ? gameObject()->name : none;
}

// Converts semitones to pitch factors, 2^(s/12): 12 gives 2, 0 gives 1 and -12 gives 0.5. PlaySE
// reads only the converted array, so a change to PitchScale has no effect until Init runs again.
void AuCon::setPitScale() {
    _usePitScale = !PitchScale.empty();
    _pitchAry.clear();
    for (int semis : PitchScale) _pitchAry.push_back(std::pow(2.0f, float(semis) / 12.0f));
}

// The cache is rebuilt whenever its size differs from Clips; replacing an entry without changing
// the count keeps the old decoded clip. A failed load stays null and is tried again on the next
// call.
std::shared_ptr<AudioClip> AuCon::Clip(size_t i) {
    if (i >= Clips.size()) return nullptr;
    if (_loaded.size() != Clips.size()) _loaded.assign(Clips.size(), nullptr);
    if (!_loaded[i]) {
        std::string why;
        _loaded[i] = AudioClip::Load(Clips[i].path, &why);
        if (!_loaded[i]) ReportOnce("cue " + Name() + ": " + why);
    }
    return _loaded[i];
}

// Avoids playing the same clip twice in a row by drawing again, at most 10 times so that the loop
// is bounded. With two clips a repeat needs 11 equal draws, a chance of 1 in 2048.
int AuCon::pickClip() {
    const int n = int(Clips.size());
    if (n <= 1) return 0;
    int idx = Random::RangeInt(0, n);
    for (int k = 0; k < 10 && idx == _lastIdx; ++k) idx = Random::RangeInt(0, n);
    _lastIdx = idx;
    return idx;
}

void AuCon::PlaySE(PlayTyp typ, glm::vec3 pos, float vol, float pit, float delay) {
    // A muted cue returns before Record, so it leaves no entry in the log, and neither does a cue
    // without clips.
    if (Mute) return;
    if (Clips.empty()) {
        ReportOnce("cue " + Name() + " has no clips");
        return;
    }
    // The log keeps the caller's own arguments, before the cue's settings and the random spread
    // are applied.
    SoundM::Record({Name(), typ, pos, vol, pit, delay});
    SoundM* sm = SoundM::ST();
    auto play = [&](size_t i) {
        float v = Volume * vol;
        // With RandVol 0.2, a draw of -0.5 scales the volume by 0.9.
        if (RandVol != 0.0f) v *= 1.0f + SignedRand() * RandVol;
        float p = Pitch * pit;
        if (RandPit != 0.0f) p *= 1.0f + SignedRand() * RandPit;
        if (_usePitScale && !_pitchAry.empty())
            p *= _pitchAry[size_t(Random::RangeInt(0, int(_pitchAry.size())))];
        // The two delays add up and the sum may be negative: a cue Delay of 0.1 with a caller's
        // -0.3 starts 0.2 seconds into the clip.
        if (sm) sm->PlaySE(typ, Clip(i), Priority, pos, v, p, Delay + delay);
    };
    if (!IsPlayAll) {
        play(size_t(pickClip()));
    } else {
        // Each clip makes its own random draws, so the layers of one play can differ in volume and
        // pitch.
        for (size_t i = 0; i < Clips.size(); ++i) play(i);
    }
}

// Looks at direct children only; a cue nested deeper is not listed, and a child without an AuCon
// is skipped.
std::vector<AuCon*> AuConList::AuList() const {
    std::vector<AuCon*> out;
    const GameObject* g = gameObject();
    for (int i = 0; g && i < g->ChildCount(); ++i)
        if (AuCon* a = g->Child(i)->GetComponent<AuCon>()) out.push_back(a);
    return out;
}

// ---- SoundM ---------------------------------------------------------------------------------------------

void SoundM::Reflect(TypeBuilder<SoundM>& b) {
    b.Field("Tpl", &SoundM::Tpl);
    b.Field("SoundList", &SoundM::SoundList);
    b.Field("BGMM", &SoundM::BGMM);
    b.Field("MixGrpLV", &SoundM::MixGrpLV);
    b.Field("MixGrpUI", &SoundM::MixGrpUI);
    b.Field("MixGrpBGM", &SoundM::MixGrpBGM);
}

// The empty dictionary is made before the list is loaded, so a failed load is not repeated on
// every lookup: the cues simply stay unknown until releaseSton drops the dictionary.
void SoundM::buildDic() {
    if (s_auDic) return;
    s_auDic = std::make_unique<std::map<std::string, Ref<Ruvo::Sound::AuCon>>>();
    if (SoundList.Empty()) return;
    LoadReport report;
    GameObject* list = Templates::Instantiate(SoundList, gameObject(), &report);
    if (!report.Ok()) ReportOnce("sound list: " + report.Joined());
    AuConList* l = list ? list->GetComponent<AuConList>() : nullptr;
    if (!l) {
        ReportOnce("sound list '" + SoundList.path + "' holds no AuConList");
        return;
    }
    _listObj = list;
    for (Ruvo::Sound::AuCon* a : l->AuList()) {
        // Init has to run before the first play, or the pitch steps are ignored. When two cues
        // share a name, the later one in the list wins.
        a->Init();
        (*s_auDic)[a->Name()] = a;
    }
}

// Builds the dictionary on demand, so a lookup made before readySton also works. The stored handle
// gives null once its cue object is gone.
Ruvo::Sound::AuCon* SoundM::AuCon(const std::string& name) {
    if (!s_auDic)
        if (SoundM* s = ST()) s->buildDic();
    if (!s_auDic) return nullptr;
    auto it = s_auDic->find(name);
    return it == s_auDic->end() ? nullptr : it->second.Get();
}

// Half way, 0.5 gives -15 dB, and 1 gives 0 dB from either formula. Just above 0 the result is
// close to -30, so the step to silence at 0 is a jump to -80.
float SoundM::SliderDb(float v) {
    if (v <= 0.0f) return -80.0f;
    if (v < 1.0f) return -30.0f + 30.0f * v;
    return 10.0f * (v - 1.0f);
}

// Writes the value into the loaded save data but does not itself ask for a save.
void SoundM::SetVolSE(float v) {
    _volSE = v;
    if (PrefsM* p = PrefsM::ST(); p && p->Dat) p->Dat->dvc.VolSE = v;
    AudioMixer::SetFloat("VolSE", SliderDb(v));
}

// _volBG is set before the music player is told, because MusicBGM reads VolBG() for its own
// decisions.
void SoundM::SetVolBG(float v) {
    _volBG = v;
    if (PrefsM* p = PrefsM::ST(); p && p->Dat) p->Dat->dvc.VolBG = v;
    AudioMixer::SetFloat("VolBGM", SliderDb(v));
    if (MusicBGM* m = BGMM.Get()) m->VolSliderChanged(v);
}

// Takes the saved volumes, or 1 without save data, and passes them through the setters so that the
// mixer and the music player follow at once.
void SoundM::initedSton() {
    PrefsM* p = PrefsM::ST();
    SetVolSE(p && p->Dat ? p->Dat->dvc.VolSE : 1.0f);
    SetVolBG(p && p->Dat ? p->Dat->dvc.VolBG : 1.0f);
    TimeM::AddEvtTimeScaleChanged(TimeM::Evt::Make(this, &SoundM::OnTimeScaleChanged));
}

void SoundM::readySton() {
    buildDic();
}

void SoundM::Start() {
    // Lifts a listener pause left over from before, unless time is stopped or running below half
    // speed.
    if (Time::TimeScale() >= 0.5f) Audio::SetListenerPause(false);
    SetVolSE(_volSE);
    SetVolBG(_volBG);
}

// The dictionary is static and would outlive this manager, so it is dropped here and the next
// manager builds its own. The event is removed with a callback made from the same object and
// method as the one added in initedSton.
void SoundM::releaseSton() {
    s_auDic.reset();
    TimeM::RemEvtTimeScaleChanged(TimeM::Evt::Make(this, &SoundM::OnTimeScaleChanged));
    TwHelper::AllKillByID(InstanceId());
}

// Only steps to and from exactly 0 matter: a change from 1 to 0.5 leaves the level sounds alone.
void SoundM::OnTimeScaleChanged(float previous, float now) {
    if (now == 0.0f)
        Pause_LV();
    else if (previous == 0.0f)
        Resume_LV();
}

void SoundM::PlaySE(PlayTyp type, const std::shared_ptr<AudioClip>& clip, int prio, glm::vec3 pos, float vol,
                    float pitch, float delay) {
    // A clip that could not be loaded arrives here as null and is dropped without a sound.
    if (!clip) return;
    MixGroup group = MixGrpLV;
    bool ignorePause = false;
    float blend = 0.5f;
    // The slider that belongs to the channel decides whether an emitter is spent at all: music for
    // BG3D, effects for the other two. ignorePause is also what ForceClear_LV later uses to tell
    // level sounds from the rest.
    if (type == PlayTyp::UI) {
        if (_volSE <= 0.0f) return;
        group = MixGrpUI;
        ignorePause = true;
        blend = 0.0f;
    } else if (type == PlayTyp::BG3D) {
        if (_volBG <= 0.0f) return;
        group = MixGrpBGM;
        ignorePause = true;
        blend = 0.9f;
    } else if (_volSE <= 0.0f) {
        return;
    }

    // Three sources in turn: the pool, then an inactive emitter from this manager's own list, then
    // a new one. Without a pool, the second step keeps the list from growing with every sound.
    PoolM* pool = PoolM::ST();
    GameObject* em = pool ? pool->GetPooled(Tpl) : nullptr;
    if (!em)
        for (const Ref<GameObject>& e : _emitters)
            if (e && !e->ActiveSelf()) {
                em = e.Get();
                break;
            }
    if (em) {
        em->SetActive(true);
        em->transform()->SetLocalPosition(pos);
    } else {
        // New emitters hang under the topmost parent, not under this object, so pos is local to
        // that root.
        Transform* top = transform();
        while (top->Parent()) top = top->Parent();
        em = Templates::Instantiate(Tpl, top->gameObject());
        if (!em) {
            ReportOnce("sound emitter template '" + Tpl.path + "' cannot be built");
            return;
        }
        em->transform()->SetLocalPosition(pos);
        if (pool) pool->AddPool(Tpl, em);
        _emitters.push_back(em);
    }
    AudioSource* src = em->GetComponent<AudioSource>();
    if (!src) return;
    src->SetClip(clip);
    src->priority = prio;
    // The divisor is 1 at pitch 1, 1.7 at pitch 2 (about 0.59 of the volume) and 0.65 at pitch 0.5
    // (about 1.54 times).
    src->volume = vol / (pitch * 0.7f + 0.3f); // higher pitches softer, lower ones louder
    src->pitch = pitch;
    src->ignoreListenerPause = ignorePause;
    src->outputGroup = group;
    src->spatialBlend = blend;
    // One number serves two purposes: -0.2 skips the first 0.2 seconds and starts at once, while
    // 0.2 starts from the beginning after a wait. The start time is written in both cases, as a
    // reused emitter may hold an old one.
    src->SetTime(delay < 0.0f ? -delay : 0.0f);
    src->PlayDelayed(std::max(delay, 0.0f));
}

// Fades first and pauses the listener only on completion, since pausing at once would cut the
// sounds off. The fade runs with SetUpdate(true) because the time scale is already 0 when
// OnTimeScaleChanged calls this.
void SoundM::Pause_LV() {
    TwHelper::AllKillByID(InstanceId());
    Tweens::To(
        [] {
            float v = 0.0f;
            AudioMixer::GetFloat("VolLV", v);
            return v;
        },
        [](float v) { AudioMixer::SetFloat("VolLV", v); }, -40.0f, 0.35f)
        .SetEase(Ease::InOutSine)
        .SetUpdate(true)
        .SetId(InstanceId())
        .OnComplete([] { Audio::SetListenerPause(true); });
}

void SoundM::Resume_LV() {
    // Killing the pause fade comes first: its completion would otherwise pause the listener again
    // after this resume. The listener is then released before the fade, so the sounds are heard
    // rising from the current level.
    TwHelper::AllKillByID(InstanceId());
    Audio::SetListenerPause(false);
    Tweens::To(
        [] {
            float v = 0.0f;
            AudioMixer::GetFloat("VolLV", v);
            return v;
        },
        [](float v) { AudioMixer::SetFloat("VolLV", v); }, 0.0f, 0.35f)
        .SetEase(Ease::InOutSine)
        .SetUpdate(true)
        .SetId(InstanceId());
}

// Releases the listener so that the next level's sounds are not held, then stops and switches off
// the active emitters that obey the pause. UI and ambient sounds play on.
void SoundM::ForceClear_LV() {
    ++_forceClearCnt;
    Audio::SetListenerPause(false);
    for (const Ref<GameObject>& e : _emitters) {
        GameObject* g = e.Get();
        if (!g || !g->ActiveSelf()) continue;
        AudioSource* src = g->GetComponent<AudioSource>();
        if (src && src->ignoreListenerPause) continue;
        if (src) src->Stop();
        g->SetActive(false);
    }
}

int SoundM::CountOf(const std::string& name) {
    int n = 0;
    for (const Played& p : s_log) n += p.name == name ? 1 : 0;
    return n;
}

// At 4096 entries the oldest 2048 are dropped, so CountOf covers recent plays only and can fall
// between two calls.
void SoundM::Record(Played p) {
    Trace::Emit("se", p.name);
    // Keep the log bounded in long runs: tests look at recent plays only.
    if (s_log.size() >= 4096) s_log.erase(s_log.begin(), s_log.begin() + 2048);
    s_log.push_back(std::move(p));
}

// ---- emitters and music ---------------------------------------------------------------------------------

void AutoDeactiveOnAudioStopped::Reflect(TypeBuilder<AutoDeactiveOnAudioStopped>& b) {
    b.Field("Asc", &AutoDeactiveOnAudioStopped::Asc);
}

void AutoDeactiveOnAudioStopped::OnCreate() {
    SourceOn(Asc, this);
}

// A source that is silent only because the listener is paused must keep its emitter, or the sound
// could not go on after the pause. Sources that ignore the pause are switched off as soon as they
// stop.
void AutoDeactiveOnAudioStopped::LateUpdate() {
    AudioSource* src = SourceOn(Asc, this);
    if (!src || src->IsPlaying()) return;
    if (!src->ignoreListenerPause && Audio::ListenerPause()) return;
    gameObject()->SetActive(false);
}

void MusicBGM::Reflect(TypeBuilder<MusicBGM>& b) {
    b.Field("Asc", &MusicBGM::Asc);
    b.Field("AimVol", &MusicBGM::AimVol);
    b.Field("FadeInDur", &MusicBGM::FadeInDur);
}

// Starts from volume 0 so that the first OnEnable has something to fade up from.
void MusicBGM::OnCreate() {
    if (AudioSource* s = SourceOn(Asc, this)) {
        s->ignoreListenerPause = true;
        s->volume = 0.0f;
        s->outputGroup = MixGroup::BGM;
    }
}

void MusicBGM::OnEnable() {
    // Kills a fade-out still under way, whose completion would disable the source. The new fade
    // then rises from the volume reached so far, and a track still playing is not restarted.
    TwHelper::AllKillByID(InstanceId());
    AudioSource* s = SourceOn(Asc, this);
    if (!s) return;
    // With the music slider at zero nothing is played, but the volume is set to its aim, so that
    // VolSliderChanged can later start the track at the right level without a fade.
    if (SoundM::VolBG() <= 0.01f) {
        s->volume = AimVol;
        return;
    }
    s->SetEnabled(true);
    if (!s->IsPlaying()) s->Play();
    Trace::Emit("bgm", "start");
    const float aim = AimVol;
    Ref<AudioSource> ref = s;
    FadeVolume(s, aim, FadeInDur, InstanceId()).OnComplete([ref, aim] {
        if (ref) ref->volume = aim;
    });
}

// The fade-out runs as a tween with its own handle to the source, so it does not need this
// component to stay enabled. With the slider at zero there is nothing to fade and the source is
// disabled at once.
void MusicBGM::OnDisable() {
    TwHelper::AllKillByID(InstanceId());
    AudioSource* s = SourceOn(Asc, this);
    if (!s) return;
    if (SoundM::VolBG() <= 0.01f) {
        s->volume = 0.0f;
        s->SetEnabled(false);
        Trace::Emit("bgm", "stop");
        return;
    }
    Trace::Emit("bgm", "fade");
    Ref<AudioSource> ref = s;
    FadeVolume(s, 0.0f, 1.0f, InstanceId()).OnComplete([ref] {
        if (!ref) return;
        ref->volume = 0.0f;
        ref->SetEnabled(false);
        Trace::Emit("bgm", "stop");
    });
}

void MusicBGM::OnDestroy() {
    TwHelper::AllKillByID(InstanceId());
}

// Uses the same 0.01 limit as OnEnable and OnDisable. Playback starts only when the source was
// disabled before and this component is active, so dragging the slider does not restart the track.
void MusicBGM::VolSliderChanged(float v) {
    AudioSource* s = SourceOn(Asc, this);
    if (!s) return;
    if (v <= 0.01f) {
        s->SetEnabled(false);
        return;
    }
    const bool was = s->Enabled();
    s->SetEnabled(true);
    if (!was && IsActiveAndEnabled() && !s->IsPlaying()) s->Play();
}

void SoundVolM::SetVolAD(float v) {
    _scaleAD = v;
    apply();
}

void SoundVolM::SetVolPause(float v) {
    _scalePause = v;
    apply();
}

// The two scales multiply, so either one at 0 silences everything: 0.5 and 1 give -40 dB, 0 gives
// -80. An unchanged product is not sent to the mixer again.
void SoundVolM::apply() {
    const float c = std::clamp(_scaleAD * _scalePause, 0.0f, 1.0f);
    if (c == _cur) return;
    _cur = c;
    AudioMixer::SetFloat("VolAD", -80.0f + 80.0f * c);
}

} // namespace Ruvo::Sound
