#pragma once
// The sound manager and its named cues. Until the audio layer lands this build records every cue played
// (name, channel, position, volume, pitch, delay), prints it to the trace as "se <cue>", and outputs
// nothing; the cue library, emitters and volumes come with the audio layer behind the same calls.
// Layering: game/services builds on game/core and the engine.

#include "game/core/StonBase.h"

#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Ruvo::Sound {

// Output channel of a sound: level sounds stop with a forced level change; UI sounds play at the origin.
enum class SEType : int32_t { LV = 0, UI = 1, BG3D = 2 };

// One named cue ("SE_HitGem"). vol and pit multiply the cue's own settings (1 = as set); delay in seconds.
class AuCon {
public:
    explicit AuCon(std::string name) : _name(std::move(name)) {}
    const std::string& Name() const { return _name; }

    void PlaySE(SEType typ, glm::vec3 pos, float vol, float pit, float delay);
    void PlaySE_LV(glm::vec3 pos, float vol, float pit, float delay) {
        PlaySE(SEType::LV, pos, vol, pit, delay);
    }
    void PlaySE_UI(float vol, float pit, float delay) {
        PlaySE(SEType::UI, glm::vec3(0.0f), vol, pit, delay);
    }
    void PlaySE_BG(glm::vec3 pos, float vol, float pit, float delay) {
        PlaySE(SEType::BG3D, pos, vol, pit, delay);
    }

private:
    std::string _name;
};

class SoundM : public StonComponent<SoundM> {
public:
    struct Played {
        std::string name;
        SEType typ = SEType::LV;
        glm::vec3 pos{0.0f};
        float vol = 1.0f;
        float pit = 1.0f;
        float delay = 0.0f;
    };

    // The cue of that name (made on first use: every name is known until the cue library lands).
    static Ruvo::Sound::AuCon* AuCon(const std::string& name);

    // Effect volume 0..1 (the settings slider); 1 without a manager.
    static float VolSE() { return ST() ? ST()->_volSE : 1.0f; }
    void SetVolSE(float v) { _volSE = v; }

    // Level sounds: pause, resume, stop all.
    void Pause_LV() {}
    void Resume_LV() {}
    void ForceClear_LV() { ++_forceClearCnt; }
    int ForceClearCount() const { return _forceClearCnt; }

    // Every cue played since the last ClearLog, oldest first.
    static const std::vector<Played>& Log() { return s_log; }
    static int CountOf(const std::string& name);
    static void ClearLog() { s_log.clear(); }
    static void Record(Played p);

    static void Reflect(engine::TypeBuilder<SoundM>& b);

protected:
    void initedSton() override {}
    void readySton() override {}
    void releaseSton() override {}

private:
    float _volSE = 1.0f;
    int _forceClearCnt = 0;
    static inline std::vector<Played> s_log;
    static inline std::map<std::string, std::unique_ptr<Ruvo::Sound::AuCon>> s_auDic;
};

} // namespace Ruvo::Sound
