/*
 * Keeps UI rects fitted to the screen, cross-fades pairs of groups, and puts a UI tree back to its
 * authored layout. The screen helpers share one pattern: they subscribe an Apply method to a
 * ScSizeM size event while enabled and recompute anchors, scale or reference size from the current
 * screen. The group swap runs its fades, scale tweens and closing delay under its own instance id,
 * so one kill call ends them together. The layout reset depends on order: UIStoreDefaultTransform
 * must have recorded the rects before RestoreTransform can put them back, and the record is
 * static, shared by every caller.
 */
#include "game/ui/LayoutHelpers.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "game/core/TwHelper.h"
#include "game/rendering/ScSizeM.h"
#include "game/ui/NeuronSystem.h"
#include "game/ui/UIButtons.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {
// Runs during static initialisation, before any of these types is looked up by name. The && chain
// stops at the first registration that returns false, leaving the later ones undone. Where a
// second type is given, it is the base class of the component.
const bool s_registered =
    RegisterComponent<UIScrnSafeArea>("UIScrnSafeArea") &&
    RegisterComponent<UIScrnSafeAreaCanceller>("UIScrnSafeAreaCanceller") &&
    RegisterComponent<UIScrnSafeAreaForLoadingScene>("UIScrnSafeAreaForLoadingScene") &&
    RegisterComponent<UICanvScaleCanceller>("UICanvScaleCanceller") &&
    RegisterComponent<UIAvoidAncestorScale>("UIAvoidAncestorScale") &&
    RegisterComponent<LayoutElementRemote, LayoutElement>("LayoutElementRemote") &&
    RegisterComponent<LayoutElementRemoteReceiver>("LayoutElementRemoteReceiver") &&
    RegisterComponent<LayoutElementWidthDivHorizonVertical, LayoutElement>(
        "LayoutElementWidthDivHorizonVertical") &&
    RegisterComponent<UICanvasScaleCtrler>("UICanvasScaleCtrler") &&
    RegisterComponent<UISwapCanvasGroup>("UISwapCanvasGroup") &&
    RegisterComponent<UISwapCanvasGroupWithSize, UISwapCanvasGroup>("UISwapCanvasGroupWithSize") &&
    RegisterComponent<UIIgnoreResetOnAncestorDisable>("UIIgnoreResetOnAncestorDisable") &&
    RegisterComponent<UISetOpaqueOnAncestorDisable>("UISetOpaqueOnAncestorDisable") &&
    RegisterComponent<UISetInvisibleOnAncestorDisable>("UISetInvisibleOnAncestorDisable") &&
    RegisterComponent<UIStoreDefaultTransform>("UIStoreDefaultTransform") &&
    RegisterComponent<UIResetRectTraOnDeactivate>("UIResetRectTraOnDeactivate");
// Content writes these by name; the receiver's axes are bits.
const bool s_enumNames =
    RegisterEnum<UISwapCanvasGroup::DefaultState>({{"NotSet", UISwapCanvasGroup::DefaultState::NotSet},
                                                   {"A", UISwapCanvasGroup::DefaultState::A},
                                                   {"B", UISwapCanvasGroup::DefaultState::B}}) &&
    RegisterFlags<LayoutElementRemoteReceiver::Axis>({{"X", LayoutElementRemoteReceiver::Axis::X},
                                                      {"Y", LayoutElementRemoteReceiver::Axis::Y},
                                                      {"XY", LayoutElementRemoteReceiver::Axis::XY}});

// The lambda is called on the spot, so the three actions are registered at static initialisation;
// the bool exists only to give that call a place to run.
const bool s_actions = [] {
    // Buttons can swap a pair of groups: "SwapToA", "SwapToB", "SwapToggle" (animated).
    auto reg = [](const char* name, int which) {
        // The action may be aimed at the swap itself or at another component on the same object.
        // It returns false when neither leads to a swap.
        UIActions::Register(name, [which](Component& c, const std::string&) {
            auto* s = dynamic_cast<UISwapCanvasGroup*>(&c);
            if (!s) s = c.gameObject()->GetComponent<UISwapCanvasGroup>();
            if (!s) return false;
            // The first argument means "show A": true for which 0, false for 1, and the opposite
            // of the current state for 2. With A shown, a toggle passes false and fades to B.
            s->swapGroup(which == 0 || (which == 2 && !s->IsA()), true);
            return true;
        });
    };
    reg("SwapToA", 0);
    reg("SwapToB", 1);
    reg("SwapToggle", 2);
    return true;
}();

