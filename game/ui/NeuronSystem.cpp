/*
 * Carries UI signals from neuron to neuron and turns them into property changes. Transmission is
 * the common entry: it drops a neuron the chain has already reached, kills that neuron's pending
 * work, then calls onTransmission at once or after a delay. A UINeuron answers by passing the
 * signal along its matching links, while a UIAnim hands its matching records to StartOne, which
 * works out times and end values and leaves reading, writing and tweening to UIAnimHelper. Record
 * targets have to be resolved by init before a record starts. The small components at the end
 * start, repeat or complete neurons from object events.
 */
#include "game/ui/NeuronSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/gfx/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/TwHelper.h"
#include "game/ui/HInputModule.h"

using namespace engine;

namespace NeuronSystem {

namespace {
// Runs as a namespace-scope initialiser, so nobody has to call it. The && chain registers from
// left to right and stops at the first call that returns false.
const bool s_registered = RegisterComponent<UIAnim>("UIAnim") && RegisterComponent<UINeuron>("UINeuron") &&
                          RegisterComponent<UINeuronAutoStarter>("UINeuronAutoStarter") &&
                          RegisterComponent<UINeuronAutoStartOnActivate>("UINeuronAutoStartOnActivate") &&
                          RegisterComponent<UINeuronLooper>("UINeuronLooper") &&
                          RegisterComponent<UIAnimCompleteOnDeactivate>("UIAnimCompleteOnDeactivate");
// Content writes these by name.
const bool s_enumNames[] = {
    RegisterEnum<TransmType>({{"FadeIn", TransmType::FadeIn},
                              {"Accept", TransmType::Accept},
                              {"Cancel", TransmType::Cancel},
                              {"Sp1", TransmType::Sp1},
                              {"Sp2", TransmType::Sp2}}),
    RegisterEnum<PropType>({{"alpha", PropType::alpha},
                            {"localPos", PropType::localPos},
                            {"localRot", PropType::localRot},
                            {"localScale", PropType::localScale},
                            {"ancMin", PropType::ancMin},
                            {"ancMax", PropType::ancMax},
                            {"ancPos", PropType::ancPos},
                            {"sizeDelta", PropType::sizeDelta},
                            {"pivot", PropType::pivot},
                            {"Color", PropType::Color},
                            {"TweenValF", PropType::TweenValF},
                            {"TweenValB", PropType::TweenValB},
                            {"TweenValI", PropType::TweenValI},
                            {"FillAmount", PropType::FillAmount},
                            {"FillClockwise", PropType::FillClockwise},
                            {"Text", PropType::Text},
                            {"FieldOfView", PropType::FieldOfView}}),
    RegisterEnum<valType>({{"V3", valType::V3},
                           {"V2", valType::V2},
                           {"Flt", valType::Flt},
                           {"Int", valType::Int},
                           {"Bool", valType::Bool},
                           {"Col", valType::Col},
                           {"Str", valType::Str}}),
    RegisterEnum<FrToType>({{"Fr", FrToType::Fr}, {"To", FrToType::To}}),
    RegisterEnum<TimeBaseType>({{"normal", TimeBaseType::normal},
                                {"完了後", TimeBaseType::完了後},
                                {"同上Delay", TimeBaseType::同上Delay},
                                {"同上DelayとDuration", TimeBaseType::同上DelayとDuration}}),
    RegisterEnum<EaseDir>({{"In", EaseDir::In}, {"Out", EaseDir::Out}, {"Both", EaseDir::Both}}),
    RegisterEnum<EaseCurve>({{"Linear", EaseCurve::Linear},
                             {"Sine", EaseCurve::Sine},
                             {"Quad", EaseCurve::Quad},
                             {"Cubic", EaseCurve::Cubic},
                             {"Quart", EaseCurve::Quart},
                             {"Quint", EaseCurve::Quint},
                             {"Expo", EaseCurve::Expo},
                             {"Circ", EaseCurve::Circ},
                             {"Elastic", EaseCurve::Elastic},
                             {"Back", EaseCurve::Back},
                             {"Bounce", EaseCurve::Bounce}}),
    RegisterEnum<NeuroType>({{"Standard", NeuroType::Standard},
                             {"WithRequire", NeuroType::WithRequire},
                             {"CheckActive", NeuroType::CheckActive}}),
    RegisterEnum<getterType>({{"Int_NeuronGetterValI", getterType::Int_NeuronGetterValI},
                              {"Bool_NeuronGetterValB", getterType::Bool_NeuronGetterValB}}),
    RegisterEnum<CompaType>({{"等しい", CompaType::等しい},
                             {"違う", CompaType::違う},
                             {"上以", CompaType::上以},
                             {"下以", CompaType::下以}}),
};

// Componentwise sum and negation of the vector, float and int kinds; other kinds pass b (or a) through.
NVal Add(const NVal& a, const NVal& b) {
    // Keeps std::get<T>(b) below from throwing: past this line both variants hold the same kind.
    if (a.index() != b.index()) return b;
    return std::visit(
        [&](const auto& x) -> NVal {
            using T = std::decay_t<decltype(x)>;
            // bool is a type of its own here, so it falls through to the last branch and b
            // replaces a instead of being summed.
            if constexpr (std::is_same_v<T, glm::vec3> || std::is_same_v<T, glm::vec2> ||
                          std::is_same_v<T, float> || std::is_same_v<T, int>)
                return x + std::get<T>(b);
            else if constexpr (std::is_same_v<T, Color>) {
                // Colours are summed channel by channel, alpha included.
                const Color& y = std::get<Color>(b);
                return Color(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a);
            } else
                return b;
        },
        a);
}
// StartOne uses this to turn an authored offset into the way back: (0, 50) becomes (0, -50). Bools
// and strings come back unchanged.
NVal Neg(const NVal& a) {
    return std::visit(
        [&](const auto& x) -> NVal {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, glm::vec3> || std::is_same_v<T, glm::vec2> ||
                          std::is_same_v<T, float> || std::is_same_v<T, int>)
                return -x;
            else if constexpr (std::is_same_v<T, Color>)
                return Color(-x.r, -x.g, -x.b, -x.a);
            else
                return a;
        },
        a);
}
// Any kind other than float reads as 0, ints included.
float AsFloat(const NVal& v) {
    if (auto* f = std::get_if<float>(&v)) return *f;
    return 0.0f;
}

// Climbs to the object without a parent; null in gives null out.
GameObject* TopOf(GameObject* g) {
    while (g && g->Parent()) g = g->Parent();
    return g;
}
} // namespace

