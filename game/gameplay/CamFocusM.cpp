/*
 * Moves the camera in layers, each built on the one before. SetFocus records where the glide
 * stands and restarts _twVal; UpdateCam blends from there to the target's goal, damps the result
 * into _finCamPos and _finfcusPos, and then adds the back-off and the two-finger offsets to the
 * transform alone. Since the next step starts again from the damped values, those two additions
 * never pile up. Finger input only changes the wanted offsets, which TchAdjust follows and later
 * lets decay.
 */
#include "game/gameplay/CamFocusM.h"

#include "engine/app/Trace.h"
#include "engine/core/Check.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/math/Math.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/core/MathH.h"
#include "game/core/TwHelper.h"
#include "game/gameplay/FocusPoint.h"
#include "game/gameplay/IFocus.h"
#include "game/gameplay/PThumbM.h"
#include "game/ground/HMapM.h"
#include "game/persistence/PrefsM.h"
#include "game/rendering/ScSizeM.h"
#include "game/ui/HInputModule.h"
#include "game/ui/UIWholeTouchArea.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<CamFocusM>("CamFocusM");

const glm::vec3 UP{0.0f, 1.0f, 0.0f};
const glm::quat BASE_Y_QUA_ = AngleAxisDeg(CamFocusM::BASE_ROT_Y, UP);
// Looking straight down, with the top of the picture toward the base heading.
const glm::quat LOOK_DOWN_QUA_ = LookRotation({0.0f, -1.0f, 0.0f}, BASE_Y_QUA_* glm::vec3(0.0f, 0.0f, 1.0f));

// Normalised linear blend of two rotations, the short way round.
glm::quat Nlerp(glm::quat a, glm::quat b, float t) {
    // A quaternion and its negative are the same rotation; flipping one keeps the blend from going
    // the long way round.
    if (glm::dot(a, b) < 0.0f) b = -b;
    t = Clamp01(t);
    return glm::normalize(glm::quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                                    a.z + (b.z - a.z) * t));
}

float MvSpd() {
    PrefsM* p = PrefsM::IsExistSton() ? PrefsM::ST() : nullptr;
    return p && p->Dat ? p->Dat->dvc.MvSpd : PrefsM::DeviceData{}.MvSpd;
}

// Degrees into [-180, 180).
float WrapStep(float deg) {
    // Returns the correction, not the wrapped angle: 190 gives -360, which the caller adds to get
    // -170. One turn at most is corrected.
    if (deg >= 180.0f) return -360.0f;
    if (deg < -180.0f) return 360.0f;
    return 0.0f;
}
} // namespace

// Must stay below the rotations above: CalcOffsetV reads them, and within one source file such
// constants are initialised in the order of their definitions.
const glm::vec3 CamFocusM::DEFAULT_OFFSET_ = CamFocusM::CalcOffsetV(CamFocusM::MIN_ANGLE_RATE);

CamFocusM::CamFocusM() : eventCF(HCallback<>::WithEmptyEntry()) {}

void CamFocusM::Reflect(TypeBuilder<CamFocusM>& b) {
    b.Field("DefaultIF", &CamFocusM::DefaultIF);
}

void CamFocusM::readySton() {
    _camTra = transform();
}

void CamFocusM::releaseSton() {
    eventCF = HCallback<>::WithEmptyEntry();
    // The glide's callbacks write into this object, so they must end with it.
    TwHelper::AllKillByID(InstanceId());
}

Camera* CamFocusM::Cam() {
    if (!_camC) _camC = gameObject()->GetComponent<Camera>();
    return _camC;
}

glm::vec3 CamFocusM::CalcOffsetV(float angRate) {
    // The distance shrinks with the square of the rate: 1.56 at 0, about 1.51 at 0.32 and 1.09 at
    // 1.
    float dist = BASE_DISTANCE * (1.0f - 0.3f * angRate * angRate);
    return Nlerp(BASE_Y_QUA_, LOOK_DOWN_QUA_, angRate) * glm::vec3(0.0f, 0.0f, -dist);
}

IFocus* CamFocusM::CurFocus() const {
    return _mainIF.Get();
}

