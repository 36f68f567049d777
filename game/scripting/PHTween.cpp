/*
 * Builds the tweens of the two animating phase kinds. Starting a step in either direction leads to
 * common, which clears earlier tweens, creates new ones and schedules the end of the step after
 * _delay + _dur. When that total is zero or less, values are written straight to the transform,
 * yet the step still ends through the scheduled call. PHTween works from numbers and can undo
 * offsets in reverse, while PHMorph reads its goal from a template transform chosen by direction.
 * Tween callbacks hold a Ref to the target and check it on each use, since the target may be gone
 * before the tween is.
 */
#include "game/scripting/PHTween.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"

#include <array>
#include <functional>
#include <vector>

using namespace engine;

namespace GOAP {

namespace {
const bool s_regTween = RegisterComponent<PHTween, Phase>("PHTween");
const bool s_regMorph = RegisterComponent<PHMorph, Phase>("PHMorph");
// Content writes ease curves by name.
const bool s_enumNames = RegisterEnum<EaseTyp>({{"Linear", EaseTyp::Linear},
                                                {"Sine", EaseTyp::Sine},
                                                {"Quad", EaseTyp::Quad},
                                                {"Cubic", EaseTyp::Cubic},
                                                {"Quart", EaseTyp::Quart},
                                                {"Quint", EaseTyp::Quint},
                                                {"Expo", EaseTyp::Expo},
                                                {"Circ", EaseTyp::Circ},
                                                {"Elastic", EaseTyp::Elastic},
                                                {"Back", EaseTyp::Back},
                                                {"Bounce", EaseTyp::Bounce}});

// Setter and getter of one axis of a vector read and written through a transform.
using V3Get = std::function<glm::vec3()>;
using V3Set = std::function<void(glm::vec3)>;

// Each update reads the whole vector and replaces one component, so tweens on different axes of
// one transform do not overwrite each other. With X and Z animated together, the Z tween writes
// back the X that the X tween has just set.
TweenHandle AxisTween(const V3Get& get, const V3Set& set, int axis, float end, float dur) {
    return Tweens::To<float>([get, axis] { return get()[axis]; },
                             [get, set, axis](float v) {
                                 glm::vec3 cur = get();
                                 cur[axis] = v;
                                 set(cur);
                             },
                             end, dur);
}
} // namespace

// Relies on Ease listing, after Linear, three values per curve in EaseTyp order: in, out, in-out.
// Sine (1) with only easeOut gives 1 + 3 * 0 + 1 = 2, and Bounce (10) with both flags gives 1 + 3
// * 9 + 2 = 30. Setting neither flag gives in-out, the same as setting both.
Ease PHTween::ConvertEaseType(bool easeIn, bool easeOut, EaseTyp curve) {
    const int c = static_cast<int>(curve);
    // A number outside the enum falls back to Linear instead of being cast to an Ease that does
    // not exist.
    if (c <= 0 || c >= EASE_TYP_COUNT) return Ease::Linear;
    const int variant = easeIn && !easeOut ? 0 : (easeOut && !easeIn ? 1 : 2);
    return static_cast<Ease>(1 + 3 * (c - 1) + variant);
}

void PHTween::Reflect(TypeBuilder<PHTween>& b) {
    b.Field("_dur", &PHTween::_dur);
    b.Field("_tarTra", &PHTween::_tarTra);
    b.Field("_useMov", &PHTween::_useMov);
    b.Field("_isMFr", &PHTween::_isMFr);
    b.Field("_isMAb", &PHTween::_isMAb);
    b.Field("_isMWld", &PHTween::_isMWld);
    b.Field("_useMX", &PHTween::_useMX);
    b.Field("_useMY", &PHTween::_useMY);
    b.Field("_useMZ", &PHTween::_useMZ);
    b.Field("_mx", &PHTween::_mx);
    b.Field("_my", &PHTween::_my);
    b.Field("_mz", &PHTween::_mz);
    b.Field("_useRot", &PHTween::_useRot);
    b.Field("_isRFr", &PHTween::_isRFr);
    b.Field("_isRAb", &PHTween::_isRAb);
    b.Field("_isRWld", &PHTween::_isRWld);
    b.Field("_useRX", &PHTween::_useRX);
    b.Field("_useRY", &PHTween::_useRY);
    b.Field("_useRZ", &PHTween::_useRZ);
    b.Field("_rx", &PHTween::_rx);
    b.Field("_ry", &PHTween::_ry);
    b.Field("_rz", &PHTween::_rz);
    b.Field("_useScale", &PHTween::_useScale);
    b.Field("_isSFr", &PHTween::_isSFr);
    b.Field("_isSAb", &PHTween::_isSAb);
    b.Field("_isSMul", &PHTween::_isSMul);
    b.Field("_useSX", &PHTween::_useSX);
    b.Field("_useSY", &PHTween::_useSY);
    b.Field("_useSZ", &PHTween::_useSZ);
    b.Field("_sx", &PHTween::_sx);
    b.Field("_sy", &PHTween::_sy);
    b.Field("_sz", &PHTween::_sz);
    b.Field("_easeIn", &PHTween::_easeIn);
    b.Field("_easeOut", &PHTween::_easeOut);
    b.Field("_easeCurve", &PHTween::_easeCurve);
}

// makeTw has to come first: it kills what runs under this phase's instance id, and the end call is
// scheduled under that same id.
void PHTween::common() {
    makeTw();
    after(_delay + _dur, [this] {
        // Every animation jumps to its end (the delayed call running now is not among them).
        std::vector<TweenHandle> made = std::move(_made);
        // The handles are walked in a local list, so nothing that a completing tween sets off can
        // change the list during the loop.
        _made.clear();
        for (auto& h : made) h.Kill(true);
        endAction();
    });
}

void PHTween::makeTw() {
    kill();
    // Handles left from an interrupted run are dropped, so that the end of this run does not
    // complete them.
    _made.clear();
    // Without a target nothing is animated, but common still waits the full time and ends the
    // step, so the group does not stall.
    if (!_tarTra) return;
    const bool instant = _delay + _dur <= 0.0f;
    const bool rev = IsCurRev();
    makeMove(rev, instant);
    makeRot(rev, instant);
    makeScale(rev, instant);
}

void PHTween::makeMove(bool rev, bool instant) {
    if (!_useMov || !(_useMX || _useMY || _useMZ)) return;
    // Only an offset can be undone by negating it. An absolute move keeps no record of where it
    // began, and a from-mode move already ended where it began, so reverse leaves both alone.
    if (rev && (_isMAb || _isMFr)) return;
    Transform* t = _tarTra.Get();
    Ref<Transform> tr = t;
    const bool wld = _isMWld;
    V3Get get = [tr, wld] { return tr ? (wld ? tr->Position() : tr->LocalPosition()) : glm::vec3(0.0f); };
    V3Set set = [tr, wld](glm::vec3 p) {
        if (!tr) return;
        if (wld)
            tr->SetPosition(p);
        else
            tr->SetLocalPosition(p);
    };
    // An offset of (2, 0, 0) becomes (-2, 0, 0) in reverse.
    const glm::vec3 v = glm::vec3(_mx, _my, _mz) * (rev ? -1.0f : 1.0f);
    const std::array<bool, 3> use{_useMX, _useMY, _useMZ};
    if (instant) {
        // From-mode finishes at the current position, so with no time to animate there is nothing
        // to change.
        if (_isMFr) return;
        const glm::vec3 base = get();
        const glm::vec3 target = _isMAb ? v : base + v;
        glm::vec3 p = base;
        // Unused axes keep their current value. From (1, 5, 3) with only X used and _mx = 2, an
        // offset gives (3, 5, 3) and an absolute value gives (2, 5, 3).
        for (int i = 0; i < 3; ++i)
            if (use[static_cast<size_t>(i)]) p[i] = target[i];
        set(p);
        return;
    }
    const Ease ease = ConvertEaseType(_easeIn, _easeOut, _easeCurve);
    // Captures locals by reference, which holds because finish is only called before makeMove
    // returns.
    auto finish = [&](TweenHandle h) {
        h.SetDelay(_delay).SetId(InstanceId()).SetEase(ease).SetTarget(t);
        // The argument of both calls is true for offsets and false for absolute values.
        if (_isMFr)
            h.From(!_isMAb);
        else
            h.SetRelative(!_isMAb);
        _made.push_back(h);
    };
    if (use[0] && use[1] && use[2]) {
        finish(Tweens::To<glm::vec3>(get, set, v, _dur));
        return;
    }
    // With one or two axes in use, each gets its own tween, so the unused axes stay free for
    // whatever else moves the target.
    for (int i = 0; i < 3; ++i)
        if (use[static_cast<size_t>(i)]) finish(AxisTween(get, set, i, v[i], _dur));
}

void PHTween::makeRot(bool rev, bool instant) {
    if (!_useRot || !(_useRX || _useRY || _useRZ)) return;
    if (rev && (_isRAb || _isRFr)) return;
    Transform* t = _tarTra.Get();
    Ref<Transform> tr = t;
    const bool wld = _isRWld;
    const glm::vec3 v = glm::vec3(_rx, _ry, _rz) * (rev ? -1.0f : 1.0f);
    // Read when the step starts, before _delay has passed; a turn made during the delay is not
    // taken into account here.
    const glm::vec3 c = wld ? t->EulerAngles() : t->LocalEulerAngles();
    const std::array<bool, 3> use{_useRX, _useRY, _useRZ};
    glm::vec3 vec;
    // A rotation is set as a whole, so unused axes need a neutral value: the current angle for an
    // absolute goal, 0 for an offset. With only Y used, _ry = 90 and current angles (10, 20, 0),
    // vec is (10, 90, 0) when absolute and (0, 90, 0) when relative.
    for (int i = 0; i < 3; ++i) vec[i] = use[static_cast<size_t>(i)] ? v[i] : (_isRAb ? c[i] : 0.0f);
    if (instant) {
        if (_isRFr) return;
        const glm::vec3 e = _isRAb ? vec : vec + c;
        if (wld)
            t->SetEulerAngles(e);
        else
            t->SetLocalEulerAngles(e);
        return;
    }
    const RotateMode mode =
        _isRAb ? RotateMode::Fast : (wld ? RotateMode::WorldAxisAdd : RotateMode::LocalAxisAdd);
    TweenHandle h =
        Tweens::Rotate([tr, wld] { return tr ? (wld ? tr->Rotation() : tr->LocalRotation()) : glm::quat(); },
                       [tr, wld](glm::quat q) {
                           if (!tr) return;
                           if (wld)
                               tr->SetRotation(q);
                           else
                               tr->SetLocalRotation(q);
                       },
                       vec, _dur, mode);
    h.SetDelay(_delay)
        .SetId(InstanceId())
        .SetEase(ConvertEaseType(_easeIn, _easeOut, _easeCurve))
        .SetTarget(t);
    if (_isRFr) h.From(false);
    _made.push_back(h);
}

void PHTween::makeScale(bool rev, bool instant) {
    if (!_useScale || !(_useSX || _useSY || _useSZ)) return;
    if (rev && (_isSAb || _isSFr)) return;
    Transform* t = _tarTra.Get();
    Ref<Transform> tr = t;
    const std::array<bool, 3> use{_useSX, _useSY, _useSZ};
    glm::vec3 v(_sx, _sy, _sz);
    if (rev) {
        if (_isSMul) {
            // A factor is undone by its reciprocal: 4 becomes 0.25. A factor of 0 has none, so
            // 1000 is used in place of a division by zero.
            for (int i = 0; i < 3; ++i)
                if (use[static_cast<size_t>(i)]) v[i] = v[i] == 0.0f ? 1000.0f : 1.0f / v[i];
        } else {
            v = -v;
        }
    }
    const glm::vec3 cur = t->LocalScale();
    // From here v is the final scale, whichever way it was given. A current scale of 2 with _sx =
    // 3 aims at 6 as a factor and at 5 as an addition. Components of unused axes are computed too
    // but never applied.
    if (!_isSAb) v = _isSMul ? v * cur : v + cur;
    V3Get get = [tr] { return tr ? tr->LocalScale() : glm::vec3(1.0f); };
    V3Set set = [tr](glm::vec3 s) {
        if (tr) tr->SetLocalScale(s);
    };
    if (instant) {
        if (_isSFr) return;
        glm::vec3 s = cur;
        for (int i = 0; i < 3; ++i)
            if (use[static_cast<size_t>(i)]) s[i] = v[i];
        t->SetLocalScale(s);
        return;
    }
    const Ease ease = ConvertEaseType(_easeIn, _easeOut, _easeCurve);
    auto finish = [&](TweenHandle h) {
        h.SetDelay(_delay).SetId(InstanceId()).SetEase(ease).SetTarget(t);
        // v already includes the current scale, so it is passed as an absolute start, unlike in
        // makeMove.
        if (_isSFr) h.From(false);
        _made.push_back(h);
    };
    if (use[0] && use[1] && use[2]) {
        finish(Tweens::To<glm::vec3>(get, set, v, _dur));
        return;
    }
    for (int i = 0; i < 3; ++i)
        if (use[static_cast<size_t>(i)]) finish(AxisTween(get, set, i, v[i], _dur));
}

// ---- PHMorph ----------------------------------------------------------------------------------------------

void PHMorph::Reflect(TypeBuilder<PHMorph>& b) {
    b.Field("_dur", &PHMorph::_dur);
    b.Field("_tarTra", &PHMorph::_tarTra);
    b.Field("_dTraNom", &PHMorph::_dTraNom);
    b.Field("_dTraRev", &PHMorph::_dTraRev);
    b.Field("_isHideTpl", &PHMorph::_isHideTpl);
    b.Field("_useMov", &PHMorph::_useMov);
    b.Field("_useRot", &PHMorph::_useRot);
    b.Field("_useScale", &PHMorph::_useScale);
    b.Field("_isLocal", &PHMorph::_isLocal);
    b.Field("_useEulRot", &PHMorph::_useEulRot);
    b.Field("_rx", &PHMorph::_rx);
    b.Field("_ry", &PHMorph::_ry);
    b.Field("_rz", &PHMorph::_rz);
    b.Field("_easeI", &PHMorph::_easeI);
    b.Field("_easeO", &PHMorph::_easeO);
    b.Field("_easeC", &PHMorph::_easeC);
}

// Hides just the templates of the directions this phase runs in. A hidden template still serves,
// as makeTw reads nothing but its transform.
void PHMorph::setup() {
    if (!_isHideTpl) return;
    if (_forNom && _dTraNom) _dTraNom->gameObject()->SetActive(false);
    if (_forRev && _dTraRev) _dTraRev->gameObject()->SetActive(false);
}

void PHMorph::common() {
    makeTw();
    after(_delay + _dur, [this] { endAction(); });
}

void PHMorph::makeTw() {
    kill();
    const bool rev = IsCurRev();
    Transform* t = _tarTra.Get();
    Transform* tpl = rev ? _dTraRev.Get() : _dTraNom.Get();
    // A missing target or template for this direction means no animation; the step still takes its
    // full time.
    if (!t || !tpl) return;
    Ref<Transform> tr = t;
    const bool local = _isLocal;
    // The goal is copied when the step starts, so moving the template afterwards does not change a
    // running morph.
    const glm::vec3 pos = local ? tpl->LocalPosition() : tpl->Position();
    const glm::quat rot = local ? tpl->LocalRotation() : tpl->Rotation();
    // Scale is matched locally even when _isLocal is false.
    const glm::vec3 scale = tpl->LocalScale();
    const bool instant = _delay + _dur <= 0.0f;
    if (instant) {
        if (_useMov) {
            if (local)
                t->SetLocalPosition(pos);
            else
                t->SetPosition(pos);
        }
        if (_useScale) t->SetLocalScale(scale);
        if (_useRot) {
            if (local)
                t->SetLocalRotation(rot);
            else
                t->SetRotation(rot);
            // Matching the template's rotation takes precedence: with _useRot set, the extra Euler
            // rotation is never added. The timed path below returns for the same reason.
            return;
        }
        if (_useEulRot) addRot(rev, true);
        return;
    }
    const Ease ease = PHTween::ConvertEaseType(_easeI, _easeO, _easeC);
    auto finish = [&](TweenHandle h) { h.SetDelay(_delay).SetId(InstanceId()).SetEase(ease).SetTarget(t); };
    const glm::vec3 curPos = local ? t->LocalPosition() : t->Position();
    // No tween is made for a value that already matches. The comparison happens at step start, so
    // a target that something else moves during _delay is not brought back.
    if (_useMov && curPos != pos)
        finish(Tweens::To<glm::vec3>(
            [tr, local] { return tr ? (local ? tr->LocalPosition() : tr->Position()) : glm::vec3(0.0f); },
            [tr, local](glm::vec3 p) {
                if (!tr) return;
                if (local)
                    tr->SetLocalPosition(p);
                else
                    tr->SetPosition(p);
            },
            pos, _dur));
    if (_useScale && t->LocalScale() != scale)
        finish(Tweens::To<glm::vec3>([tr] { return tr ? tr->LocalScale() : glm::vec3(1.0f); },
                                     [tr](glm::vec3 s) {
                                         if (tr) tr->SetLocalScale(s);
                                     },
                                     scale, _dur));
    if (_useRot) {
        const glm::quat curRot = local ? t->LocalRotation() : t->Rotation();
        if (curRot != rot)
            finish(Tweens::To<glm::quat>(
                [tr, local] { return tr ? (local ? tr->LocalRotation() : tr->Rotation()) : glm::quat(); },
                [tr, local](glm::quat q) {
                    if (!tr) return;
                    if (local)
                        tr->SetLocalRotation(q);
                    else
                        tr->SetRotation(q);
                },
                rot, _dur));
        return;
    }
    if (_useEulRot) addRot(rev, false);
}

// Expects a valid target: makeTw has checked _tarTra before either call.
void PHMorph::addRot(bool rev, bool instant) {
    glm::vec3 v(_rx, _ry, _rz);
    if (v == glm::vec3(0.0f)) return;
    // Reverse turns back by the same amount, so (0, 90, 0) becomes (0, -90, 0).
    if (rev) v = -v;
    Transform* t = _tarTra.Get();
    if (instant) {
        t->SetEulerAngles(t->EulerAngles() + v);
        return;
    }
    Ref<Transform> tr = t;
    Tweens::Rotate([tr] { return tr ? tr->LocalRotation() : glm::quat(); },
                   [tr](glm::quat q) {
                       if (tr) tr->SetLocalRotation(q);
                   },
                   v, _dur, RotateMode::LocalAxisAdd)
        .SetRelative(true)
        .SetDelay(_delay)
        .SetId(InstanceId())
        .SetEase(PHTween::ConvertEaseType(_easeI, _easeO, _easeC))
        .SetTarget(t);
}

} // namespace GOAP