// ---- records
// ---------------------------------------------------------------------------------------------

NVal AnimStruct::Authored() const {
    // Selects by vType, not by propType. The two have to agree as in UIAnim::valTypeAry, because
    // SetOn writes nothing and MakeTween returns an empty handle when the kind does not fit the
    // property.
    switch (vType) {
    case valType::V3:
        return v1Vec3;
    case valType::V2:
        return v1Vec2;
    case valType::Flt:
        return v1Flt;
    case valType::Int:
        return v1Int;
    case valType::Bool:
        return v1Bool;
    case valType::Col:
        return v1Col;
    case valType::Str:
        return v1Str;
    }
    // Reached only if vType holds a number outside the enum.
    return v1Vec3;
}

void AnimStruct::Reflect(TypeBuilder<AnimStruct>& b) {
    b.Field("valid", &AnimStruct::valid);
    b.Field("memo", &AnimStruct::memo);
    b.Field("isDisTch", &AnimStruct::isDisTch);
    b.Field("transmType", &AnimStruct::transmType);
    b.Field("tarComp", &AnimStruct::tarComp);
    b.Field("timeBaseType", &AnimStruct::timeBaseType);
    b.Field("delay", &AnimStruct::delay);
    b.Field("time", &AnimStruct::time);
    b.Field("propType", &AnimStruct::propType);
    b.Field("fromTo", &AnimStruct::fromTo);
    b.Field("easeDir", &AnimStruct::easeDir);
    b.Field("easeCurve", &AnimStruct::easeCurve);
    b.Field("v1Bool", &AnimStruct::v1Bool);
    b.Field("v1Int", &AnimStruct::v1Int);
    b.Field("v1Flt", &AnimStruct::v1Flt);
    b.Field("v1Vec2", &AnimStruct::v1Vec2);
    b.Field("v1Vec3", &AnimStruct::v1Vec3);
    b.Field("v1Col", &AnimStruct::v1Col);
    b.Field("v1Str", &AnimStruct::v1Str);
    b.Field("isBlockRayWhile", &AnimStruct::isBlockRayWhile);
    b.Field("isRelative", &AnimStruct::isRelative);
    b.Field("cantUseTween", &AnimStruct::cantUseTween);
    // vType and ease are used as stored: Authored picks the value by the first and StartOne hands
    // the second to the tween. Neither is worked out from the other fields when a record starts.
    b.Field("vType", &AnimStruct::vType);
    b.Field("ease", &AnimStruct::ease);
}

