/*
 * Gives buttons their press look and their click. The base class turns first-touch events into
 * enterAnimation and exitAnimation calls, which the subclasses fill with image fades, colour
 * tweens or scale tweens. These tweens and the delayed calls carry the component's InstanceId, so
 * a new animation or OnDestroy can stop the earlier ones by that id. A click runs a list of
 * actions, each looked up by method name in one shared table that is filled at static
 * initialisation.
 */
#include "game/ui/UIButtons.h"

#include "engine/app/Trace.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "game/core/TwHelper.h"
#include "game/services/HapticM.h"
#include "game/ui/NeuronSystem.h"

#include <cstdio>
#include <map>
#include <set>

using namespace engine;

namespace {
const bool s_registered =
    RegisterComponent<UIButtonChangeFigureBase>("UIButtonChangeFigureBase") &&
    RegisterComponent<UIButtonChangeImage, UIButtonChangeFigureBase>("UIButtonChangeImage") &&
    RegisterComponent<UIButtonChangeImageColor, UIButtonChangeFigureBase>("UIButtonChangeImageColor") &&
    RegisterComponent<UIButtonChangeImageColorWeak, UIButtonChangeImageColor>(
        "UIButtonChangeImageColorWeak") &&
    RegisterComponent<UIButtonChangeImageSize, UIButtonChangeFigureBase>("UIButtonChangeImageSize") &&
    RegisterComponent<UIButtonChangeImageSizeAndColor, UIButtonChangeImageColor>(
        "UIButtonChangeImageSizeAndColor") &&
    RegisterComponent<UIStoreGraphicDefaultColor>("UIStoreGraphicDefaultColor") &&
    RegisterComponent<UIButtonOnClickAction>("UIButtonOnClickAction");

// The table is a function-local static, built on first use, so a Register call from another source
// file's static initialiser works whichever file is initialised first.
std::map<std::string, UIActions::Fn>& ActionTable() {
    static std::map<std::string, UIActions::Fn> table;
    return table;
}

// Uses the component itself when it is a neuron, else whatever FindNeuronOn gives for its object.
// False means no neuron was found, which Run reports as a target that cannot do it.
template <class T>
bool OnNeuron(Component& c, void (NeuronSystem::UINeuronBase::*fn)()) {
    auto* n = dynamic_cast<NeuronSystem::UINeuronBase*>(&c);
    if (!n) n = FindNeuronOn(c.gameObject());
    if (!n) return false;
    (n->*fn)();
    return true;
}

// The bool only gives the lambda a reason to run during static initialisation; its value carries
// no result.
const bool s_actions = [] {
    using NeuronSystem::UINeuronBase;
    UIActions::Register("StartFadeInAnim", [](Component& c, const std::string&) {
        return OnNeuron<UINeuronBase>(c, &UINeuronBase::StartFadeInAnim);
    });
    UIActions::Register("StartAcceptAnim", [](Component& c, const std::string&) {
        return OnNeuron<UINeuronBase>(c, &UINeuronBase::StartAcceptAnim);
    });
    UIActions::Register("StartCancelAnim", [](Component& c, const std::string&) {
        return OnNeuron<UINeuronBase>(c, &UINeuronBase::StartCancelAnim);
    });
    UIActions::Register("StartSp1Anim", [](Component& c, const std::string&) {
        return OnNeuron<UINeuronBase>(c, &UINeuronBase::StartSp1Anim);
    });
    UIActions::Register("StartSp2Anim", [](Component& c, const std::string&) {
        return OnNeuron<UINeuronBase>(c, &UINeuronBase::StartSp2Anim);
    });
    UIActions::Register("SetActive", [](Component& c, const std::string& arg) {
        // Only the exact text "false" hides the object; "False" or "0" would show it.
        c.gameObject()->SetActive(arg != "false");
        return true;
    });
    UIActions::Register("ToggleActive", [](Component& c, const std::string&) {
        // Flips the object's own flag, not its state in the hierarchy.
        c.gameObject()->SetActive(!c.gameObject()->ActiveSelf());
        return true;
    });
    return true;
}();
} // namespace

void UISelectionHaptic() {
    HapticM::ImpactUiWeak(0.0f);
}

// Builds the path from the leaf upwards by putting each parent in front: a Button under Panel
// under Canvas gives "Canvas/Panel/Button". Null gives an empty path.
std::string UIPathOf(const GameObject* g) {
    std::string path;
    for (; g; g = g->Parent()) path = path.empty() ? g->name : g->name + "/" + path;
    return path;
}

