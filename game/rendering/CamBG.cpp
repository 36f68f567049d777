/*
 * Holds a current and a target colour pair for the background gradient and copies the current pair
 * into the material. SetColor chooses between an immediate change and a redirected fade. Both
 * tweens of a fade carry the component's instance id, by which IsFading finds them and the kill
 * calls stop them together. Until readySton has loaded the material, writeMat does nothing;
 * colours set earlier are kept and written at that point.
 */
#include "game/rendering/CamBG.h"

#include "engine/gfx/Material.h"
#include "engine/tween/Tween.h"
#include "game/core/TwHelper.h"

using namespace engine;

namespace {
const bool s_regSetting = RegisterComponent<BGColorSetting>("BGColorSetting");
const bool s_regCamBG = RegisterComponent<CamBG>("CamBG");
} // namespace

void BGColorSetting::Reflect(TypeBuilder<BGColorSetting>& b) {
    b.Field("m_Top", &BGColorSetting::m_Top);
    b.Field("m_Btm", &BGColorSetting::m_Btm);
    b.Field("m_TopColor", &BGColorSetting::m_TopColor);
    b.Field("m_BtmColor", &BGColorSetting::m_BtmColor);
    b.Field("m_TintColor", &BGColorSetting::m_TintColor);
    b.Field("m_Bright", &BGColorSetting::m_Bright);
    b.Field("m_Hue", &BGColorSetting::m_Hue);
    b.Field("m_Sat", &BGColorSetting::m_Sat);
}

void CamBG::Reflect(TypeBuilder<CamBG>& b) {
    b.Field("CamBGMat", &CamBG::CamBGMat);
}

void CamBG::readySton() {
    if (!CamBGMat.Empty()) _mat = Material::Load(CamBGMat.path);
    writeMat();
}

void CamBG::releaseSton() {
    TwHelper::AllKillByID(InstanceId());
}

bool CamBG::IsFading() const {
    return Tweens::IsTweening(InstanceId());
}

void CamBG::SetColor(const BGColorSetting& s) {
    if (!IsFading()) {
        StopTwAndSetCol(s);
        return;
    }
    // Compares with the targets, not the current colours, so repeated calls with the same setting
    // do not restart the easing.
    if (_tarTop == s.Top() && _tarBtm == s.Btm()) return;
    SetColorWithTween(s, 1.5f, 0.0f);
}

void CamBG::SetColorWithTween(const BGColorSetting& s, float dur, float delay) {
    // Old tweens go first, or two fades would drive the same colours. The new fade starts from
    // whatever colours the old one had reached.
    TwHelper::AllKillByID(InstanceId());
    // Nothing to fade. The targets stay as they were, which is harmless because SetColor reads
    // them only while a fade runs.
    if (s.Top() == _curTop && s.Btm() == _curBtm) {
        writeMat();
        return;
    }
    _tarTop = s.Top();
    _tarBtm = s.Btm();
    Ref<CamBG> self = this;
    auto top = [self] { return self ? self->_curTop.ToVec4() : glm::vec4(0.0f); };
    auto setTop = [self](glm::vec4 v) {
        if (self) self->_curTop = Color(v);
    };
    auto btm = [self] { return self ? self->_curBtm.ToVec4() : glm::vec4(0.0f); };
    // Only the bottom setter writes the material. The two tweens share duration, ease and delay,
    // so one write per step carries both colours.
    auto setBtm = [self](glm::vec4 v) {
        if (!self) return;
        self->_curBtm = Color(v);
        self->writeMat();
    };
    Tweens::To<glm::vec4>(top, setTop, _tarTop.ToVec4(), dur)
        .SetEase(Ease::InOutQuad)
        .SetDelay(delay)
        .SetId(InstanceId())
        .SetLink(Handle());
    Tweens::To<glm::vec4>(btm, setBtm, _tarBtm.ToVec4(), dur)
        .SetEase(Ease::InOutQuad)
        .SetDelay(delay)
        .SetId(InstanceId())
        .SetLink(Handle())
        .OnComplete([self] {
            if (self) self->writeMat();
        });
}

void CamBG::StopTwAndSetCol(const BGColorSetting& s) {
    TwHelper::AllKillByID(InstanceId());
    _curTop = _tarTop = s.Top();
    _curBtm = _tarBtm = s.Btm();
    writeMat();
}

// Leaves the gradient at the colours reached so far; it does not jump to the targets.
void CamBG::ForceClearTween() {
    TwHelper::AllKillByID(InstanceId());
}

void CamBG::writeMat() {
    if (!_mat) return;
    _mat->SetColor("_Top", _curTop);
    _mat->SetColor("_Btm", _curBtm);
}