// Gives null when the object has a plain transform instead of a rect, so callers test the result
// before using it.
RectTransform* RectOf(Component* c) {
    return dynamic_cast<RectTransform*>(c->transform());
}

// Adds a group when the object has none, so the result is null only for a null object or if adding
// fails.
CanvasGroup* GroupOn(GameObject* g) {
    if (!g) return nullptr;
    auto* cg = g->GetComponent<CanvasGroup>();
    return cg ? cg : g->AddComponent<CanvasGroup>();
}

// Starts from the alpha the group has when the tween reads it, so a fade that replaces an
// interrupted one does not jump. The tween carries both an id and a target: swapGroup ends it by
// id, RestoreTransform by the group. Both lambdas test the reference because the group can be
// destroyed in mid-fade.
void FadeTo(const Ref<CanvasGroup>& cg, float to, float dur, Ease ease, int id) {
    if (!cg) return;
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

// Drives all three axes to the same value, with the same id and target tagging as FadeTo, so a
// reset of the rect's layout ends it too.
void ScaleTo(Transform* t, float to, float dur, Ease ease, int id) {
    if (!t) return;
    Ref<Transform> ref = t;
    Tweens::To<glm::vec3>([ref] { return ref ? ref->LocalScale() : glm::vec3(1.0f); },
                          [ref](glm::vec3 v) {
                              if (ref) ref->SetLocalScale(v);
                          },
                          glm::vec3(to), dur)
        .SetEase(ease)
        .SetUpdate(true)
        .SetId(id)
        .SetTarget(t);
}

// The alpha and touch state are set before activation, so an object being switched on already has
// its final look. SetActive is called only on a real change.
void SetGroup(CanvasGroup* cg, float alpha, bool blocks, bool active) {
    if (!cg) return;
    cg->alpha = alpha;
    cg->blocksRaycasts = blocks;
    if (cg->gameObject()->ActiveSelf() != active) cg->gameObject()->SetActive(active);
}
} // namespace

// The marker interface is not derived from Component, so it is found by a cross-cast on each
// component. Disabled components count as well.
bool HasCanvGrpVisibleSetter(const GameObject* g) {
    if (!g) return false;
    for (auto& c : g->Components())
        if (dynamic_cast<ICanvGrpVisibleSetter*>(c.get())) return true;
    return false;
}

// ---- safe area
// -------------------------------------------------------------------------------------------

Rect UIScrnSafeArea::SafeRect(glm::vec4 safe, glm::vec2 screen) {
    // The safe vector is x, y, width, height from the lower left, so the right and top insets are
    // what remains of the screen beyond the safe rect.
    const float insets[4] = {safe.x, safe.y, screen.x - (safe.x + safe.z), screen.y - (safe.y + safe.w)};
    float m[4]; // left, bottom, right, top
    // Suppose one UI unit is 2 px, the screen 1000 x 2000 and the safe area (0, 60, 1000, 1840).
    // The insets are 0, 60, 0, 100, the margins become 20, 50, 20, 90, and the result is (20, 50,
    // 960, 1860). An inset smaller than 5 units gives 0, not a negative margin.
    for (int i = 0; i < 4; ++i)
        m[i] = insets[i] <= 0.0f ? ScSizeM::UISpaceToScrnPx(10.0f)
                                 : std::max(0.0f, insets[i] - ScSizeM::UISpaceToScrnPx(5.0f));
    return Rect(m[0], m[1], screen.x - m[0] - m[2], screen.y - m[1] - m[3]);
}