void TransmStruct::Reflect(TypeBuilder<TransmStruct>& b) {
    b.Field("valid", &TransmStruct::valid);
    b.Field("transmSrc", &TransmStruct::transmSrc);
    b.Field("delay", &TransmStruct::delay);
    b.Field("neuron", &TransmStruct::neuron);
    b.Field("transmDest", &TransmStruct::transmDest);
    b.Field("memo", &TransmStruct::memo);
    b.Field("timeScale", &TransmStruct::timeScale);
    b.Field("isDisTch", &TransmStruct::isDisTch);
    b.Field("neuroType", &TransmStruct::neuroType);
    // rawCompo, rawType, Compare and the two compa values are read for WithRequire links only,
    // checkActive for CheckActive links only.
    b.Field("rawCompo", &TransmStruct::rawCompo);
    b.Field("rawType", &TransmStruct::rawType);
    b.Field("Compare", &TransmStruct::Compare);
    b.Field("compaInt", &TransmStruct::compaInt);
    b.Field("compaBool", &TransmStruct::compaBool);
    b.Field("checkActive", &TransmStruct::checkActive);
}

// ---- UINeuronBase
// ----------------------------------------------------------------------------------------

void UINeuronBase::InitAll(GameObject* from) {
    // Set before the walk, so a neuron created or signalled while the inits run does not start a
    // second walk.
    s_inited = true;
    GameObject* root = TopOf(from);
    if (!root) return;
    std::vector<UINeuronBase*> all;
    root->GetComponentsInChildren<UINeuronBase>(all, true);
    for (UINeuronBase* n : all) n->init();
}

// The first neuron created initialises the whole tree it hangs in; later ones find the flag set
// until ResetStatics clears it.
void UINeuronBase::OnCreate() {
    if (!s_inited) InitAll(gameObject());
}

// Tweens and delayed calls are filed under the instance number, so this one call ends what the
// neuron still has pending. An override must call it too.
void UINeuronBase::OnDestroy() {
    TwHelper::AllKillByID(InstanceId());
}

// Each call makes its own pass list, so two calls in a row both reach the neuron. With a delay of
// 0 the neuron reacts before this returns.
void UINeuronBase::StartAnim(TransmType type) {
    Transmission(type, 0.0f, 1.0f, false, std::make_shared<std::vector<int>>());
}

void UINeuronBase::Transmission(TransmType tType, float delay, float timeScale, bool isDisTch,
                                const Pass& pass) {
    const int id = InstanceId();
    // This test has to come before the kill below. Otherwise a second arrival in the same chain
    // would stop the work that the first one had just started. If A leads to B and C, and both
    // lead to D, D reacts to the first arrival and ignores the other.
    for (int seen : *pass)
        if (seen == id) return;
    // Recorded on arrival, not when the delay ends, so a neuron still waiting already counts as
    // reached.
    pass->push_back(id);
    if (!s_inited) InitAll(gameObject());
    // Happens before the delay is looked at: running work stops as soon as the signal arrives, and
    // the property stays where it was until the new work begins.
    TwHelper::AllKillByID(id);
    if (delay == 0.0f) {
        onTransmission(tType, timeScale, pass);
        return;
    }
    // The delayed call holds a Ref instead of a raw pointer, so it can find out that the neuron is
    // gone. The copied pass pointer keeps the chain's list alive and shared until then.
    Ref<UINeuronBase> self = this;
    TwHelper::DelayActRT(id, delay, isDisTch, [self, tType, timeScale, pass] {
        if (UINeuronBase* n = self.Get()) n->onTransmission(tType, timeScale, pass);
    });
}

// ---- UINeuron
// --------------------------------------------------------------------------------------------

void UINeuron::Reflect(TypeBuilder<UINeuron>& b) {
    b.Field("TransmList", &UINeuron::TransmList);
}

