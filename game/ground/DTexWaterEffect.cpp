#include "game/ground/DTexWaterEffect.h"

#include "engine/core/Check.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/gfx/Shader.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/core/GLevelM.h"
#include "game/core/LevelM.h"
#include "game/core/TimeM.h"
#include "game/core/TwHelper.h"
#include "game/ground/GenDTex.h"
#include "game/ground/HMapM.h"
#include "game/rendering/GShaderM.h"
#include "game/rendering/QualityM.h"
#include "game/services/SoundM.h"

#include <algorithm>
#include <cassert>
#include <cmath>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<DTexWaterEffect>("DTexWaterEffect");

// Ground height of a level without a catalogue or template to ask (world units).
constexpr float DEFAULT_GND_H = 0.015f;

float Lerp01(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

float NextGroundHeight() {
    GLevelM* cat = GLevelM::ST();
    LevelM* next = cat ? cat->NextLvMTpl() : nullptr;
    return next ? next->GroundHeight : DEFAULT_GND_H;
}

// The layer the thumb's figure is drawn on, as a one-bit mask (0 when no such layer is named).
int ThumbLayerMask() {
    int layer = Layers::IndexOf("PlayerThumb");
    if (layer < 0) layer = Layers::IndexOf("SculptThumb");
    if (layer < 0) return 0;
    return static_cast<int>(Layers::Bit(layer % Layers::COUNT));
}

void PlayLevelSE(const char* name, float vol) {
    if (auto* se = Ruvo::Sound::SoundM::AuCon(name)) se->PlaySE_LV(glm::vec3(0.0f), vol, 1.0f, 0.0f);
}
} // namespace

void DTexWaterEffect::Reflect(TypeBuilder<DTexWaterEffect>& b) {
    b.Field("WaterShader", &DTexWaterEffect::WaterShader);
    b.Field("MergeShader", &DTexWaterEffect::MergeShader);
}

DTexWaterEffect::Timing DTexWaterEffect::CalcTiming(float spread, float mean, float g) {
    // A rugged ground waits longer before it melts; a far-off next height takes longer to reach.
    Timing t;
    t.delay = Lerp01(0.2f, 4.2f, std::pow(std::max(spread, 0.0f), 0.3f));
    t.duration = Lerp01(1.2f, 4.5f, std::fabs(mean - g));
    t.volume = 0.2f + 0.8f * std::clamp(spread / 0.5f, 0.0f, 1.0f);
    return t;
}

void DTexWaterEffect::initedSton() {
    SetEnabled(false);
}

void DTexWaterEffect::readySton() {
    _cam = gameObject()->GetComponent<Camera>();
    _cullingMaskPlayerThumb = ThumbLayerMask();
    uid_NextGndH = Shader::PropertyToID("_NextGndH");
    uid_TwVal = Shader::PropertyToID("_TwVal");
    uid_SubTex = Shader::PropertyToID("_SubTex");
    rt_WaterPre = makeTarget(0);
    rt_WaterCur = makeTarget(1);
    rt_WaterNext = makeTarget(2);
    if (Graphics::SupportsRenderFormat(RenderFormat::RFloat)) {
        RenderTargetDesc d;
        d.width = d.height = 1;
        d.format = RenderFormat::RFloat;
        d.filter = FilterMode::Point;
        d.wrap = WrapMode::Clamp;
        d.name = "WaterEffectMean";
        rt_Mean = RenderTarget::Create(d);
    }
    uid_MeanTex = Shader::PropertyToID("_MeanTex");
    if (!ensureMaterials()) return;
    // Both shaders run once now, so the device has them ready before the first flush.
    m_WaterCalc->SetTexture(uid_SubTex, rt_WaterPre);
    rt_WaterNext->DiscardContents();
    Graphics::Blit(rt_WaterCur, rt_WaterNext.get(), m_WaterCalc.get(), 0);
    rt_WaterPre->DiscardContents();
    m_Merge->SetFloat(uid_TwVal, 0.0f);
    m_Merge->SetFloat(uid_NextGndH, 0.0f);
    m_Merge->SetTexture(uid_SubTex, rt_WaterNext);
    Graphics::Blit(rt_WaterCur, rt_WaterPre.get(), m_Merge.get(), 0);
    if (rt_Mean) merge(rt_WaterPre); // and the passes of the mean found once
}

