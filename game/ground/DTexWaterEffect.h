#pragma once
// The flush water effect that melts a cleared level's ground. It sits on the sculpt camera's object and,
// while it runs (the component is enabled), takes over the last stage of the height chain: each frame it
// steps a small wave simulation seeded with the old ground texture and blends it, with this frame's thumb
// drawing, toward the flat ground of the next level. The sculpt camera draws nothing in the first frame of a
// run and only the thumb's layer afterwards. How long it waits and lasts depends on how rugged the old
// ground was and how far its mean lies from the next level's ground height.
//
// Heights in every target here are stored as e = h + 0.05 over two 8-bit channels, as in the rest of the
// chain (GenDTex.h).

#include "engine/core/Reflect.h"
#include "engine/time/Routine.h"
#include "game/core/HCallback.h"
#include "game/core/StonBase.h"

#include <memory>
#include <string>

namespace engine {
class Camera;
class Material;
class RenderTarget;
} // namespace engine

class DTexWaterEffect : public StonComponent<DTexWaterEffect> {
public:
    using RT = std::shared_ptr<engine::RenderTarget>;

    static constexpr int TEX_WIDTH = 128;

    engine::AssetRef WaterShader; // one simulation step: source = current state, "_SubTex" = previous state
    engine::AssetRef MergeShader; // pass 0: simulation + thumb drawing ("_SubTex") toward "_NextGndH"

    // The wait before the blend starts and its length (seconds of game time), and the first sound's volume,
    // from the old ground's spread and mean and the next level's ground height g (world units).
    struct Timing {
        float delay;
        float duration;
        float volume;
    };
    static Timing CalcTiming(float spread, float mean, float g);

    // True while the effect runs; the height chain then routes its last blur through MergeEffect.
    bool EffectEnabled() const { return Enabled(); }
    // Starts a run. onStartedCallback gets (delay, duration) before this returns; onFinishCallback is
    // called when the blend has run its course (or on SkipEffect), never after ForceClearEffect.
    void StartEffect(HCallback<float, float> onStartedCallback, HCallback<> onFinishCallback);
    // One or two simulation steps, then the merge into the target named destName ("DTexForData") with src
    // the blurred drawing of this frame. Called from the sculpt camera's after-render hook.
    void MergeEffect(const RT& src, const std::string& destName);
    // If running: ends now as if the blend had finished (cleanup, then the finish callback).
    void SkipEffect();
    // If running: cleanup only, no callback (a level change forced by the player).
    void ForceClearEffect();
    // Listeners of a run's start (the thumb stops and calms down), called before its first step.
    static void AddEvtEffectStart(const HCallback<>::Entry& h) { s_evtEffectStart.AddUnique(h); }
    static void RemEvtEffectStart(const HCallback<>::Entry& h) { s_evtEffectStart.Remove(h); }

    // On (the default, where 32-bit float targets render): the water's mean level is found once per frame
    // instead of in every texel, for the same ground. Off: in every texel (tests compare the two).
    void SetMeanOnce(bool v) { _meanOnce = v; }

    // Progress of the blend, 0..1.
    float TwVal() const { return _twVal; }
    // Simulation steps done in this run.
    int CalcCnt() const { return _calcCnt; }
    // The layer mask the sculpt camera uses from the second frame of a run: the thumb's layer only.
    int CullingMaskPlayerThumb() const { return _cullingMaskPlayerThumb; }

    static void Reflect(engine::TypeBuilder<DTexWaterEffect>& b);

protected:
    void initedSton() override;
    void readySton() override;
    void releaseSton() override;

private:
    void waterSimulation();
    void merge(const RT& dest);
    void finish();
    void cleanup();
    engine::Routine showOnlyThumbNextFrame();
    bool ensureMaterials();
    RT makeTarget(int index) const;
    RT targetByName(const std::string& name) const;

    int uid_NextGndH = 0;
    int uid_TwVal = 0;
    int uid_SubTex = 0;
    engine::Ref<engine::Camera> _cam;
    float _nextGndH_Shader = 0.065f;
    int _cullingMaskStored = -1;
    int _cullingMaskPlayerThumb = 0;
    float _twVal = 0.0f;
    // 0..1: how far the ground's drop shading is faded out for the melt ("_GndMelt").
    float _meltShade = 0.0f;
    static constexpr float MELT_SHADE_FADE = 0.4f; // seconds
    int _calcCnt = 0;
    HCallback<> _finishedCallback;
    static inline HCallback<> s_evtEffectStart = HCallback<>::WithEmptyEntry();
    // Three distinct targets, rotated by each simulation step.
    RT rt_WaterPre, rt_WaterCur, rt_WaterNext;
    RT rt_Mean; // 1 x 1 float: the mean level of the water, when float targets render
    int uid_MeanTex = 0;
    bool _meanOnce = true;
    std::shared_ptr<engine::Material> m_WaterCalc, m_Merge;
};