void CamFocusM::SetFocus(IFocus* ft, float dur) {
    if (!DD_CHECK(ft, "SetFocus needs a target: the camera cannot frame nothing")) return;
    auto* comp = dynamic_cast<Component*>(ft);
    assert(comp && "a focus target must be a component, so that the camera can tell when it is gone");
    Trace::Emit("focus", comp ? comp->gameObject()->name : std::string());
    // Stands before _mainIF is replaced, so whatever runs here still gets the old target from
    // CurFocus.
    HCallbackExtensions::NullSafe(eventCF);

    // Starting from the blended values lets a switch in mid-glide go on from the point reached,
    // without a jump back to the old target.
    _stWantMainPos = _twedMainPos;
    _stCamPos = _twedCamPos;
    _stFcusRate = _twedFcusRate;

    _mainIF = ft;
    _focusSetOnce = true;
    // Power and mode are copied once per switch, so the camera can keep framing the last known
    // point after the target is gone.
    _wantFcusRate = ft->FocusPower();
    _usePeek = ft->UsePeek();
    _useUniqueCamPos = ft->UseUniqueCamPos();
    if (_useUniqueCamPos) _uniqueCamPos = ft->UniqueCamPos();

    _preAngRate = MIN_ANGLE_RATE;
    // The old glide must end before _twVal is reset, or two tweens would write the same value.
    TwHelper::AllKillByID(InstanceId());
    if (dur != 0.0f) {
        _twVal = 0.0f;
        Tweens::To([this] { return _twVal; }, [this](float v) { _twVal = v; }, 1.0f, dur)
            .SetEase(Ease::InOutSine)
            .SetId(InstanceId())
            .SetLink(Handle());
    } else {
        _twVal = 1.0f;
    }
}

void CamFocusM::SetFocusImmediately(IFocus* ft) {
    SetFocus(ft, 0.0f);
    // At 100 s the damping factors are far above 1, so the jump relies on Lerp stopping at its end
    // value.
    UpdateCam(100.0f);
}

void CamFocusM::Start() {
    // A focus set before Start wins over the default one.
    if (!_focusSetOnce && DefaultIF) SetFocusImmediately(DefaultIF.Get());
}

void CamFocusM::LateUpdate() {
    float dt = Time::DeltaTime();
    if (dt == 0.0f) return;
    // Read first, so that this frame's finger movement already shows in the step below.
    ReadTwoTch();
    UpdateCam(dt);
}

float CamFocusM::AngleRate(glm::vec3 tPos, glm::vec3 cPos, float dt) {
    float p = std::clamp(HMapM::GetPeekAngleRate(tPos, cPos), MIN_ANGLE_RATE, 0.7f);
    // The angle rises twice as fast as it sinks, so a hidden target comes into view quickly.
    float k = _preAngRate < p ? 2.0f : 1.0f;
    // The factor comes from the previous TchAdjust and is 0 while a finger is down, which freezes
    // the peek angle during an orbit.
    if (_usingTchAdjust) k *= _tchAdjustRtnDamp;
    _preAngRate = Lerp(_preAngRate, p, k * dt);
    return _preAngRate;
}

float CamFocusM::ViewportEdge(glm::vec3 world) const {
    float fov = 35.0f, nearClip = 0.01f, farClip = 100.0f;
    if (_camC) {
        fov = _camC->fieldOfView;
        nearClip = _camC->nearClip;
        farClip = _camC->farClip;
    }
    // The screen's shape, not the camera's: asking the camera for its target's size needs a GL context.
    float aspect = ScSizeM::OK() ? ScSizeM::AspectWH() : 1.0f;
    glm::mat4 camToWorld =
        glm::translate(glm::mat4(1.0f), _camTra->Position()) * glm::mat4_cast(_camTra->Rotation());
    glm::vec4 clip = glm::perspectiveLH_NO(fov * DEG2RAD, aspect, nearClip, farClip) *
                     glm::inverse(camToWorld) * glm::vec4(world, 1.0f);
    // Dividing by a w near zero or below would blow up or mirror the point, making it look as if
    // it were in the picture.
    if (clip.w <= 1e-6f) return 1.0f; // behind the camera: far out of the picture
    glm::vec2 vp = glm::vec2(clip) / clip.w * 0.5f;
    return std::max(std::abs(vp.x), std::abs(vp.y));
}

