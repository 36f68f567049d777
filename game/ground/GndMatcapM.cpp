/*
 * Draws matcap looks into one lasting texture, bound to the shaders once and redrawn in place
 * afterwards. _tarStg keeps a copy of the look last requested, against which new requests are
 * compared to skip repeats. A cross-fade draws the new look into a second texture, copies the
 * current image into a third and merges the two on tween updates. The tween carries this
 * component's instance id, which is how a later call or the release stops it.
 */
#include "game/ground/GndMatcapM.h"

#include "engine/core/GameObject.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/gfx/Shader.h"
#include "engine/tween/Tween.h"
#include "game/core/TwHelper.h"
#include "game/ground/MatcapDrawM.h"
#include "game/ground/MatcapSetting.h"

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<GndMatcapM>("GndMatcapM");
}

GndMatcapM::RT GndMatcapM::MakeTarget(const char* name) const {
    RenderTargetDesc d;
    d.width = d.height = TEX_SIZE;
    d.format = RenderFormat::RGBA8;
    d.filter = FilterMode::Bilinear;
    d.wrap = WrapMode::Clamp;
    d.name = name;
    return RenderTarget::Create(d);
}

void GndMatcapM::readySton() {
    GndMatcapRT = MakeTarget("GndMatcapRT");
    rt_texStart = MakeTarget("GndMatcapForTween");
    rt_texTarget = MakeTarget("GndMatcapForTween");
    Shader::SetGlobalTexture("_GndMatcap", GndMatcapRT);
    _tarStg = gameObject()->AddComponent<MatcapSettingForGnd>();
}

void GndMatcapM::releaseSton() {
    TwHelper::AllKillByID(InstanceId());
    rt_texStart.reset();
    rt_texTarget.reset();
}

void GndMatcapM::SetMatCap(const MatcapSetting& s) {
    // _tarStg already holds the goal of a running cross-fade, so asking for that same look lets
    // the fade finish.
    if (_tarStg && _tarStg->IsEqual(&s)) return;
    SetMatCapForce(s);
}

void GndMatcapM::SetMatCapForce(const MatcapSetting& s) {
    TwHelper::AllKillByID(InstanceId());
    if (!_tarStg) return;
    _tarStg->CopyFrom(s);
    if (MatcapDrawM* draw = MatcapDrawM::ST()) draw->Draw(*_tarStg, GndMatcapRT);
}

void GndMatcapM::SetMatCapWithTween(const MatcapSetting& s, float dur, float delay) {
    if (!_tarStg || _tarStg->IsEqual(&s)) return;
    MatcapDrawM* draw = MatcapDrawM::ST();
    _tarStg->CopyFrom(s);
    if (draw) draw->Draw(*_tarStg, rt_texTarget);
    // The copy is taken from the texture as it looks now, so a fade interrupted halfway continues
    // from the blended image without a jump.
    rt_texStart->DiscardContents();
    Graphics::Blit(GndMatcapRT, rt_texStart.get());
    TwHelper::AllKillByID(InstanceId());
    // Shared by the tween's callbacks, which run after this function has returned.
    auto value = std::make_shared<float>(0.0f);
    Ref<GndMatcapM> self = this;
    Tweens::To([value] { return *value; }, [value](float v) { *value = v; }, 1.0f, dur)
        .SetEase(Ease::InOutQuad)
        .SetDelay(delay)
        .SetId(InstanceId())
        .SetLink(Handle())
        .OnUpdate([self, value] {
            GndMatcapM* me = self.Get();
            MatcapDrawM* d = MatcapDrawM::ST();
            if (me && d) d->Merge(me->rt_texStart, me->rt_texTarget, me->GndMatcapRT, *value);
        });
}

void GndMatcapM::ForceClearTween() {
    TwHelper::AllKillByID(InstanceId());
    if (_tarStg) _tarStg->Tex = {};
}