// ---- actions
// ---------------------------------------------------------------------------------------------

void UIAction::Reflect(TypeBuilder<UIAction>& b) {
    b.Field("target", &UIAction::target);
    b.Field("method", &UIAction::method);
    b.Field("arg", &UIAction::arg);
}

// Registering a name a second time replaces the earlier function.
void UIActions::Register(std::string method, Fn f) {
    ActionTable()[std::move(method)] = std::move(f);
}

void UIActions::Run(const std::vector<UIAction>& actions) {
    static std::set<std::string> reported;
    // An action may change the list's owner; walk a copy.
    const std::vector<UIAction> list = actions;
    // A failing action does not stop the ones after it, and they run in list order.
    for (const UIAction& a : list) {
        auto it = ActionTable().find(a.method);
        Component* c = a.target.Get();
        const char* why = nullptr;
        // The method is checked before the target, so an action with both wrong is reported as an
        // unknown method.
        if (it == ActionTable().end())
            why = "unknown method";
        else if (!c)
            why = "no target";
        else if (!it->second(*c, a.arg))
            why = "target cannot do it";
        // The set keeps each pair of method and reason for the life of the process, so a second
        // button failing in the same way prints nothing. The separator character keeps the two
        // parts of the key apart.
        if (why && reported.insert(a.method + '\x1f' + why).second)
            std::fprintf(stderr, "ui action '%s': %s\n", a.method.c_str(), why);
    }
}

// ---- the press look
// --------------------------------------------------------------------------------------

void UIButtonChangeFigureBase::Reflect(TypeBuilder<UIButtonChangeFigureBase>& b) {
    b.Field("enterDuration", &UIButtonChangeFigureBase::enterDuration);
    b.Field("exitDuration", &UIButtonChangeFigureBase::exitDuration);
    b.Field("ignoreAreaInOut", &UIButtonChangeFigureBase::ignoreAreaInOut);
    b.Field("keepFigTchUpInside", &UIButtonChangeFigureBase::keepFigTchUpInside);
}

void UIButtonChangeFigureBase::OnFirstTchDown(PointerEventData&) {
    // isEnterProc says the pressed look is on, isContain that the finger is over the button. They
    // differ when area changes are ignored or a pressed look is kept.
    isEnterProc = isContain = true;
    enterAnimation();
}
void UIButtonChangeFigureBase::OnFirstTchEnter(PointerEventData&) {
    isContain = true;
    // isContain is updated before this return because OnFirstTchUp needs it even when
    // ignoreAreaInOut keeps the look fixed while the finger wanders.
    if (ignoreAreaInOut || isEnterProc) return;
    isEnterProc = true;
    enterAnimation();
}
void UIButtonChangeFigureBase::OnFirstTchExit(PointerEventData&) {
    isContain = false;
    if (ignoreAreaInOut || !isEnterProc) return;
    isEnterProc = false;
    exitAnimation();
}
void UIButtonChangeFigureBase::OnFirstTchUp(PointerEventData&) {
    // Leaves isEnterProc true, so the pressed look stays after the release. A later exit, cancel
    // or release outside can still undo it.
    if (keepFigTchUpInside && isContain) return;
    if (!isEnterProc) return;
    isEnterProc = false;
    exitAnimation();
}
void UIButtonChangeFigureBase::OnFirstTchCancel(PointerEventData&) {
    // keepFigTchUpInside has no say here: a cancelled touch drops the pressed look even with the
    // finger over the button. Without the check, a cancel after an exit would play the exit
    // animation twice.
    if (!isEnterProc) return;
    isEnterProc = false;
    exitAnimation();
}
void UIButtonChangeFigureBase::OnDestroy() {
    TwHelper::AllKillByID(InstanceId());
}