void CamFocusM::UpdateCam(float dt) {
    if (!_camTra) _camTra = transform();
    // Fills _camC, which the const ViewportEdge reads but cannot look up itself.
    Cam();
    IFocus* target = CurFocus();
    if (target) _mainPos = target->FocusPos();

    glm::vec3 camGoal;
    if (_useUniqueCamPos) {
        if (target) _uniqueCamPos = target->UniqueCamPos();
        camGoal = _uniqueCamPos;
    } else if (_usePeek) {
        _mainPos = HMapM::MakeHigherThanGnd(_mainPos, 0.005f);
        // Peeking is judged from the default camera position, not the current one, so a raised
        // camera does not change its own reason for rising.
        camGoal = _mainPos + CalcOffsetV(AngleRate(_mainPos, _mainPos + DEFAULT_OFFSET_, dt));
    } else {
        camGoal = _mainPos + DEFAULT_OFFSET_;
    }

    _twedCamPos = Lerp(_stCamPos, camGoal, _twVal);
    // At 60 frames per second this covers 2.5% of the remaining way each frame.
    _finCamPos = Lerp(_finCamPos, _twedCamPos, dt * MOVE_DAMP);
    _camTra->SetLocalPosition(_finCamPos);

    _twedMainPos = Lerp(_stWantMainPos, _mainPos, _twVal);
    _twedFcusRate = Lerp(_stFcusRate, _wantFcusRate, _twVal);

    PThumbM* thumb = PThumbM::IsExistSton() ? PThumbM::ST() : nullptr;
    // Without a thumb both ends of the blend are the target, so the focus rate has no effect.
    glm::vec3 thumbPos = thumb ? thumb->GmSpcPos() : _twedMainPos;
    _fcusWantPos = Lerp(thumbPos, _twedMainPos, _twedFcusRate) + glm::vec3(0.0f, 0.02f, 0.0f);
    _finfcusPos = Lerp(_finfcusPos, _fcusWantPos, dt * LOOK_DAMP);
    _camTra->LookAt(_finfcusPos);

    // Back off while the thumb or the target lies outside the picture, by at most 30% of the distance.
    float m = std::clamp(std::max(ViewportEdge(thumbPos), ViewportEdge(_twedMainPos)) - 0.5f, 0.0f, 0.3f);
    // Measured before the camera is moved back, so the back-off does not cancel its own cause. An
    // edge value of 0.6 asks for 0.1, which at distance 1.5 means 0.15 units back.
    _finOverFlow = Lerp(_finOverFlow, m, dt * 0.5f);
    if (_finOverFlow > 0.0f) {
        float back = glm::length(_camTra->Position() - _twedMainPos) * _finOverFlow;
        _camTra->SetLocalPosition(_camTra->LocalPosition() - _camTra->Forward() * back);
    }

    TchAdjust(dt);
}

void CamFocusM::ReadTwoTch() {
    UIWholeTouchArea* area = UIWholeTouchArea::IsExistSton() ? UIWholeTouchArea::ST() : nullptr;
    HInputModule* input = HInputModule::ST();
    if (!area || !area->IsFocused() || !input) return;
    PointerEventData *p0 = nullptr, *p1 = nullptr;
    if (input->GetOldTwoTch(p0, p1)) TwoTchInput(*p0, *p1);
}

void CamFocusM::TwoTchInput(const PointerEventData& p0, const PointerEventData& p1) {
    if (!_camTra) _camTra = transform();
    float spd = MvSpd();
    // The movements are summed, so fingers moving in opposite directions cancel out and a pure
    // pinch does not orbit.
    glm::vec2 d = (p0.delta + p1.delta) * ScSizeM::RevScrnShort() * 130.0f * spd;
    glm::vec2 step(-d.y, d.x); // (pitch, yaw), degrees

    // Orbiting stiffens as the camera nears level (0..5 degrees) or straight down (70..80 degrees).
    float old = _rot2Tch.x;
    float n = old + step.x;
    float camPitch = _camTra->EulerAngles().x;
    // Euler angles may come as 0..360; 350 has to count as 10 degrees above level for the limits
    // below.
    if (camPitch >= 180.0f) camPitch -= 360.0f;
    if (step.x < 0.0f)
        n = Lerp(old, n, std::pow(MathH::LerpWithCrop(n + camPitch, 0.0f, 5.0f, 0.0f, 1.0f), 3.0f));
    // The range runs backwards: a sum of 75 gives 0.5, cubed 0.125, so an eighth of the step is
    // left. Steps away from a limit are not slowed by it.
    if (step.x > 0.0f)
        n = Lerp(old, n, std::pow(MathH::LerpWithCrop(n + camPitch, 80.0f, 70.0f, 0.0f, 1.0f), 3.0f));
    _rot2Tch.x = n;
    _rot2Tch.y += step.y;
    float wrap = WrapStep(_rot2Tch.y);
    _rot2Tch.y += wrap;
    // Both angles shift together; otherwise the damped yaw would chase the wanted one through
    // almost a full turn.
    _rot2TchDamp.y += wrap;

    // Pinch: spreading brings the camera nearer, resisted toward +0.4; pinching toward -0.5.
    float a = glm::distance(p0.position - p0.delta, p1.position - p1.delta);
    float b = glm::distance(p0.position, p1.position);
    float z = _zoom2Tch + (b - a) * ScSizeM::RevScrnShort() * 1.5f * spd;
    // Only movement away from zero is resisted. Spreading to 0.2 gives g = 0.5, so a quarter of
    // the step is taken back; at 0.4 all of it is.
    if (std::abs(z) > std::abs(_zoom2Tch)) {
        float g = std::abs(z) / (z > _zoom2Tch ? 0.4f : 0.5f);
        z = Lerp(z, _zoom2Tch, g * g);
    }
    _zoom2Tch = z;
    _usingTchAdjust = true;
}