void UINeuron::onTransmission(TransmType tType, float timeScale, const Pass& pass) {
    // A destination may change this list; walk a copy.
    const std::vector<TransmStruct> links = TransmList;
    // Links run in list order, and several may answer one signal. A destination without delay
    // handles its whole undelayed branch inside this loop, before the next link is looked at.
    for (const TransmStruct& l : links) {
        if (l.transmSrc != tType) continue;
        UINeuronBase* dest = l.neuron.Get();
        if (!l.valid || !dest) continue;
        if (l.neuroType == NeuroType::WithRequire) {
            Component* raw = l.rawCompo.Get();
            bool holds = false;
            if (l.rawType == getterType::Int_NeuronGetterValI) {
                auto* g = dynamic_cast<INeuronGetterValI*>(raw);
                // Casting null also gives null, so a link with an empty rawCompo is skipped just
                // like one whose component lacks the interface.
                if (!g) continue;
                int v = g->NeuronGetterValI();
                switch (l.Compare) {
                case CompaType::等しい:
                    holds = v == l.compaInt;
                    break;
                case CompaType::違う:
                    holds = v != l.compaInt;
                    break;
                // Both bounds are inclusive: with compaInt 3 this case passes for 3 and 4 but not
                // for 2.
                case CompaType::上以:
                    holds = v >= l.compaInt;
                    break;
                case CompaType::下以:
                    holds = v <= l.compaInt;
                    break;
                }
            } else {
                auto* g = dynamic_cast<INeuronGetterValB*>(raw);
                if (!g) continue;
                bool v = g->NeuronGetterValB();
                holds = l.Compare == CompaType::等しい ? v == l.compaBool : v != l.compaBool;
            }
            if (!holds) continue;
        } else if (l.neuroType == NeuroType::CheckActive) {
            // The state is compared, not required to be true: with checkActive false the link
            // passes only while the destination is inactive. It is read now, before the link's
            // delay runs.
            if (dest->gameObject()->ActiveInHierarchy() != l.checkActive) continue;
        }
        // The link's own timeScale affects what comes after it, not its own delay. With an
        // incoming scale of 0.5, a delay of 0.4 and a link scale of 2, the wait is 0.2 s and the
        // destination gets scale 1. A scale of 0 removes the waits from here on and makes
        // animations write their ends at once.
        dest->Transmission(l.transmDest, l.delay * timeScale, l.timeScale * timeScale, l.isDisTch, pass);
    }
}

// ---- UIAnim
// ----------------------------------------------------------------------------------------------

NVal UIAnim::ZeroValue(valType t) {
    // Gives GetValue a result of the right kind when a property can't be read, and gives StartOne
    // the zero offset for a relative From record.
    switch (t) {
    case valType::V3:
        return glm::vec3(0.0f);
    case valType::V2:
        return glm::vec2(0.0f);
    case valType::Flt:
        return 0.0f;
    case valType::Int:
        return 0;
    case valType::Bool:
        return false;
    case valType::Col:
        return Color(0, 0, 0, 0);
    case valType::Str:
        return std::string();
    }
    return glm::vec3(0.0f);
}

void UIAnim::Reflect(TypeBuilder<UIAnim>& b) {
    b.Field("AnimList", &UIAnim::AnimList);
}

// Settles which component each valid record drives, so that StartOne and the helper can rely on
// tarComp.
void UIAnim::init() {
    _isInited = true;
    for (AnimStruct& an : AnimList) {
        if (!an.valid) continue;
        Component* c = an.tarComp.Get();
        // A record without a target acts on the neuron's own object.
        GameObject* g = c ? c->gameObject() : gameObject();
        switch (an.propType) {
        case PropType::alpha: {
            // Alpha needs a CanvasGroup, so whatever component was assigned is replaced by the
            // group on its object, and one is added if there is none.
            auto* cg = g->GetComponent<CanvasGroup>();
            if (!cg) cg = g->AddComponent<CanvasGroup>();
            an.tarComp = cg;
            break;
        }
        case PropType::Color:
            // A fitting component is kept; otherwise the same object is searched. If nothing is
            // found tarComp ends up empty and StartOne passes the record over. The next three
            // cases work alike.
            if (!dynamic_cast<Graphic*>(c)) an.tarComp = g->GetComponent<Graphic>();
            break;
        case PropType::FillAmount:
        case PropType::FillClockwise:
            if (!dynamic_cast<Image*>(c)) an.tarComp = g->GetComponent<Image>();
            break;
        case PropType::Text:
            if (!dynamic_cast<engine::Text*>(c)) an.tarComp = g->GetComponent<engine::Text>();
            break;
        case PropType::FieldOfView:
            if (!dynamic_cast<Camera*>(c)) an.tarComp = g->GetComponent<Camera>();
            break;
        default:
            // Enough for the transform and rect kinds. The TweenVal kinds need a component that
            // implements their interface; the transform put in here for an empty target would not
            // supply a value.
            if (!c) an.tarComp = g->transform();
            break;
        }
    }
}

// The chain ends here, so the pass list is not needed. List order matters: the time bases other
// than normal count from the record started before.
void UIAnim::onTransmission(TransmType tType, float timeScale, const Pass&) {
    for (AnimStruct& an : AnimList)
        if (an.valid && an.transmType == tType) StartOne(an, timeScale);
}