// Turns the pixel rect into anchor fractions of the screen, which presumes a parent that covers
// the whole screen. A zero screen size returns before the divisions and leaves the cached rect
// alone, so a later call can still succeed.
void UIScrnSafeArea::Apply() {
    RectTransform* rt = RectOf(this);
    const glm::vec2 screen(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
    if (!rt || screen.x <= 0.0f || screen.y <= 0.0f) return;
    const Rect r = SafeRect(Screen::SafeArea(), screen);
    if (r == _lastSafeArea) return;
    _lastSafeArea = r;
    rt->SetAnchorMin({r.x / screen.x, r.y / screen.y});
    rt->SetAnchorMax({(r.x + r.width) / screen.x, (r.y + r.height) / screen.y});
}

void UIScrnSafeArea::OnEnable() {
    ScSizeM::AddEventSizeChanged1(HCallback<>::Make(this, &UIScrnSafeArea::Apply));
    Apply(); // the screen's size may have been told before this was enabled
}

void UIScrnSafeArea::OnDisable() {
    // The callback is built again from the same object and method, which is what identifies the
    // subscription to remove. Keep this pair equal to the one in OnEnable.
    ScSizeM::RemEventSizeChanged1(HCallback<>::Make(this, &UIScrnSafeArea::Apply));
}

// Polls the size instead of subscribing to ScSizeM, so it does not depend on that class's events.
void UIScrnSafeAreaForLoadingScene::Update() {
    const int w = Screen::Width(), h = Screen::Height();
    if (w == preW && h == preH) return;
    // The size is remembered before the validity checks, so an unusable size is tried once and not
    // again until the size changes.
    preW = w;
    preH = h;
    RectTransform* rt = RectOf(this);
    const glm::vec4 safe = Screen::SafeArea();
    const Rect r(safe.x, safe.y, safe.z, safe.w);
    if (!rt || w <= 0 || h <= 0 || r == _lastSafeArea) return;
    _lastSafeArea = r;
    rt->SetAnchorMin({0.0f, r.y / static_cast<float>(h)});
    rt->SetAnchorMax({1.0f, (r.y + r.height) / static_cast<float>(h)});
}

void LayoutElementWidthDivHorizonVertical::Reflect(TypeBuilder<LayoutElementWidthDivHorizonVertical>& b) {
    b.Field("m_MinWidthH", &LayoutElementWidthDivHorizonVertical::m_MinWidthH);
    b.Field("m_MinWidthV", &LayoutElementWidthDivHorizonVertical::m_MinWidthV);
    b.Field("m_MinHeightH", &LayoutElementWidthDivHorizonVertical::m_MinHeightH);
    b.Field("m_MinHeightV", &LayoutElementWidthDivHorizonVertical::m_MinHeightV);
    b.Field("m_PreferredWidthH", &LayoutElementWidthDivHorizonVertical::m_PreferredWidthH);
    b.Field("m_PreferredWidthV", &LayoutElementWidthDivHorizonVertical::m_PreferredWidthV);
    b.Field("m_PreferredHeightH", &LayoutElementWidthDivHorizonVertical::m_PreferredHeightH);
    b.Field("m_PreferredHeightV", &LayoutElementWidthDivHorizonVertical::m_PreferredHeightV);
}

// CheckOK comes before the orientation is read. The chosen values are copied unchanged, including
// the default of -1, and this repeats each frame, so values written straight into the base
// element's four sizes are overwritten.
void LayoutElementWidthDivHorizonVertical::Apply() {
    ScSizeM::CheckOK();
    const bool h = ScSizeM::IsLandscape();
    minWidth = h ? m_MinWidthH : m_MinWidthV;
    minHeight = h ? m_MinHeightH : m_MinHeightV;
    preferredWidth = h ? m_PreferredWidthH : m_PreferredWidthV;
    preferredHeight = h ? m_PreferredHeightH : m_PreferredHeightV;
}

void UIAvoidAncestorScale::Reflect(TypeBuilder<UIAvoidAncestorScale>& b) {
    b.Field("m_MimicTarget", &UIAvoidAncestorScale::m_MimicTarget);
}

// The centred point anchors make the size delta equal to the rect's size, which lets LateUpdate
// resize by multiplying it. The start size must not be zero: a zero size could never be scaled up,
// and LateUpdate gives up on an empty rect.
void UIAvoidAncestorScale::OnCreate() {
    RectTransform* rt = RectOf(this);
    if (!rt) return;
    rt->SetPivot({0.5f, 0.5f});
    rt->SetAnchorMin({0.5f, 0.5f});
    rt->SetAnchorMax({0.5f, 0.5f});
    rt->SetSizeDelta({1.0f, 1.0f});
}

// Works in two steps, scale first and then size and position, because the target's corners are
// measured in this rect's own space and that space changes with the scale. Nothing is done while
// the target's rect is unchanged and the world scales agree within 1e-8.
void UIAvoidAncestorScale::LateUpdate() {
    RectTransform *rt = RectOf(this), *tar = m_MimicTarget.Get();
    if (!rt || !tar) return;
    const Rect tarRect = tar->Rect();
    const glm::vec3 ts = tar->LossyScale(), os = rt->LossyScale();
    const bool scaled = std::abs(ts.x - os.x) > 1e-8f || std::abs(ts.y - os.y) > 1e-8f;
    if (tarRect == _lastTarRect && !scaled) return;
    _lastTarRect = tarRect;
    // With a world scale of 0.5 here, 1 on the target and a local scale of 1, the new local scale
    // is 1 / 0.5 x 1 = 2. A zero world scale on either axis cannot be divided by, so the
    // correction is left out.
    if (scaled && os.x != 0.0f && os.y != 0.0f) {
        const glm::vec3 ls = rt->LocalScale();
        rt->SetLocalScale({ts.x / os.x * ls.x, ts.y / os.y * ls.y, ls.z});
    }
    // The target's corners in this rect's own space, against its own rect there.
    auto corners = tar->WorldCorners();
    // The bounds start inverted so that the first corner replaces both. Taking the minimum and
    // maximum of all corners makes their order irrelevant.
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (const glm::vec3& c : corners) {
        const glm::vec2 p(rt->InverseTransformPoint(c));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const Rect own = rt->LocalRect();
    if (own.width <= 0.0f || own.height <= 0.0f) return;
    // From the starting size of 1 x 1, a target spanning 300 x 200 in this space gives k = (300,
    // 200), and the size delta becomes 300 x 200.
    const glm::vec2 k = (hi - lo) / own.Size();
    const glm::vec3 ls = rt->LocalScale();
    rt->SetSizeDelta(rt->SizeDelta() * k);
    // Centres in the parent's units: own space scaled by the local scale.
    const glm::vec2 shift = ((lo + hi) * 0.5f - own.Center()) * glm::vec2(ls);
    // A target centre 30 units to the right in own space, at local scale 2, moves the rect 60
    // units in its parent. Resizing around the central pivot keeps the centre in place, so the
    // shift measured before the resize still holds.
    rt->SetAnchoredPosition(rt->AnchoredPosition() + shift);
}

void LayoutElementRemote::Reflect(TypeBuilder<LayoutElementRemote>& b) {
    b.Field("m_Receiver", &LayoutElementRemote::m_Receiver);
}

// Anchors are compared as well as the rect, since the receiver copies them and they can change
// while the rect stays the same.
void LayoutElementRemote::LateUpdate() {
    RectTransform* rt = RectOf(this);
    if (!rt) return;
    const Rect r = rt->Rect();
    if (r == _lastRect && rt->AnchorMin() == _lastAnchors[0] && rt->AnchorMax() == _lastAnchors[1]) return;
    _lastRect = r;
    _lastAnchors[0] = rt->AnchorMin();
    _lastAnchors[1] = rt->AnchorMax();
    // The new state is already cached, so a change the receiver declines while disabled is not
    // sent again; the receiver catches up through the Copy in its own OnEnable.
    if (LayoutElementRemoteReceiver* rcv = m_Receiver.Get()) rcv->Copy();
}

void LayoutElementRemoteReceiver::Reflect(TypeBuilder<LayoutElementRemoteReceiver>& b) {
    b.Field("m_Axis", &LayoutElementRemoteReceiver::m_Axis);
    b.Field("m_Remote", &LayoutElementRemoteReceiver::m_Remote);
}

// The flag must be set first, because Copy returns at once while it is false.
void LayoutElementRemoteReceiver::OnEnable() {
    _driven = true;
    Copy();
}

void LayoutElementRemoteReceiver::Copy() {
    LayoutElementRemote* remote = m_Remote.Get();
    RectTransform *rt = RectOf(this), *from = remote ? RectOf(remote) : nullptr;
    if (!_driven || !rt || !from || !remote->IsActiveAndEnabled()) return;
    glm::vec2 aMin = rt->AnchorMin(), aMax = rt->AnchorMax(), pivot = rt->Pivot(), size = rt->SizeDelta(),
              pos = rt->AnchoredPosition();
    for (int a = 0; a < 2; ++a) {
        // Axis 0 tests bit 1 and axis 1 tests bit 2, so XY = 3 passes both. A skipped axis keeps
        // the values read from this rect above and is written back unchanged.
        if (!(static_cast<int>(m_Axis) & (1 << a))) continue;
        aMin[a] = from->AnchorMin()[a];
        aMax[a] = from->AnchorMax()[a];
        pivot[a] = from->Pivot()[a];
        size[a] = from->SizeDelta()[a];
        pos[a] = from->AnchoredPosition()[a];
    }
    // All values were read before the first write, and size and position go last, so side effects
    // of the anchor and pivot setters on them do not survive.
    rt->SetAnchorMin(aMin);
    rt->SetAnchorMax(aMax);
    rt->SetPivot(pivot);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
}

void UICanvScaleCanceller::Apply() {
    ScSizeM::CheckOK();
    // A reference size of 1200 gives a local scale of 1.2.
    const float k = ScSizeM::CanvRefRes() * 0.001f;
    // z stays 1: a zero depth scale would collapse the rect for pointers.
    transform()->SetLocalScale({k, k, 1.0f});
}
void UICanvScaleCanceller::OnEnable() {
    ScSizeM::AddEventSizeChanged1(HCallback<>::Make(this, &UICanvScaleCanceller::Apply));
    Apply();
}
void UICanvScaleCanceller::OnDisable() {
    ScSizeM::RemEventSizeChanged1(HCallback<>::Make(this, &UICanvScaleCanceller::Apply));
}

void UIScrnSafeAreaCanceller::Reflect(TypeBuilder<UIScrnSafeAreaCanceller>& b) {
    b.Field("SafeArea", &UIScrnSafeAreaCanceller::SafeArea);
}

// Does nothing without a safe-area reference. The arithmetic expects this rect's parent to be that
// safe rect, filling its anchors exactly.
void UIScrnSafeAreaCanceller::Apply() {
    RectTransform* rt = RectOf(this);
    UIScrnSafeArea* safe = SafeArea.Get();
    if (!rt || !safe) return;
    if (RectTransform* s = RectOf(safe)) {
        const glm::vec2 aMin = s->AnchorMin(), aMax = s->AnchorMax();
        const float r = ScSizeM::CanvRefRes();
        // The screen's extent in canvas units, used to turn the safe area's anchor fractions into
        // distances.
        const glm::vec2 k(r * ScSizeM::AspectWShort(), r * ScSizeM::AspectHShort());
        // How far the screen reaches past the safe rect at the lower left (negative) and upper
        // right (positive). For a height of 2000 units and vertical anchors 0.03 to 0.95, these
        // are -60 and 100.
        const glm::vec2 offMin = -aMin * k, offMax = (glm::vec2(1.0f) - aMax) * k;
        rt->SetAnchorMin({0.0f, 0.0f});
        rt->SetAnchorMax({1.0f, 1.0f});
        const glm::vec2 size = offMax - offMin;
        rt->SetSizeDelta(size);
        // With stretched anchors the size delta is the growth over the parent, and the position is
        // measured at the pivot. In the same example the growth is 160, and with a pivot of 0.5
        // the position is -60 + 80 = 20, which puts the edges at -60 and +100.
        rt->SetAnchoredPosition(offMin + size * rt->Pivot());
    }
}

void UIScrnSafeAreaCanceller::OnEnable() {
    // Uses the second size event because Apply reads the anchors that UIScrnSafeArea sets on the
    // first; running ahead of it would cancel outdated anchors.
    ScSizeM::AddEventSizeChanged2(HCallback<>::Make(this, &UIScrnSafeAreaCanceller::Apply));
    Apply();
}

void UIScrnSafeAreaCanceller::OnDisable() {
    ScSizeM::RemEventSizeChanged2(HCallback<>::Make(this, &UIScrnSafeAreaCanceller::Apply));
}

void UICanvasScaleCtrler::Reflect(TypeBuilder<UICanvasScaleCtrler>& b) {
    b.Field("CanvScaler", &UICanvasScaleCtrler::CanvScaler);
}

// An unset reference falls back to a scaler on the same object; with none there either, no
// resolution is written.
void UICanvasScaleCtrler::Apply() {
    CanvasScaler* s = CanvScaler.Get();
    if (!s) s = gameObject()->GetComponent<CanvasScaler>();
    ScSizeM::CheckOK();
    if (s) s->referenceResolution = glm::vec2(ScSizeM::CanvRefRes());
}

void UICanvasScaleCtrler::OnCreate() {
    Apply();
}

void UICanvasScaleCtrler::OnEnable() {
    ScSizeM::AddEventSizeChanged1(HCallback<>::Make(this, &UICanvasScaleCtrler::Apply));
}

void UICanvasScaleCtrler::OnDisable() {
    ScSizeM::RemEventSizeChanged1(HCallback<>::Make(this, &UICanvasScaleCtrler::Apply));
}

// ---- two-group swap
// --------------------------------------------------------------------------------------

void UISwapCanvasGroup::Reflect(TypeBuilder<UISwapCanvasGroup>& b) {
    b.Field("ObjA", &UISwapCanvasGroup::ObjA);
    b.Field("ObjB", &UISwapCanvasGroup::ObjB);
    b.Field("DurBToA", &UISwapCanvasGroup::DurBToA);
    b.Field("DurAToB", &UISwapCanvasGroup::DurAToB);
    b.Field("EaseToA", &UISwapCanvasGroup::EaseToA);
    b.Field("EaseToB", &UISwapCanvasGroup::EaseToB);
    b.Field("DefaultVal", &UISwapCanvasGroup::DefaultVal);
    b.Field("CanTchWhile", &UISwapCanvasGroup::CanTchWhile);
}

void UISwapCanvasGroupWithSize::Reflect(TypeBuilder<UISwapCanvasGroupWithSize>& b) {
    b.Field("SizeA", &UISwapCanvasGroupWithSize::SizeA);
    b.Field("SizeB", &UISwapCanvasGroupWithSize::SizeB);
}

// Looks the groups up on first need, so swapGroup works even if called before OnCreate. One group
// is enough to succeed, which is why later code tests each group separately.
bool UISwapCanvasGroup::Init() {
    if (!_cgA && ObjA) _cgA = GroupOn(ObjA->gameObject());
    if (!_cgB && ObjB) _cgB = GroupOn(ObjB->gameObject());
    return _cgA || _cgB;
}

// With NotSet the groups stay as authored while IsA reports true, so a first toggle goes to B. If
// either object has a component that owns its visibility, the default is skipped for both, so the
// two do not compete.
void UISwapCanvasGroup::OnCreate() {
    Init();
    if (DefaultVal == DefaultState::NotSet) return;
    if (HasCanvGrpVisibleSetter(ObjA ? ObjA->gameObject() : nullptr) ||
        HasCanvGrpVisibleSetter(ObjB ? ObjB->gameObject() : nullptr))
        return;
    swapGroup(DefaultVal == DefaultState::A, false);
}

void UISwapCanvasGroup::OnDestroy() {
    TwHelper::AllKillByID(InstanceId());
}

void UISwapCanvasGroup::swapGroup(bool isA, bool isAnim) {
    if (!Init()) return;
    // The earlier swap's delayed step has to go along with its fades; left running, it would later
    // switch off the group that this call is showing.
    TwHelper::AllKillByID(InstanceId());
    // Changes at the start of the fade, so IsA tells the state being headed for, and a toggle in
    // mid-fade turns back.
    _isA = isA;
    const float dur = isA ? DurBToA : DurAToB;
    const Ease ease = isA ? EaseToA : EaseToB;
    Ref<CanvasGroup> shown = isA ? _cgA : _cgB, hidden = isA ? _cgB : _cgA;
    if (!isAnim) {
        SetGroup(shown.Get(), 1.0f, true, true);
        SetGroup(hidden.Get(), 0.0f, false, false);
    } else {
        // Both objects must be active during the fade, the outgoing one so that it stays visible
        // and the incoming one so that it appears at all.
        for (const Ref<CanvasGroup>& cg : {shown, hidden})
            if (cg) {
                cg->gameObject()->SetActive(true);
                cg->blocksRaycasts = CanTchWhile;
            }
        FadeTo(shown, 1.0f, dur, ease, InstanceId());
        FadeTo(hidden, 0.0f, dur, ease, InstanceId());
        Ref<CanvasGroup> a = _cgA, b = _cgB;
        // Settles the final state once the fades have had their time: only the shown group stays
        // active and takes touches. The closure holds references to the groups instead of this
        // component, and tests them in case one was destroyed meanwhile.
        TwHelper::DelayActRT(InstanceId(), dur, [a, b, isA] {
            if (CanvasGroup* g = a.Get()) {
                g->blocksRaycasts = isA;
                g->gameObject()->SetActive(isA);
            }
            if (CanvasGroup* g = b.Get()) {
                g->blocksRaycasts = !isA;
                g->gameObject()->SetActive(!isA);
            }
        });
    }
    // Comes after the kill above, so tweens an override starts under the same id survive. An
    // override that started them earlier would lose them.
    OnSwap(isA, isAnim, dur, ease);
}

void UISwapCanvasGroup::OnSwap(bool, bool, float, Ease) {}

// Both groups go to the same scale, so they stay matched while they cross. With the defaults,
// showing B takes both from 1 to 1.2 over the fade's duration and ease.
void UISwapCanvasGroupWithSize::OnSwap(bool isA, bool isAnim, float dur, Ease ease) {
    const float to = isA ? SizeA : SizeB;
    for (const Ref<CanvasGroup>& cg : {_cgA, _cgB}) {
        if (!cg) continue;
        if (isAnim)
            ScaleTo(cg->transform(), to, dur, ease, InstanceId());
        else
            cg->transform()->SetLocalScale(glm::vec3(to));
    }
}

// ---- layout reset
// ----------------------------------------------------------------------------------------

CanvasGroup* UISetOpaqueOnAncestorDisable::Group() {
    if (!_cg) _cg = GroupOn(gameObject());
    return _cg.Get();
}
// The marker takes its group with it, whether Group added it or found it on the object. If Group
// was never called, the reference is empty and nothing is destroyed.
void UISetOpaqueOnAncestorDisable::OnDestroy() {
    if (_cg) World::Destroy(_cg.Get());
}
CanvasGroup* UISetInvisibleOnAncestorDisable::Group() {
    if (!_cg) _cg = GroupOn(gameObject());
    return _cg.Get();
}
void UISetInvisibleOnAncestorDisable::OnDestroy() {
    if (_cg) World::Destroy(_cg.Get());
}

bool UIStoreDefaultTransform::IsStored(const RectTransform* rt) {
    return rt && s_storeDic.count(rt->InstanceId()) > 0;
}

// The record and the ignore list are static, so creating another of these replaces what the
// previous one stored. Rects added to the tree afterwards have no entry, and a reset leaves their
// layout as it is.
void UIStoreDefaultTransform::OnCreate() {
    s_storeDic.clear();
    std::vector<RectTransform*> rects;
    gameObject()->GetComponentsInChildren<RectTransform>(rects, true);
    for (RectTransform* rt : rects) {
        StoreTra s;
        s.localPos = rt->LocalPosition();
        s.localRot = rt->LocalRotation();
        s.localScale = rt->LocalScale();
        s.ancMin = rt->AnchorMin();
        s.ancMax = rt->AnchorMax();
        s.ancPos = rt->AnchoredPosition();
        s.sizeDelta = rt->SizeDelta();
        s.pivot = rt->Pivot();
        s_storeDic[rt->InstanceId()] = s;
    }
    _ignoreList.clear();
    std::vector<UIIgnoreResetOnAncestorDisable*> ignored;
    gameObject()->GetComponentsInChildren<UIIgnoreResetOnAncestorDisable>(ignored, true);
    for (auto* i : ignored)
        if (i->Enabled())
            if (RectTransform* rt = RectOf(i)) _ignoreList.push_back(rt->InstanceId());
    // The rects already match the record at this point, so the call serves to stop running tweens
    // and to apply the opaque and invisible markers. It must follow the filling of the ignore
    // list, which it reads.
    RestoreTransform(RectOf(this), true);
}

// Clears the shared record for everyone: later resets still stop tweens and apply markers but move
// no rect.
void UIStoreDefaultTransform::OnDestroy() {
    s_storeDic.clear();
    _ignoreList.clear();
}

void UIStoreDefaultTransform::RestoreTransform(RectTransform* root, bool notSetSelfActive) {
    if (!root) return;
    GameObject* g = root->gameObject();
    std::vector<NeuronSystem::UINeuronBase*> neurons;
    g->GetComponentsInChildren<NeuronSystem::UINeuronBase>(neurons, true);
    // Neurons' tweens are killed by id, and this happens even for neurons on ignored rects.
    for (auto* n : neurons) TwHelper::AllKillByID(n->InstanceId());
    std::vector<RectTransform*> rects;
    g->GetComponentsInChildren<RectTransform>(rects, true);
    for (RectTransform* rt : rects) {
        if (std::find(_ignoreList.begin(), _ignoreList.end(), rt->InstanceId()) != _ignoreList.end())
            continue;
        // Comes before the record is looked up, so tweens on rects without an entry are stopped
        // too. An ignored rect was skipped above and keeps its tweens; its children are still
        // reset unless they carry the marker themselves.
        TwHelper::AllKillByObj(rt);
        auto it = s_storeDic.find(rt->InstanceId());
        if (it == s_storeDic.end()) continue;
        const StoreTra& s = it->second;
        rt->SetLocalRotation(s.localRot);
        rt->SetLocalScale(s.localScale);
        rt->SetAnchorMin(s.ancMin);
        rt->SetAnchorMax(s.ancMax);
        rt->SetPivot(s.pivot);
        rt->SetSizeDelta(s.sizeDelta);
        rt->SetAnchoredPosition(s.ancPos);
        glm::vec3 p = rt->LocalPosition();
        // Only z comes from the stored local position, because x and y follow from the anchors and
        // the anchored position just restored.
        if (p.z != s.localPos.z) rt->SetLocalPosition({p.x, p.y, s.localPos.z});
    }
    auto setActive = [&](GameObject* o, bool on) {
        // Protects a root that is itself being deactivated: a marker on it may change its group
        // but must not switch its object on or off.
        if (notSetSelfActive && o == g) return;
        if (o->ActiveSelf() != on) o->SetActive(on);
    };
    std::vector<UISetOpaqueOnAncestorDisable*> opaque;
    g->GetComponentsInChildren<UISetOpaqueOnAncestorDisable>(opaque, true);
    for (auto* o : opaque) {
        if (!o->Enabled()) continue;
        setActive(o->gameObject(), true);
        if (CanvasGroup* cg = o->Group()) {
            // A fade still running on the group would overwrite the alpha set next.
            TwHelper::AllKillByObj(cg);
            cg->alpha = 1.0f;
            cg->blocksRaycasts = true;
        }
    }
    std::vector<UISetInvisibleOnAncestorDisable*> invisible;
    g->GetComponentsInChildren<UISetInvisibleOnAncestorDisable>(invisible, true);
    // Runs after the opaque pass, so an object carrying both markers ends up hidden.
    for (auto* o : invisible) {
        if (!o->Enabled()) continue;
        setActive(o->gameObject(), false);
        if (CanvasGroup* cg = o->Group()) {
            TwHelper::AllKillByObj(cg);
            cg->alpha = 0.0f;
            cg->blocksRaycasts = false;
        }
    }
}

void UIResetRectTraOnDeactivate::OnDisable() {
    // Only when the object goes inactive, not when this component alone is switched off.
    if (gameObject()->ActiveInHierarchy()) return;
    // Passes true because this object is already going inactive, and a marker on it must not
    // reactivate it in the middle of that.
    UIStoreDefaultTransform::RestoreTransform(RectOf(this), true);
}