void CamFocusM::TchAdjust(float dt) {
    if (!_usingTchAdjust) return;
    auto nearZero = [](glm::vec2 v) { return std::abs(v.x) < 0.0001f && std::abs(v.y) < 0.0001f; };
    // The damped values count too, so the adjust ends only after the visible motion has settled.
    bool rotating = !nearZero(_rot2Tch) || !nearZero(_rot2TchDamp);
    bool zooming = std::abs(_zoom2Tch) > 0.00001f || std::abs(_zoom2TchDamp) > 0.00001f;
    if (!rotating && !zooming) {
        _usingTchAdjust = false;
        return;
    }

    // The offsets drift back once no finger has been down for a second, fully from 2.5 s.
    float ret = 0.0f;
    UIWholeTouchArea* area = UIWholeTouchArea::IsExistSton() ? UIWholeTouchArea::ST() : nullptr;
    bool fingerDown = area && area->IsFocused();
    // With no touch area the time counts as endless, so leftover offsets return at full rate.
    float since = area ? area->TimeSinceFocusChanged() : 1e9f;
    bool returning = !fingerDown && since > 1.0f;
    if (returning) ret = MathH::LerpWithCrop(since, 1.0f, 2.5f, 0.0f, 1.0f);
    _tchAdjustRtnDamp = ret;

    float b = dt * 3.0f;
    glm::vec3 pos = _camTra->LocalPosition();
    if (rotating) {
        if (returning) {
            // Large orbits return more slowly: the rate is about 0.5 at 90 degrees and 1/360 from
            // 180 on.
            float e = MathH::LerpWithCrop(glm::length(_rot2Tch), 0.0f, 180.0f, 1.0f, 1.0f / 360.0f);
            _rot2Tch = Lerp(_rot2Tch, glm::vec2(0.0f), e * dt * ret);
        }
        _rot2TchDamp = Lerp(_rot2TchDamp, _rot2Tch, b);
        // Pitch about the camera's right axis is applied first, then yaw about the vertical, both
        // around the look point.
        glm::quat q = AngleAxisDeg(_rot2TchDamp.y, UP) * AngleAxisDeg(_rot2TchDamp.x, _camTra->Right());
        pos = _finfcusPos + q * (pos - _finfcusPos);
    }
    if (zooming) {
        if (returning) {
            float c = MathH::LerpWithCrop(std::abs(_zoom2Tch), 0.1f, 0.5f, 1.0f, 0.2f);
            _zoom2Tch = Lerp(_zoom2Tch, 0.0f, b * c * ret);
        }
        _zoom2TchDamp = Lerp(_zoom2TchDamp, _zoom2Tch, b);
        // A zoom of 0.4 covers 40% of the way to the look point; -0.5 makes the distance one and a
        // half times as long.
        pos += (_finfcusPos - pos) * _zoom2TchDamp;
    }
    // Orbit and zoom can carry the camera into a hill, so the height is corrected after both, and
    // the view is then aimed again.
    pos = HMapM::MakeHigherThanGnd({pos.x, std::max(pos.y, 0.01f), pos.z}, 0.02f);
    _camTra->SetLocalPosition(pos);
    _camTra->LookAt(_finfcusPos);
}