namespace {
// A tween of a float through a canvas group's opacity.
void FadeGroup(const Ref<CanvasGroup>& cg, float to, float dur, Ease ease, int id) {
    if (!cg) return;
    // Both lambdas hold a Ref and test it on each call, since the group may be destroyed while the
    // tween is still running.
    Tweens::To<float>([cg] { return cg ? cg->alpha : 0.0f; },
                      [cg](float v) {
                          if (cg) cg->alpha = v;
                      },
                      to, dur)
        .SetEase(ease)
        .SetUpdate(true)
        .SetId(id)
        .SetTarget(cg.Get());
}
// Adds a CanvasGroup when the object has none, so the whole image subtree can be faded through one
// alpha. A null transform gives null, which the callers test for.
CanvasGroup* GroupOf(RectTransform* rt) {
    if (!rt) return nullptr;
    auto* cg = rt->gameObject()->GetComponent<CanvasGroup>();
    return cg ? cg : rt->gameObject()->AddComponent<CanvasGroup>();
}
void TweenColor(Graphic* g, Color to, float dur, Ease ease, int id) {
    if (!g) return;
    // The raw pointer is wrapped before capture, so a graphic destroyed mid-tween turns the steps
    // into no-ops.
    Ref<Graphic> ref = g;
    Tweens::To<glm::vec4>([ref] { return ref ? ref->color.ToVec4() : glm::vec4(0.0f); },
                          [ref](glm::vec4 v) {
                              if (ref) ref->color = Color(v);
                          },
                          to.ToVec4(), dur)
        .SetEase(ease)
        .SetUpdate(true)
        .SetId(id)
        .SetTarget(g);
}
void TweenScale(Transform* t, glm::vec3 to, float dur, Ease ease, int id) {
    if (!t) return;
    Ref<Transform> ref = t;
    Tweens::To<glm::vec3>([ref] { return ref ? ref->LocalScale() : glm::vec3(1.0f); },
                          [ref](glm::vec3 v) {
                              if (ref) ref->SetLocalScale(v);
                          },
                          to, dur)
        .SetEase(ease)
        .SetUpdate(true)
        .SetId(id)
        .SetTarget(t);
}
} // namespace

// ---- image swap
// ------------------------------------------------------------------------------------------

void UIButtonChangeImage::Reflect(TypeBuilder<UIButtonChangeImage>& b) {
    b.Field("ImageDefault", &UIButtonChangeImage::ImageDefault);
    b.Field("ImageEnter", &UIButtonChangeImage::ImageEnter);
}
void UIButtonChangeImage::OnCreate() {
    _cgDefault = GroupOf(ImageDefault.Get());
    _cgEnter = GroupOf(ImageEnter.Get());
}
void UIButtonChangeImage::OnEnable() {
    // Jumps to the resting look without a tween, so a button hidden in the middle of a fade comes
    // back with its default image alone.
    if (_cgDefault) {
        _cgDefault->alpha = 1.0f;
        _cgDefault->gameObject()->SetActive(true);
    }
    if (_cgEnter) {
        _cgEnter->alpha = 0.0f;
        _cgEnter->gameObject()->SetActive(false);
    }
}
void UIButtonChangeImage::OnDestroy() {
    // The base stops the tweens first, before the groups they write to go away.
    UIButtonChangeFigureBase::OnDestroy();
    // Both groups are passed to Destroy, whether GroupOf added them or found them in place.
    if (_cgDefault) World::Destroy(_cgDefault.Get());
    if (_cgEnter) World::Destroy(_cgEnter.Get());
}
void UIButtonChangeImage::Fade(float toDefault, float toEnter, float dur) {
    // Without this, a release during the enter fade would leave two tweens pulling the same alpha
    // in opposite directions.
    TwHelper::AllKillByID(InstanceId());
    FadeGroup(_cgDefault, toDefault, dur, Ease::OutCubic, InstanceId());
    FadeGroup(_cgEnter, toEnter, dur, Ease::OutCubic, InstanceId());
    Ref<CanvasGroup> a = _cgDefault, b = _cgEnter;
    // Hides whichever group has faded out once the time is up. After a press the default group
    // stands at 0 and is switched off, while the enter group at 1 stays. The 0.5 limit leaves room
    // for an alpha that is not exactly at its end value.
    TwHelper::DelayActRT(InstanceId(), dur, [a, b] {
        for (const Ref<CanvasGroup>& cg : {a, b})
            if (cg && cg->alpha < 0.5f) cg->gameObject()->SetActive(false);
    });
}
void UIButtonChangeImage::enterAnimation() {
    // Must come before the fade: OnEnable or an earlier fade's end may have switched this image
    // off, and its alpha would then rise unseen.
    if (_cgEnter) _cgEnter->gameObject()->SetActive(true);
    Fade(0.0f, 1.0f, enterDuration);
}
void UIButtonChangeImage::exitAnimation() {
    if (_cgDefault) _cgDefault->gameObject()->SetActive(true);
    Fade(1.0f, 0.0f, exitDuration);
}

// ---- colour
// ----------------------------------------------------------------------------------------------