// Brings the object's state in line with its alpha once a fade has ended; records of other
// properties are left alone.
void UIAnim::Settle(AnimStruct& an) {
    if (an.propType != PropType::alpha) return;
    auto* cg = dynamic_cast<CanvasGroup*>(an.tarComp.Get());
    if (!cg) return;
    GameObject* g = cg->gameObject();
    // Three ranges: from 0.99 up the group takes touches, between 0.005 and 0.99 it is shown
    // without taking them, and at 0.005 or less it is switched off. So 0.5 stays visible but lets
    // touches through, while 0.004 becomes 0 and the object is deactivated.
    if (cg->alpha > 0.005f) {
        cg->blocksRaycasts = cg->alpha >= 0.99f;
        if (!g->ActiveSelf()) g->SetActive(true);
    } else {
        cg->alpha = 0.0f;
        cg->blocksRaycasts = false;
        if (g->ActiveSelf()) g->SetActive(false);
    }
}

// Starts one record with its times scaled by s. It first fixes the end value E and the times, then
// takes one of three ways: write the end now, jump to it later, or tween. S is the authored value,
// which a From record uses as its starting point.
void UIAnim::StartOne(AnimStruct& an, float s) {
    // Covers a neuron the one-time walk did not reach, such as one added to the tree afterwards.
    if (!_isInited) init();
    Component* c = an.tarComp.Get();
    // Leaves before the preAn times are updated, so a record without a target does not shift the
    // one after it.
    if (!c) return;
    const NVal A = an.Authored();
    NVal E = A, S = A;
    const bool isAlpha = an.propType == PropType::alpha;
    if (an.fromTo == FrToType::Fr) {
        // A From record ends at the value the property has now, so this must be read before S is
        // written over it further down. For a relative one the end is a zero offset.
        E = an.isRelative ? ZeroValue(an.vType) : UIAnimHelper::GetValue(an);
        // Alpha ignores the current value, which may be anywhere after a killed fade, and heads
        // for the opposite extreme: authored 0 or 0.3 ends at 1, authored 0.8 ends at 0.
        if (isAlpha) E = AsFloat(A) > 0.5f ? 0.0f : 1.0f;
    }
    float d = an.delay * s, t = an.time * s;
    // The stored times are already scaled and are added as they are. Say s is 1 and the last
    // record had delay 0.1 and time 0.4, so it is done at 0.5. A record with delay 0.2 and time
    // 0.3 then waits 0.7 with 完了後 or 0.3 with 同上Delay; with 同上DelayとDuration it waits 0.3 and
    // lasts 0.7.
    switch (an.timeBaseType) {
    case TimeBaseType::normal:
        break;
    case TimeBaseType::完了後:
        d += preAnDoneTime;
        break;
    case TimeBaseType::同上Delay:
        d += preAnDelayTime;
        break;
    case TimeBaseType::同上DelayとDuration:
        d += preAnDelayTime;
        t += preAnDurationTime;
        break;
    }
    // Stored before the returns below, so a record that is written at once still serves as the
    // base for the next one.
    preAnDelayTime = d;
    preAnDurationTime = t;
    preAnDoneTime = d + t;

    // The record is copied into callbacks: the list may change before they run.
    Ref<UIAnim> self = this;
    AnimStruct rec = an;
    // Shared by the immediate write and the delayed jump. It is mutable because Settle takes the
    // copied record by non-const reference.
    auto writeEnd = [self, rec, E, isAlpha]() mutable {
        UIAnim* me = self.Get();
        if (!me || !rec.tarComp) return;
        if (isAlpha) {
            UIAnimHelper::SetValue(rec, E);
            me->Settle(rec);
        } else {
            // The offset is added to the value found when this runs, not when the record was
            // started: (0, 20) on a position of (5, 5) gives (5, 25).
            UIAnimHelper::SetValue(rec, rec.isRelative ? Add(UIAnimHelper::GetValue(rec), E) : E);
        }
    };

    // No time to pass means no tween and no start value, even for a From record. With a time of 0
    // but some delay left the record still goes the slower way below.
    if (s == 0.0f || (t == 0.0f && d == 0.0f)) {
        writeEnd();
        return;
    }
    // TweenValB, TweenValI, FillClockwise and Text have no tween, so after a delay they reach
    // their end only with this flag set.
    if (an.cantUseTween) {
        // The start value shows during the whole wait. E was read earlier and is not affected.
        if (an.fromTo == FrToType::Fr) UIAnimHelper::SetValue(an, S);
        TwHelper::DelayActRT(InstanceId(), d + t, an.isDisTch, writeEnd);
        return;
    }
    if (an.fromTo == FrToType::Fr) {
        if (an.isRelative) {
            // Replaces the end chosen above with an offset, and must be taken before S changes on
            // the next line. From (0, 50) at a current position of (10, 0): the start becomes (10,
            // 50) and the tween moves by (0, -50), back to (10, 0).
            E = Neg(S);
            S = Add(UIAnimHelper::GetValue(an), S);
        }
        // Written now, not after the delay, so the property waits at its start value.
        UIAnimHelper::SetValue(an, S);
    }
    if (isAlpha) {
        // The static cast relies on init having put a CanvasGroup into tarComp for alpha records.
        auto* cg = static_cast<CanvasGroup*>(c);
        cg->blocksRaycasts = an.isBlockRayWhile;
        // A faded-out object was deactivated by Settle and has to be active again for the fade to
        // show. A From record's start alpha is already in place by now, so the old one does not
        // flash up.
        if (!cg->gameObject()->ActiveSelf()) cg->gameObject()->SetActive(true);
    }
    // The tween itself arrives at E, so its completion has just the touch and active state left to
    // settle.
    UIAnimHelper::MakeTween(an, c, E, t, d, InstanceId(), an.isDisTch, an.ease, an.isRelative, true,
                            [self, rec]() mutable {
                                if (UIAnim* me = self.Get()) me->Settle(rec);
                            });
}

