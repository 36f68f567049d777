#pragma once
// The phase kinds that move, turn and scale gimmick objects. PHTween animates a target by designer-given
// offsets or absolute values, axis by axis, and undoes a relative animation when its step runs in reverse;
// PHMorph animates a target until it matches a hidden template object (one for each direction). Both tag
// their tweens with the phase's instance id and share one ease selection.

#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "game/scripting/Phase.h"

#include <cstdint>

namespace GOAP {

enum class EaseTyp : int32_t {
    Linear = 0,
    Sine = 1,
    Quad = 2,
    Cubic = 3,
    Quart = 4,
    Quint = 5,
    Expo = 6,
    Circ = 7,
    Elastic = 8,
    Back = 9,
    Bounce = 10,
};
inline constexpr int EASE_TYP_COUNT = 11;

class PHTween : public Phase {
public:
    float _dur = 1.0f; // seconds, after _delay
    engine::Ref<engine::Transform> _tarTra;

    bool _useMov = false;
    bool _isMFr = false;  // from-mode: start at the value and animate back to where it was
    bool _isMAb = false;  // absolute values (otherwise offsets)
    bool _isMWld = false; // world position (otherwise local)
    bool _useMX = false, _useMY = false, _useMZ = false;
    float _mx = 0.0f, _my = 0.0f, _mz = 0.0f;

    bool _useRot = false; // Euler angles, degrees
    bool _isRFr = false, _isRAb = false, _isRWld = false;
    bool _useRX = false, _useRY = false, _useRZ = false;
    float _rx = 0.0f, _ry = 0.0f, _rz = 0.0f;

    bool _useScale = false; // always the local scale
    bool _isSFr = false, _isSAb = false;
    bool _isSMul = false; // relative values are factors (otherwise added)
    bool _useSX = false, _useSY = false, _useSZ = false;
    float _sx = 0.0f, _sy = 0.0f, _sz = 0.0f;

    bool _easeIn = true, _easeOut = true;
    EaseTyp _easeCurve = EaseTyp::Sine;

    // In when only easeIn, out when only easeOut, in-out otherwise; Linear for every variant of Linear.
    static engine::Ease ConvertEaseType(bool easeIn, bool easeOut, EaseTyp curve);

    std::string DefaultMemo() const override { return ""; }
    bool IsAlone() const override { return false; }
    bool UseDelay() const override { return true; }
    float FinishTime() const override { return _delay + _dur; }

    static void Reflect(engine::TypeBuilder<PHTween>& b);

protected:
    void reset() override {}
    void setup() override {}
    void destroyOrLvClearOrRevert() override { kill(); }
    void nomAction() override { common(); }
    void revAction() override { common(); }
    void endedPhByOther() override {}

private:
    void common();
    void makeTw();
    void makeMove(bool rev, bool instant);
    void makeRot(bool rev, bool instant);
    void makeScale(bool rev, bool instant);

    std::vector<engine::TweenHandle> _made; // this step's animations, completed when it ends
};

class PHMorph : public Phase {
public:
    float _dur = 1.0f;
    engine::Ref<engine::Transform> _tarTra;
    engine::Ref<engine::Transform> _dTraNom; // template matched in the normal direction
    engine::Ref<engine::Transform> _dTraRev; // template matched in reverse
    bool _isHideTpl = true;
    bool _useMov = true, _useRot = true, _useScale = true;
    bool _isLocal = false;   // match local position and rotation (otherwise world)
    bool _useEulRot = false; // add the extra rotation below; only when _useRot is false
    float _rx = 0.0f, _ry = 0.0f, _rz = 0.0f;
    bool _easeI = true, _easeO = true;
    EaseTyp _easeC = EaseTyp::Sine;

    std::string DefaultMemo() const override { return ""; }
    bool IsAlone() const override { return false; }
    bool UseDelay() const override { return true; }
    float FinishTime() const override { return _delay + _dur; }

    static void Reflect(engine::TypeBuilder<PHMorph>& b);

protected:
    void reset() override {}
    void setup() override;
    void destroyOrLvClearOrRevert() override { kill(); }
    void nomAction() override { common(); }
    void revAction() override { common(); }
    void endedPhByOther() override {}

private:
    void common();
    void makeTw();
    void addRot(bool rev, bool instant);
};

} // namespace GOAP
