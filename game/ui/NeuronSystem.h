#pragma once
// The UI animation system. Neurons are components on UI objects that react to five named signals: an
// animating neuron (UIAnim) starts the records of its list bound to the signal; a routing neuron (UINeuron)
// sends signals on to other neurons, each link with its own delay, time scale and condition. Screens are
// described as data and started with one call (StartFadeInAnim). Every animation runs on unscaled real
// time under the neuron's identity number, so a new signal to a neuron first kills its unfinished work.
// UIAnimHelper reads, writes and tweens one animated property; the value interfaces let a record drive a
// property of any component.
// Layering: game/ui builds on the engine and game/core.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/math/Color.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// Value interfaces: the TweenValF, TweenValB and TweenValI kinds read and write these.
class ITweenValF {
public:
    virtual ~ITweenValF() = default;
    virtual float TweenValF() const = 0;
    virtual void SetTweenValF(float v) = 0;
};
class ITweenValB {
public:
    virtual ~ITweenValB() = default;
    virtual bool TweenValB() const = 0;
    virtual void SetTweenValB(bool v) = 0;
};
class ITweenValI {
public:
    virtual ~ITweenValI() = default;
    virtual int TweenValI() const = 0;
    virtual void SetTweenValI(int v) = 0;
};
// Condition sources of WithRequire links.
class INeuronGetterValI {
public:
    virtual ~INeuronGetterValI() = default;
    virtual int NeuronGetterValI() const = 0;
};
class INeuronGetterValB {
public:
    virtual ~INeuronGetterValB() = default;
    virtual bool NeuronGetterValB() const = 0;
};

namespace NeuronSystem {

enum class TransmType : int32_t { FadeIn = 0, Accept = 1, Cancel = 2, Sp1 = 3, Sp2 = 4 };

enum class PropType : int32_t {
    alpha = 0,
    localPos = 1,
    localRot = 2,
    localScale = 3,
    ancMin = 4,
    ancMax = 5,
    ancPos = 6,
    sizeDelta = 7,
    pivot = 8,
    Color = 9,
    TweenValF = 10,
    TweenValB = 11,
    TweenValI = 12,
    FillAmount = 13,
    FillClockwise = 14,
    Text = 15,
    FieldOfView = 16,
};

enum class valType : int32_t { V3 = 0, V2 = 1, Flt = 2, Int = 3, Bool = 4, Col = 5, Str = 6 };
enum class FrToType : int32_t { Fr = 0, To = 1 };
// What a record's delay (and maybe its duration) counts from: the start, the end of the record started just
// before it on the same UIAnim, that one's start, or that one's start with its duration added.
enum class TimeBaseType : int32_t { normal = 0, 完了後 = 1, 同上Delay = 2, 同上DelayとDuration = 3 };
enum class EaseDir : int32_t { In = 0, Out = 1, Both = 2 };
enum class EaseCurve : int32_t {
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
    Bounce = 10
};
enum class NeuroType : int32_t { Standard = 0, WithRequire = 1, CheckActive = 2 };
enum class getterType : int32_t { Int_NeuronGetterValI = 0, Bool_NeuronGetterValB = 1 };
// Equal, differs, at least, at most (a bool compares equal for 0, differs for any other).
enum class CompaType : int32_t { 等しい = 0, 違う = 1, 上以 = 2, 下以 = 3 };

// A tagged value of one of the seven value types, in valType order.
using NVal = std::variant<glm::vec3, glm::vec2, float, int, bool, engine::Color, std::string>;

// One animation of a UIAnim.
struct AnimStruct {
    bool valid = true;
    std::string memo;
    bool isDisTch = false; // touches disabled while its tween or timed jump is pending
    TransmType transmType = TransmType::FadeIn;
    engine::Ref<engine::Component> tarComp;
    TimeBaseType timeBaseType = TimeBaseType::normal;
    float delay = 0.0f; // seconds
    float time = 0.4f;  // seconds
    PropType propType = PropType::alpha;
    FrToType fromTo = FrToType::To;
    EaseDir easeDir = EaseDir::In;
    EaseCurve easeCurve = EaseCurve::Linear;
    bool v1Bool = false;
    int v1Int = 0;
    float v1Flt = 0.0f;
    glm::vec2 v1Vec2{0.0f};
    glm::vec3 v1Vec3{0.0f};
    engine::Color v1Col{0, 0, 0, 0};
    std::string v1Str;
    bool isBlockRayWhile = false; // alpha: blocks touches while it fades
    bool isRelative = false;
    bool cantUseTween = false; // jump to the end value once delay + time have passed
    valType vType = valType::V3;
    engine::Ease ease = engine::Ease::Linear;

    // The authored value of vType.
    NVal Authored() const;

    static void Reflect(engine::TypeBuilder<AnimStruct>& b);
};

class UINeuronBase;

// The identity numbers of the neurons a chain of signals reached, shared by the whole chain (delayed links
// included), so that each neuron reacts once per chain and cycles end.
using Pass = std::shared_ptr<std::vector<int>>;

// One link of a UINeuron.
struct TransmStruct {
    bool valid = true;
    TransmType transmSrc = TransmType::FadeIn;
    float delay = 0.0f; // seconds
    engine::Ref<UINeuronBase> neuron;
    TransmType transmDest = TransmType::FadeIn;
    std::string memo = "memo";
    float timeScale = 1.0f; // multiplies every delay and duration downstream
    bool isDisTch = true;   // touches disabled while the delay runs
    NeuroType neuroType = NeuroType::Standard;
    engine::Ref<engine::Component> rawCompo;
    getterType rawType = getterType::Int_NeuronGetterValI;
    CompaType Compare = CompaType::等しい;
    int compaInt = 0;
    bool compaBool = false;
    bool checkActive = false;