void UIAnim::OnDestroy() {
    for (AnimStruct& an : AnimList) {
        if (an.propType != PropType::alpha) continue;
        // Removes the group whether init added it or found it on the object.
        if (auto* cg = dynamic_cast<CanvasGroup*>(an.tarComp.Get())) World::Destroy(cg);
        an.tarComp = nullptr;
    }
    // Still needed after the override's own work: it kills the tweens and delayed calls under this
    // neuron's number.
    UINeuronBase::OnDestroy();
}

} // namespace NeuronSystem

using namespace NeuronSystem;

// ---- UIAnimHelper
// ----------------------------------------------------------------------------------------

namespace {
// Null when the object has a plain transform; the rect kinds then read as zero and ignore writes.
RectTransform* RectOf(Component* c) {
    return c ? dynamic_cast<RectTransform*>(c->transform()) : nullptr;
}
} // namespace

NVal UIAnimHelper::GetValue(const AnimStruct& an) {
    Component* c = an.tarComp.Get();
    // Indexed by the number of the property, so the table must keep PropType's order, and a new
    // property needs its entry at the same position.
    const valType vt = UIAnim::valTypeAry[static_cast<int>(an.propType)];
    if (!c) return UIAnim::ZeroValue(vt);
    RectTransform* rt = RectOf(c);
    switch (an.propType) {
    case PropType::alpha:
        if (auto* cg = dynamic_cast<CanvasGroup*>(c)) return cg->alpha;
        break;
    case PropType::localPos:
        return c->transform()->LocalPosition();
    case PropType::localRot:
        return c->transform()->LocalEulerAngles();
    case PropType::localScale:
        return c->transform()->LocalScale();
    case PropType::ancMin:
        if (rt) return rt->AnchorMin();
        break;
    case PropType::ancMax:
        if (rt) return rt->AnchorMax();
        break;
    case PropType::ancPos:
        if (rt) return rt->AnchoredPosition();
        break;
    case PropType::sizeDelta:
        if (rt) return rt->SizeDelta();
        break;
    case PropType::pivot:
        if (rt) return rt->Pivot();
        break;
    case PropType::Color:
        if (auto* g = dynamic_cast<Graphic*>(c)) return g->color;
        break;
    case PropType::TweenValF:
        if (auto* v = dynamic_cast<ITweenValF*>(c)) return v->TweenValF();
        break;
    case PropType::TweenValB:
        if (auto* v = dynamic_cast<ITweenValB*>(c)) return v->TweenValB();
        break;
    case PropType::TweenValI:
        if (auto* v = dynamic_cast<ITweenValI*>(c)) return v->TweenValI();
        break;
    case PropType::FillAmount:
        if (auto* i = dynamic_cast<Image*>(c)) return i->fillAmount;
        break;
    case PropType::FillClockwise:
        if (auto* i = dynamic_cast<Image*>(c)) return i->fillClockwise;
        break;
    case PropType::Text:
        if (auto* x = dynamic_cast<engine::Text*>(c)) return x->text;
        break;
    case PropType::FieldOfView:
        if (auto* cam = dynamic_cast<Camera*>(c)) return cam->fieldOfView;
        break;
    }
    // Reached when the component does not fit the property. The result still has the property's
    // own kind, so callers can unpack it by type.
    return UIAnim::ZeroValue(vt);
}