void DTexWaterEffect::merge(const RT& dest) {
    if (_meanOnce && rt_Mean) {
        // The mean level once into its own texel, then the merge reads it: one pass more, far fewer reads.
        rt_Mean->DiscardContents();
        Graphics::Blit(rt_WaterCur, rt_Mean.get(), m_Merge.get(), 1);
        m_Merge->SetTexture(uid_MeanTex, rt_Mean);
        Graphics::Blit(rt_WaterCur, dest.get(), m_Merge.get(), 2);
        m_Merge->SetTexture(uid_MeanTex, nullptr);
    } else {
        Graphics::Blit(rt_WaterCur, dest.get(), m_Merge.get(), 0);
    }
}

void DTexWaterEffect::releaseSton() {
    TwHelper::AllKillByID(InstanceId());
    m_WaterCalc.reset();
    m_Merge.reset();
    rt_WaterPre.reset();
    rt_WaterCur.reset();
    rt_WaterNext.reset();
    rt_Mean.reset();
}

bool DTexWaterEffect::ensureMaterials() {
    if (!m_WaterCalc) m_WaterCalc = GShaderM::MakeMat(WaterShader.path);
    if (!m_Merge) m_Merge = GShaderM::MakeMat(MergeShader.path);
    return m_WaterCalc && m_Merge;
}

DTexWaterEffect::RT DTexWaterEffect::makeTarget(int index) const {
    GenDTex* gen = GenDTex::ST();
    RenderTargetDesc d;
    d.width = d.height = TEX_WIDTH;
    d.format =
        gen ? ToRenderFormat(gen->DestFormat())
            : (Graphics::SupportsRenderFormat(RenderFormat::RG8) ? RenderFormat::RG8 : RenderFormat::RGBA8);
    d.filter = FilterMode::Point;
    d.wrap = WrapMode::Clamp;
    d.name = "WaterEffectTex" + std::to_string(index);
    return RenderTarget::Create(d);
}

DTexWaterEffect::RT DTexWaterEffect::targetByName(const std::string& name) const {
    GenDTex* gen = GenDTex::ST();
    if (!DD_CHECK(name == "DTexForData",
                  "the water merge writes only the chain's data texture \"DTexForData\""))
        return nullptr;
    if (!gen) return nullptr;
    return gen->DTex1X();
}

void DTexWaterEffect::StartEffect(HCallback<float, float> onStartedCallback, HCallback<> onFinishCallback) {
    SetEnabled(true);
    // The automatic quality check would measure the flush's extra passes, not the level.
    if (QualityM* q = QualityM::ST()) q->AddCanceller(this);

    // From this frame the sculpt camera draws nothing but its clear colour.
    if (_cam) {
        _cullingMaskStored = _cam->cullingMask;
        _cam->cullingMask = 0;
    }
    _calcCnt = 0;
    HCallbackExtensions::NullSafe(s_evtEffectStart);

    const float g = NextGroundHeight();
    _nextGndH_Shader = g + HMapM::H0_IN_HMAP;
    const glm::vec2 spreadMean = HMapM::DifferenceAndAverage();
    const Timing t = CalcTiming(spreadMean.x, spreadMean.y, g);

    _twVal = 0.0f;
    Ref<DTexWaterEffect> self = this;
    Tweens::To([] { return 0.0f; },
               [self](float v) {
                   if (DTexWaterEffect* me = self.Get()) me->_twVal = v;
               },
               1.0f, t.duration)
        .SetEase(Ease::InOutSine)
        .SetDelay(t.delay)
        .SetTarget(this)
        .SetId(InstanceId())
        .SetLink(Handle())
        .OnComplete([self] {
            if (DTexWaterEffect* me = self.Get()) me->finish();
        });

    PlayLevelSE("SE_WaterEffect", t.volume);
    // The second sound comes before the blend starts moving.
    TwHelper::DelayActGT(InstanceId(), t.delay * 0.5f, [] { PlayLevelSE("SE_WaterEffect2", 1.0f); });

    HCallbackExtensions::NullSafe(onStartedCallback, t.delay, t.duration);
    _finishedCallback = std::move(onFinishCallback);

    StartRoutine(showOnlyThumbNextFrame());
}

