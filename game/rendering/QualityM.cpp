/*
 * Picks one QualitySet from the player's mode, the power-saving flag and the automatic level, and
 * pushes its values into the drawing components. readySton works out the range of levels the
 * device may use; after that, level steps and mode buttons end in InformQChange, which does
 * nothing when the resulting set is already in place. LateUpdate makes the automatic steps, held
 * back by a list of cancellers and a timer that are both static and so need no instance. Without
 * save data the level falls back to a member and the mode to Auto.
 */
#include "game/rendering/QualityM.h"

#include "engine/app/Trace.h"
#include "engine/gfx/Capabilities.h"
#include "engine/platform/Application.h"
#include "engine/time/Time.h"
#include "game/core/ParticleFireflyLoader.h"
#include "game/core/TimeM.h"
#include "game/ground/GenDTex.h"
#include "game/ground/GndMeshSelector.h"
#include "game/persistence/PrefsM.h"
#include "game/rendering/FXAA_RUVO.h"
#include "game/rendering/FpsM.h"
#include "game/rendering/GShaderM.h"
#include "game/rendering/ScSizeM.h"
#include "game/rendering/TiltShiftEffect.h"
#include "game/rendering/UICamBG_FXAA.h"
#include "game/rendering/WorldDrawM.h"

#include <algorithm>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<QualityM>("QualityM");
const bool s_registeredC = RegisterComponent<QualityChkCanceller>("QualityChkCanceller");

PrefsM::DeviceData* Dvc() {
    PrefsM* p = PrefsM::ST();
    return p && p->Dat ? &p->Dat->dvc : nullptr;
}

bool IsHandheld() {
    if (QualityM::s_isHandheld) return *QualityM::s_isHandheld;
    const std::string& p = Application::PlatformName();
    return p == "Android" || p == "iOS";
}
} // namespace

// ---- cancellers ----------------------------------------------------------------------------------------

void QualityM::AddCanceller(const engine::Object* who) {
    const engine::ObjectHandle h = who->Handle();
    // Registering twice leaves one entry, so a single RemCanceller is enough to let go.
    if (std::find(s_cList.begin(), s_cList.end(), h) == s_cList.end()) s_cList.push_back(h);
    s_existCaceller = true;
}

void QualityM::RemCanceller(const engine::Object* who) {
    auto it = std::find(s_cList.begin(), s_cList.end(), who->Handle());
    if (it == s_cList.end()) return;
    s_cList.erase(it);
    if (s_cList.empty()) {
        s_existCaceller = false;
        SetCancelTimer(2.0f);
    }
}

bool QualityM::IsCancelled() {
    // The > 0 test limits the timer push to the call that actually emptied the list; without it an
    // empty list would postpone the checks at each call.
    if (std::erase_if(s_cList, [](engine::ObjectHandle h) { return !h.Alive(); }) > 0 && s_cList.empty()) {
        s_existCaceller = false;
        SetCancelTimer(2.0f);
    }
    return s_existCaceller;
}

void QualityM::SetCancelTimer(float t) {
    // The later deadline wins: with the timer at 10, a call at time 7 with t = 2 leaves 10, and
    // one at time 9 moves it to 11.
    s_cancelTimer = std::max(s_cancelTimer, static_cast<float>(Time::RealtimeSinceStartup()) + t);
}

void QualityM::ResetStatics() {
    s_cList.clear();
    s_existCaceller = false;
    s_cancelTimer = 0.0f;
    s_collectCnt = 0;
    s_isHandheld.reset();
    s_runQuality.clear();
}

// ---- levels and modes ----------------------------------------------------------------------------------

int QualityM::qualityAuto() const {
    const PrefsM::DeviceData* d = Dvc();
    return d ? d->DrawQAuto : _storedQ;
}

void QualityM::SetQualityAuto(int q) {
    q = std::clamp(q, _minQ, _maxQ);
    if (PrefsM::DeviceData* d = Dvc())
        d->DrawQAuto = q;
    else
        _storedQ = q;
}