namespace {
// Writes only if both the component and the kind of v suit the property, and otherwise does
// nothing. Tween setters come through here at each step with a target that may be gone by then,
// hence the null test first.
void SetOn(PropType prop, Component* c, const NVal& v) {
    if (!c) return;
    RectTransform* rt = RectOf(c);
    auto v3 = std::get_if<glm::vec3>(&v);
    auto v2 = std::get_if<glm::vec2>(&v);
    auto f = std::get_if<float>(&v);
    auto i = std::get_if<int>(&v);
    auto b = std::get_if<bool>(&v);
    auto col = std::get_if<Color>(&v);
    auto str = std::get_if<std::string>(&v);
    switch (prop) {
    case PropType::alpha:
        if (auto* cg = dynamic_cast<CanvasGroup*>(c); cg && f) cg->alpha = *f;
        break;
    case PropType::localPos:
        if (v3) c->transform()->SetLocalPosition(*v3);
        break;
    case PropType::localRot:
        if (v3) c->transform()->SetLocalEulerAngles(*v3);
        break;
    case PropType::localScale:
        if (v3) c->transform()->SetLocalScale(*v3);
        break;
    case PropType::ancMin:
        if (rt && v2) rt->SetAnchorMin(*v2);
        break;
    case PropType::ancMax:
        if (rt && v2) rt->SetAnchorMax(*v2);
        break;
    case PropType::ancPos:
        if (rt && v2) rt->SetAnchoredPosition(*v2);
        break;
    case PropType::sizeDelta:
        if (rt && v2) rt->SetSizeDelta(*v2);
        break;
    case PropType::pivot:
        if (rt && v2) rt->SetPivot(*v2);
        break;
    case PropType::Color:
        if (auto* g = dynamic_cast<Graphic*>(c); g && col) g->color = *col;
        break;
    case PropType::TweenValF:
        if (auto* t = dynamic_cast<ITweenValF*>(c); t && f) t->SetTweenValF(*f);
        break;
    case PropType::TweenValB:
        if (auto* t = dynamic_cast<ITweenValB*>(c); t && b) t->SetTweenValB(*b);
        break;
    case PropType::TweenValI:
        if (auto* t = dynamic_cast<ITweenValI*>(c); t && i) t->SetTweenValI(*i);
        break;
    case PropType::FillAmount:
        if (auto* im = dynamic_cast<Image*>(c); im && f) im->fillAmount = *f;
        break;
    case PropType::FillClockwise:
        if (auto* im = dynamic_cast<Image*>(c); im && b) im->fillClockwise = *b;
        break;
    case PropType::Text:
        if (auto* x = dynamic_cast<engine::Text*>(c); x && str) x->text = *str;
        break;
    case PropType::FieldOfView:
        if (auto* cam = dynamic_cast<Camera*>(c); cam && f) cam->fieldOfView = *f;
        break;
    }
}
} // namespace

void UIAnimHelper::SetValue(const AnimStruct& an, const NVal& v) {
    SetOn(an.propType, an.tarComp.Get(), v);
}