void UIButtonChangeImageColor::Reflect(TypeBuilder<UIButtonChangeImageColor>& b) {
    b.Field("tintColor", &UIButtonChangeImageColor::tintColor);
    b.Field("replaceColor", &UIButtonChangeImageColor::replaceColor);
    b.Field("m_GraphicList", &UIButtonChangeImageColor::m_GraphicList);
}
void UIButtonChangeImageColor::OnCreate() {
    _colors.clear();
    // An empty slot still gets a colour, so that _colors[i] keeps matching m_GraphicList[i].
    for (auto& g : m_GraphicList) _colors.push_back(g ? g->color : Color());
}
void UIButtonChangeImageColor::OnEnable() {
    // Bounded by both lists, because the graphic list could differ in length from the colours
    // taken in OnCreate.
    for (size_t i = 0; i < m_GraphicList.size() && i < _colors.size(); ++i)
        if (Graphic* g = m_GraphicList[i].Get()) g->color = _colors[i];
}
// Needs i below _colors.size(), which TweenColors ensures.
Color UIButtonChangeImageColor::PressedColor(size_t i) const {
    if (replaceColor) return tintColor;
    const Color& c = _colors[i];
    // A tint of 0.5 leaves a channel as it is; lower darkens and higher brightens. A channel of
    // 0.8 with tint 0.25 becomes 0.8 + 0.5 - 1 = 0.3. Alpha follows the same rule, and nothing is
    // clamped here, so 0.8 with tint 0.75 gives 1.3.
    return Color(c.r + 2 * tintColor.r - 1, c.g + 2 * tintColor.g - 1, c.b + 2 * tintColor.b - 1,
                 c.a + 2 * tintColor.a - 1);
}
void UIButtonChangeImageColor::TweenColors(bool enter, float dur, Ease ease) {
    // Both directions aim at values derived from the stored colours, never from the current ones,
    // so repeated presses do not drift.
    for (size_t i = 0; i < m_GraphicList.size() && i < _colors.size(); ++i)
        TweenColor(m_GraphicList[i].Get(), enter ? PressedColor(i) : _colors[i], dur, ease, InstanceId());
}
void UIButtonChangeImageColor::enterAnimation() {
    TwHelper::AllKillByID(InstanceId());
    TweenColors(true, enterDuration, Ease::OutCubic);
}
void UIButtonChangeImageColor::exitAnimation() {
    TwHelper::AllKillByID(InstanceId());
    TweenColors(false, exitDuration, Ease::OutCubic);
}

void UIButtonChangeImageColorWeak::OnCreate() {
    _colors.clear();
    for (auto& g : m_GraphicList) {
        Color c = g ? g->color : Color();
        // A store on the graphic's object takes precedence over the live colour. Components
        // sharing that graphic then agree on one resting colour, even if one of them has tinted it
        // before another is created.
        if (g)
            if (auto* store = g->gameObject()->GetComponent<UIStoreGraphicDefaultColor>())
                c = store->ColorAtLaunch();
        _colors.push_back(c);
    }
}
void UIButtonChangeImageColorWeak::OnEnable() {
    // A graphic that can be seen keeps its current colour, so enabling the button causes no
    // visible jump. The reset happens only where it would go unnoticed: the graphic is inactive in
    // the hierarchy, or the alpha at the button is below 0.1.
    const bool faint = CanvasGroup::AlphaAt(gameObject()) < 0.1f;
    for (size_t i = 0; i < m_GraphicList.size() && i < _colors.size(); ++i)
        if (Graphic* g = m_GraphicList[i].Get(); g && (!g->gameObject()->ActiveInHierarchy() || faint))
            g->color = _colors[i];
}

// ---- size
// ------------------------------------------------------------------------------------------------