QualityM::Mode QualityM::CurMode() const {
    const PrefsM::DeviceData* d = Dvc();
    int m = d ? d->DrawQMode : 0;
    return m >= 0 && m < ModeCnt ? static_cast<Mode>(m) : Mode::Auto;
}

void QualityM::QualityUp() {
    SetQualityAuto(qualityAuto() + 1);
    InformQChange("up");
}

void QualityM::QualityDn() {
    SetQualityAuto(qualityAuto() - 1);
    InformQChange("down");
}

void QualityM::PrefBtnChangeMode(bool isUp) {
    int m = static_cast<int>(CurMode()) + (isUp ? 1 : -1);
    // Adding ModeCnt handles the negative remainder: down from Auto, -1 % 3 is -1 and becomes 2,
    // Low; up from Low, 3 becomes 0, Auto.
    m = (m % ModeCnt + ModeCnt) % ModeCnt;
    if (PrefsM::DeviceData* d = Dvc()) d->DrawQMode = m;
    // Zero is the best level of the table and is clamped to this device's _maxQ, so automatic mode
    // starts again from the top.
    SetQualityAuto(0);
    InformQChange("mode");
}

void QualityM::PrefBtnQualityModeReset() {
    if (PrefsM::DeviceData* d = Dvc()) d->DrawQMode = static_cast<int>(Mode::Auto);
    SetQualityAuto(0);
    InformQChange("mode");
}

std::string QualityM::SetName(const QualitySet& s) {
    if (s == _powSavingSet) return "powersave";
    static const char* const NAMES[] = {"q0", "q1", "q2", "q3"};
    static_assert(std::size(NAMES) == _qAry.size());
    for (size_t i = 0; i < _qAry.size(); ++i)
        if (_qAry[i] == s) return NAMES[i];
    return "custom";
}

void QualityM::InformQChange(const char* reason) {
    const PrefsM::DeviceData* d = Dvc();
    QualitySet set;
    // Power saving outranks the mode. Levels are negated to index the table: with _maxQ = -2, High
    // takes _qAry[2].
    if (d && d->PowSave)
        set = _powSavingSet;
    else if (CurMode() == Mode::High)
        set = _qAry[static_cast<size_t>(-_maxQ)];
    else if (CurMode() == Mode::Low)
        set = _qAry[static_cast<size_t>(-_minQ)];
    else
        set = _qAry[static_cast<size_t>(-std::clamp(qualityAuto(), _minQ, _maxQ))];
    // Sets are compared by value, so stepping the automatic level while the High set is applied
    // touches no component and emits no trace. _lastQS starts empty, which lets the first call
    // through.
    if (_lastQS && *_lastQS == set) return;
    _lastQS = set;

    if (GenDTex* g = GenDTex::ST()) g->SetIs2X(set.meshX2);
    // A software rasteriser pays for every vertex on the CPU: it always draws the coarse ground mesh.
    if (GndMeshSelector* m = GndMeshSelector::ST())
        m->SetMeshHQ(set.meshX2 && !Capabilities::IsSoftwareRenderer());
    if (FXAA_RUVO* f = FXAA_RUVO::ST()) f->SetQuality(set.aa);
    UICamBG_FXAA::SetCanAA(set.aa != 0);
    if (TiltShiftEffect* t = TiltShiftEffect::ST()) t->Power(set.ts);
    if (WorldDrawM* w = WorldDrawM::ST()) w->SetMulDrawSizeAndCheckFirstRTSize(set.scSize);
    if (ParticleFireflyLoader* p = ParticleFireflyLoader::ST()) p->OnOffParticle(set.pa);
    SetCancelTimer(2.0f);
    Trace::Emit("quality", SetName(set), reason);
}

// ---- start and the automatic step ----------------------------------------------------------------------

bool QualityM::IsValidRunQuality(const std::string& q) {
    return q == "auto" || q == "high" || q == "low" || q == "powersave";
}