    static void Reflect(engine::TypeBuilder<TransmStruct>& b);
};

class UINeuronBase : public engine::Component {
public:
    // Starts a chain with a signal (a new pass list).
    void StartAnim(TransmType type);
    void StartFadeInAnim() { StartAnim(TransmType::FadeIn); }
    void StartAcceptAnim() { StartAnim(TransmType::Accept); }
    void StartCancelAnim() { StartAnim(TransmType::Cancel); }
    void StartSp1Anim() { StartAnim(TransmType::Sp1); }
    void StartSp2Anim() { StartAnim(TransmType::Sp2); }

    // Delivers a signal; pass holds the identity numbers of the neurons the chain reached already.
    void Transmission(TransmType tType, float delay, float timeScale, bool isDisTch, const Pass& pass);

    void OnCreate() override;
    void OnDestroy() override;

    // The one-time initialisation of every neuron below the first neuron's root has run.
    static bool Inited() { return s_inited; }
    static void ResetStatics() { s_inited = false; }

protected:
    virtual void onTransmission(TransmType tType, float timeScale, const Pass& pass) = 0;
    virtual void init() = 0;

    static void InitAll(engine::GameObject* from);
    static inline bool s_inited = false;
};

class UIAnim : public UINeuronBase {
public:
    std::vector<AnimStruct> AnimList;

    // The value type of each property.
    static constexpr valType valTypeAry[17] = {
        valType::Flt, valType::V3,  valType::V3,   valType::V3,  valType::V2,  valType::V2,
        valType::V2,  valType::V2,  valType::V2,   valType::Col, valType::Flt, valType::Bool,
        valType::Int, valType::Flt, valType::Bool, valType::Str, valType::Flt};
    static NVal ZeroValue(valType t);

    // Carried from one started record to the next (never reset), seconds.
    float preAnDelayTime = 0.0f, preAnDurationTime = 0.0f, preAnDoneTime = 0.0f;
    bool IsInited() const { return _isInited; }

    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<UIAnim>& b);

protected:
    void onTransmission(TransmType tType, float timeScale, const Pass& pass) override;
    void init() override;

private:
    void StartOne(AnimStruct& an, float s);
    void Settle(AnimStruct& an);

    bool _isInited = false;
};

class UINeuron : public UINeuronBase {
public:
    std::vector<TransmStruct> TransmList;

    static void Reflect(engine::TypeBuilder<UINeuron>& b);

protected:
    void onTransmission(TransmType tType, float timeScale, const Pass& pass) override;
    void init() override {}
};

} // namespace NeuronSystem

// Read, write and tween one animated property of a record's target.
class UIAnimHelper {
public:
    static NeuronSystem::NVal GetValue(const NeuronSystem::AnimStruct& an);
    static void SetValue(const NeuronSystem::AnimStruct& an, const NeuronSystem::NVal& v);
    // One tween of an's property on c toward dest; none (a dead handle) for the kinds that have no tween.
    static engine::TweenHandle MakeTween(const NeuronSystem::AnimStruct& an, engine::Component* c,
                                         const NeuronSystem::NVal& dest, float dur, float delay, int intID,
                                         bool isDT, engine::Ease ease, bool isRelative,
                                         bool isIndependentUpdate, std::function<void()> callback);
};

// ---- helpers that start, loop or finish neuron animations without code ----------------------------------

// At its first start: StartAnim(Type) on the UINeuron of its object, else its UIAnim.
class UINeuronAutoStarter : public engine::Component {
public:
    NeuronSystem::TransmType Type = NeuronSystem::TransmType::FadeIn;
    void Start() override;
    static void Reflect(engine::TypeBuilder<UINeuronAutoStarter>& b);
};

// Every time its object is enabled: StartAnim(Type).
class UINeuronAutoStartOnActivate : public engine::Component {
public:
    NeuronSystem::TransmType Type = NeuronSystem::TransmType::FadeIn;
    void OnCreate() override;
    void OnEnable() override;
    static void Reflect(engine::TypeBuilder<UINeuronAutoStartOnActivate>& b);

private:
    engine::Ref<NeuronSystem::UINeuronBase> _n;
};

// A record writing TweenValB here restarts the neuron of its object with Type, while the object is active.
class UINeuronLooper : public engine::Component, public ITweenValB {
public:
    NeuronSystem::TransmType Type = NeuronSystem::TransmType::FadeIn;
    bool TweenValB() const override { return false; }
    void SetTweenValB(bool v) override;
    static void Reflect(engine::TypeBuilder<UINeuronLooper>& b);

private:
    engine::Ref<NeuronSystem::UINeuronBase> _n;
};

// When its object is disabled, Target's playing tweens jump to their ends (alpha fades settle).
class UIAnimCompleteOnDeactivate : public engine::Component {
public:
    engine::Ref<NeuronSystem::UIAnim> Target;
    void OnDisable() override;
    static void Reflect(engine::TypeBuilder<UIAnimCompleteOnDeactivate>& b);
};

// The neuron on g: its UINeuron, else its UIAnim; null when it has neither.
NeuronSystem::UINeuronBase* FindNeuronOn(engine::GameObject* g);