// Builds the tween from a getter and a setter that look their target up again at each call. An
// empty handle comes back for a null c, a dest of the wrong kind or a property without a tween,
// and callback is then dropped without being run.
TweenHandle UIAnimHelper::MakeTween(const AnimStruct& an, Component* c, const NVal& dest, float dur,
                                    float delay, int intID, bool isDT, Ease ease, bool isRelative,
                                    bool isIndependentUpdate, std::function<void()> callback) {
    if (!c) return {};
    const PropType prop = an.propType;
    Ref<Component> ref = c;
    // Holds just the two fields GetValue reads, and points at c instead of the record's own
    // target.
    AnimStruct probe;
    probe.propType = prop;
    probe.tarComp = ref;
    TweenHandle h;
    // T can't be deduced from an argument, which is why the calls below name operator() and its
    // type explicitly.
    auto getter = [probe]<class T>() {
        return [probe] {
            NVal v = UIAnimHelper::GetValue(probe);
            const T* t = std::get_if<T>(&v);
            return t ? *t : T{};
        };
    };
    auto setter = [prop, ref]<class T>() { return [prop, ref](T v) { SetOn(prop, ref.Get(), NVal(v)); }; };
    switch (prop) {
    case PropType::alpha:
    case PropType::TweenValF:
    case PropType::FillAmount:
    case PropType::FieldOfView:
        if (!std::holds_alternative<float>(dest)) return {};
        h = Tweens::To<float>(getter.template operator()<float>(), setter.template operator()<float>(),
                              std::get<float>(dest), dur);
        break;
    case PropType::localPos:
    case PropType::localScale:
        if (!std::holds_alternative<glm::vec3>(dest)) return {};
        h = Tweens::To<glm::vec3>(getter.template operator()<glm::vec3>(),
                                  setter.template operator()<glm::vec3>(), std::get<glm::vec3>(dest), dur);
        break;
    case PropType::ancMin:
    case PropType::ancMax:
    case PropType::ancPos:
    case PropType::sizeDelta:
    case PropType::pivot:
        if (!std::holds_alternative<glm::vec2>(dest)) return {};
        h = Tweens::To<glm::vec2>(getter.template operator()<glm::vec2>(),
                                  setter.template operator()<glm::vec2>(), std::get<glm::vec2>(dest), dur);
        break;
    case PropType::Color: {
        if (!std::holds_alternative<Color>(dest)) return {};
        // Colours run as four floats, so alpha is blended along with the other channels.
        h = Tweens::To<glm::vec4>(
            [ref] {
                auto* g = dynamic_cast<Graphic*>(ref.Get());
                return g ? g->color.ToVec4() : glm::vec4(0.0f);
            },
            [ref](glm::vec4 v) {
                if (auto* g = dynamic_cast<Graphic*>(ref.Get())) g->color = Color(v);
            },
            std::get<Color>(dest).ToVec4(), dur);
        break;
    }
    case PropType::localRot: {
        if (!std::holds_alternative<glm::vec3>(dest)) return {};
        // Runs on the quaternion, while dest gives Euler angles. If the target is gone the getter
        // answers with the identity rotation, w first.
        h = Tweens::Rotate([ref] { return ref ? ref->transform()->LocalRotation() : glm::quat(1, 0, 0, 0); },
                           [ref](glm::quat q) {
                               if (ref) ref->transform()->SetLocalRotation(q);
                           },
                           std::get<glm::vec3>(dest), dur,
                           isRelative ? RotateMode::LocalAxisAdd : RotateMode::Fast);
        isRelative = false; // the add mode already turns by the given angles
        break;
    }
    default:
        return {};
    }
    // The id is the neuron's number, which is what lets AllKillByID and AllComplete find this
    // tween.
    h.SetEase(ease).SetDelay(delay).SetId(intID).SetTarget(c).SetUpdate(isIndependentUpdate);
    if (isRelative) h.SetRelative(true);
    // Repeated at each tween update, not just once at the start.
    if (isDT) h.OnUpdate([] { HInputModule::SetDT(); });
    if (callback) h.OnComplete(std::move(callback));
    return h;
}

// ---- helpers
// ---------------------------------------------------------------------------------------------

UINeuronBase* FindNeuronOn(GameObject* g) {
    if (!g) return nullptr;
    // The router comes first, so on an object with both, these helpers reach the UIAnim only if
    // one of the links leads to it.
    if (auto* n = g->GetComponent<UINeuron>()) return n;
    return g->GetComponent<UIAnim>();
}

void UINeuronAutoStarter::Reflect(TypeBuilder<UINeuronAutoStarter>& b) {
    b.Field("Type", &UINeuronAutoStarter::Type);
}
void UINeuronAutoStarter::Start() {
    if (UINeuronBase* n = FindNeuronOn(gameObject())) n->StartAnim(Type);
}

void UINeuronAutoStartOnActivate::Reflect(TypeBuilder<UINeuronAutoStartOnActivate>& b) {
    b.Field("Type", &UINeuronAutoStartOnActivate::Type);
}
void UINeuronAutoStartOnActivate::OnCreate() {
    // Looked up once, here: a neuron added to the object later is not noticed, and enabling then
    // does nothing.
    _n = FindNeuronOn(gameObject());
}
void UINeuronAutoStartOnActivate::OnEnable() {
    if (UINeuronBase* n = _n.Get()) n->StartAnim(Type);
}

void UINeuronLooper::Reflect(TypeBuilder<UINeuronLooper>& b) {
    b.Field("Type", &UINeuronLooper::Type);
}
// The value is ignored, so writing true or false restarts alike. StartAnim opens a new chain,
// which lets a neuron trigger itself again where a link back would be stopped by the pass list.
// The record that writes here needs a delay or time, since an immediate write would call StartAnim
// from within itself without end. The restart also kills the neuron's other pending work, so this
// record belongs at the end of the loop.
void UINeuronLooper::SetTweenValB(bool) {
    if (!gameObject()->ActiveInHierarchy()) return;
    // Searched again on later calls until a neuron turns up.
    if (!_n) _n = FindNeuronOn(gameObject());
    if (UINeuronBase* n = _n.Get()) n->StartAnim(Type);
}

void UIAnimCompleteOnDeactivate::Reflect(TypeBuilder<UIAnimCompleteOnDeactivate>& b) {
    b.Field("Target", &UIAnimCompleteOnDeactivate::Target);
}
void UIAnimCompleteOnDeactivate::OnDisable() {
    // Goes by the neuron's number, so Target may sit on a different object from this component.
    if (UIAnim* a = Target.Get()) TwHelper::AllComplete(a->InstanceId());
}