Routine DTexWaterEffect::showOnlyThumbNextFrame() {
    co_await WaitFrame();
    if (EffectEnabled() && _cam) _cam->cullingMask = _cullingMaskPlayerThumb;
}

void DTexWaterEffect::MergeEffect(const RT& src, const std::string& destName) {
    RT dest = targetByName(destName);
    // Without its targets (never created) or shaders the effect leaves the data texture as it stands.
    if (!dest || !src || !rt_WaterCur || !ensureMaterials()) return;
    waterSimulation();
    // The melting ground keeps its own look: the ground shader's shading of drops (below height 0) fades
    // out over the first moments, so the dents in the water do not read as mud.
    _meltShade = std::min(1.0f, _meltShade + Time::DeltaTime() / MELT_SHADE_FADE);
    Shader::SetGlobalFloat("_GndMelt", _meltShade);
    dest->DiscardContents();
    m_Merge->SetFloat(uid_TwVal, _twVal);
    m_Merge->SetTexture(uid_SubTex, src);
    m_Merge->SetFloat(uid_NextGndH, _nextGndH_Shader);
    merge(dest);
}

void DTexWaterEffect::waterSimulation() {
    // Stopped time holds the water still, once it has been seeded from the old ground.
    const float scale = TimeM::CurScale();
    if (scale <= 0.0f && _calcCnt > 0) return;
    const int steps = scale > 1.5f ? 2 : 1;
    const RT data = targetByName("DTexForData");
    for (int i = 0; i < steps; ++i) {
        // The first step starts at rest from the old ground (both states equal); the second takes the old
        // ground as its previous state.
        const RT& pre = _calcCnt <= 1 ? data : rt_WaterPre;
        const RT& cur = _calcCnt == 0 ? data : rt_WaterCur;
        ++_calcCnt;
        m_WaterCalc->SetTexture(uid_SubTex, pre);
        rt_WaterNext->DiscardContents();
        Graphics::Blit(cur, rt_WaterNext.get(), m_WaterCalc.get(), 0);
        RT oldPre = std::move(rt_WaterPre);
        rt_WaterPre = std::move(rt_WaterCur);
        rt_WaterCur = std::move(rt_WaterNext);
        rt_WaterNext = std::move(oldPre);
    }
}

void DTexWaterEffect::SkipEffect() {
    if (EffectEnabled()) finish();
}

void DTexWaterEffect::ForceClearEffect() {
    if (EffectEnabled()) cleanup();
}

void DTexWaterEffect::finish() {
    cleanup();
    // Taken first: the callback may start the next run.
    HCallback<> cb = std::move(_finishedCallback);
    _finishedCallback = nullptr;
    HCallbackExtensions::NullSafe(cb);
}

void DTexWaterEffect::cleanup() {
    SetEnabled(false);
    _meltShade = 0.0f;
    Shader::SetGlobalFloat("_GndMelt", 0.0f);
    if (QualityM* q = QualityM::ST()) q->RemCanceller(this);
    if (_cam) _cam->cullingMask = _cullingMaskStored;
    // The blend tween and a second sound still pending.
    TwHelper::AllKillByID(InstanceId());
}