void UIButtonChangeImageSize::Reflect(TypeBuilder<UIButtonChangeImageSize>& b) {
    b.Field("enterEase", &UIButtonChangeImageSize::enterEase);
    b.Field("exitEase", &UIButtonChangeImageSize::exitEase);
    b.Field("size", &UIButtonChangeImageSize::size);
    b.Field("m_TargetList", &UIButtonChangeImageSize::m_TargetList);
}
void UIButtonChangeImageSize::OnCreate() {
    _scales.clear();
    // An empty slot gets scale 1 to keep the indices of both lists in step.
    for (auto& t : m_TargetList) _scales.push_back(t ? t->LocalScale() : glm::vec3(1.0f));
}
void UIButtonChangeImageSize::OnEnable() {
    for (size_t i = 0; i < m_TargetList.size() && i < _scales.size(); ++i)
        if (Transform* t = m_TargetList[i].Get()) t->SetLocalScale(_scales[i]);
}
void UIButtonChangeImageSize::enterAnimation() {
    TwHelper::AllKillByID(InstanceId());
    // The goal is the stored scale times size, not the current scale times size: a target stored
    // at 0.8 with size 1.1 goes to 0.88 on every press, however often it is pressed.
    for (size_t i = 0; i < m_TargetList.size() && i < _scales.size(); ++i)
        TweenScale(m_TargetList[i].Get(), _scales[i] * size, enterDuration, enterEase, InstanceId());
}
void UIButtonChangeImageSize::exitAnimation() {
    TwHelper::AllKillByID(InstanceId());
    for (size_t i = 0; i < m_TargetList.size() && i < _scales.size(); ++i)
        TweenScale(m_TargetList[i].Get(), _scales[i], exitDuration, exitEase, InstanceId());
}

// ---- size and colour
// -------------------------------------------------------------------------------------

void UIButtonChangeImageSizeAndColor::Reflect(TypeBuilder<UIButtonChangeImageSizeAndColor>& b) {
    b.Field("enterEase", &UIButtonChangeImageSizeAndColor::enterEase);
    b.Field("exitEase", &UIButtonChangeImageSizeAndColor::exitEase);
    b.Field("size", &UIButtonChangeImageSizeAndColor::size);
}
void UIButtonChangeImageSizeAndColor::OnEnable() {
    UIButtonChangeImageColor::OnEnable();
    // The resting scale of this variant is always 1; unlike UIButtonChangeImageSize, it does not
    // keep the scale a graphic had in the scene.
    for (auto& g : m_GraphicList)
        if (g) g->transform()->SetLocalScale(glm::vec3(1.0f));
}
void UIButtonChangeImageSizeAndColor::enterAnimation() {
    // One kill covers colour and scale, as both share the id. It has to precede TweenColors, or it
    // would stop the tweens just started.
    TwHelper::AllKillByID(InstanceId());
    TweenColors(true, enterDuration, enterEase);
    for (auto& g : m_GraphicList) {
        if (!g) continue;
        // A press during the exit animation restarts the growth from 1, while the colour carries
        // on from where it is.
        g->transform()->SetLocalScale(glm::vec3(1.0f));
        TweenScale(g->transform(), glm::vec3(size), enterDuration, enterEase, InstanceId());
    }
}
void UIButtonChangeImageSizeAndColor::exitAnimation() {
    TwHelper::AllKillByID(InstanceId());
    TweenColors(false, exitDuration, exitEase);
    for (auto& g : m_GraphicList)
        if (g) TweenScale(g->transform(), glm::vec3(1.0f), exitDuration, exitEase, InstanceId());
}

// ---- colour store, click action, debug switch
// --------------------------------------------------------------------

Color UIStoreGraphicDefaultColor::ColorAtLaunch() {
    // The colour is taken on the first call, not at creation, and then stays fixed. With no
    // Graphic on the object nothing is marked as stored, so the next call looks again.
    if (!_stored)
        if (auto* g = gameObject()->GetComponent<Graphic>()) {
            _color = g->color;
            _stored = true;
        }
    return _color;
}

void UIButtonOnClickAction::Reflect(TypeBuilder<UIButtonOnClickAction>& b) {
    b.Field("delayTime", &UIButtonOnClickAction::delayTime);
    b.Field("OnClickActions", &UIButtonOnClickAction::OnClickActions);
}
void UIButtonOnClickAction::OnFirstTchUpInside(PointerEventData&) {
    // Haptic and trace come at once even when the actions are delayed, so the player feels the tap
    // immediately.
    UISelectionHaptic();
    Trace::Emit("ui", "click", UIPathOf(gameObject()));
    // With no delay the actions run inside the touch event itself, before this handler returns.
    if (delayTime == 0.0f) {
        UIActions::Run(OnClickActions);
        return;
    }
    // An owner destroyed during the wait makes the Ref empty, and the actions are then skipped.
    Ref<UIButtonOnClickAction> self = this;
    TwHelper::DelayActRT(InstanceId(), delayTime, [self] {
        if (self) UIActions::Run(self->OnClickActions);
    });
}
void UIButtonOnClickAction::OnDestroy() {
    // Stops a delayed click still waiting under this id.
    TwHelper::AllKillByID(InstanceId());
}