void QualityM::ApplyRunQuality() {
    PrefsM::DeviceData* d = Dvc();
    if (s_runQuality.empty() || !d) return;
    // Any given value decides power saving too: "high" turns a stored flag off, while "powersave"
    // leaves the stored mode alone.
    d->PowSave = s_runQuality == "powersave";
    if (s_runQuality == "high") d->DrawQMode = static_cast<int>(Mode::High);
    if (s_runQuality == "low") d->DrawQMode = static_cast<int>(Mode::Low);
    if (s_runQuality == "auto") d->DrawQMode = static_cast<int>(Mode::Auto);
}

void QualityM::readySton() {
    _lowQ = 0;
    for (size_t i = 0; i < _qAry.size(); ++i)
        if (_qAry[i].ts == 0) {
            _lowQ = -static_cast<int>(i);
            break;
        }
    _minQ = 1 - static_cast<int>(_qAry.size());
    // With this table an old GLES device gets -3 as its best level, equal to _minQ, which shuts
    // the automatic steps off; a handheld gets -2, the first set with aa 0, and other devices get
    // 0.
    if (GShaderM::isGLES2()) {
        _maxQ = _lowQ;
    } else if (IsHandheld()) {
        _maxQ = 0;
        for (size_t i = 0; i < _qAry.size(); ++i)
            if (_qAry[i].aa == 0) {
                _maxQ = -static_cast<int>(i);
                break;
            }
    } else {
        _maxQ = 0;
    }
    _isSameMaxMin = _maxQ == _minQ;

    // Runs before the mode is read below, because it may overwrite it. The range has to be final
    // by now, since SetQualityAuto clamps to it.
    ApplyRunQuality();
    int q = qualityAuto();
    const PrefsM::DeviceData* d = Dvc();
    // One step better every third launch of this version: a device that was busy once gets another try.
    if (CurMode() == Mode::Auto && q < _maxQ && d && d->LchCntV % 3 == 0) ++q;
    SetQualityAuto(q);
    _scrnPixels = ScSizeM::ScrnPixels();
    ScSizeM::AddEventSizeChanged1(ScSizeM::Evt::Make(this, &QualityM::OnScreenSizeChanged));
    SetCancelTimer(2.0f);
    InformQChange("start");
}

void QualityM::releaseSton() {
    ScSizeM::RemEventSizeChanged1(ScSizeM::Evt::Make(this, &QualityM::OnScreenSizeChanged));
}

void QualityM::OnScreenSizeChanged() {
    SetCancelTimer(3.0f);
}

void QualityM::OnAppPause(bool) {
    SetCancelTimer(4.0f);
}

void QualityM::LateUpdate() {
    if (_isSameMaxMin || CurMode() != Mode::Auto) return;
    const PrefsM::DeviceData* d = Dvc();
    if (d && d->PowSave) return;
    // Comes before the timer check: dropping the last dead canceller in here moves the timer, and
    // the next line has to see that.
    if (IsCancelled()) return;
    if (Time::RealtimeSinceStartup() < s_cancelTimer) return;
    // Relative to the game's base scale (0.9): only normal play is measured, not pauses or fast-forward.
    float ts = Time::TimeScale() * TimeM::REV_DEFAULT_SCALE;
    if (ts < 0.99f || ts > 1.01f) return;
    if (s_collectCnt != _preGCCnt) {
        // The new count is remembered before waiting, so one collection delays the checks only
        // once.
        _preGCCnt = s_collectCnt;
        SetCancelTimer(2.0f);
        return;
    }
    int px = ScSizeM::ScrnPixels();
    if (px != _scrnPixels) {
        // Fewer pixels mean less to draw, so a reduced level gets one step back; a larger screen
        // is only recorded.
        if (qualityAuto() < _maxQ && px < _scrnPixels) QualityUp();
        _scrnPixels = px;
    }
    if (qualityAuto() <= _minQ) return;
    if (Time::FrameCount() % FPS_INTERVAL == 0 && FpsM::FPS01() < 0.96666664f) QualityDn();
}
