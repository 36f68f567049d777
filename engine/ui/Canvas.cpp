/*
 * Turns the enabled canvases into one frame of UI: it finds the root canvases, sizes each to the
 * screen, lays out its tree and draws its graphics in order. Control runs from RenderAll through
 * UpdateLayouts, which calls FitScreen and then LayoutTree per root, and on to CollectGraphics,
 * whose flat list is drawn one mesh at a time. OnEnable and OnDisable maintain the shared list
 * that RootCanvases filters and sorts. Layout has to come before collecting, because drawing uses
 * the matrices and the scale that layout leaves behind.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/platform/Application.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRenderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

const bool s_registered =
    RegisterComponent<Canvas>("Canvas") && RegisterComponent<CanvasScaler>("CanvasScaler");
// Content writes these by name.
const bool s_enumNames = RegisterEnum<CanvasScaler::ScaleMode>(
                             {{"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
                              {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize}}) &&
                         RegisterEnum<CanvasScaler::ScreenMatchMode>(
                             {{"MatchWidthOrHeight", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight},
                              {"Expand", CanvasScaler::ScreenMatchMode::Expand},
                              {"Shrink", CanvasScaler::ScreenMatchMode::Shrink}});

// Enabled canvases on active objects, in the order they were enabled.
std::vector<Canvas*>& EnabledCanvases() {
    // A function-local static is built on first use, so it exists whichever file's statics are
    // initialised first. The pointers do not own their canvases.
    static std::vector<Canvas*> list;
    return list;
}

// The dynamic cast accepts derived types too, so asking for LayoutGroup finds its subclasses. Only
// the component's own switch is tested here, not whether the object is active.
template <class T>
T* EnabledOn(const GameObject* g) {
    for (auto& c : g->Components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->Enabled()) return t;
    return nullptr;
}

// A node's rect is updated before its layout group runs, and both before its children are visited,
// so children start from a settled parent. An object without a RectTransform ends the descent, and
// nothing below it is laid out from here.
void LayoutTree(GameObject* g) {
    auto* rt = dynamic_cast<RectTransform*>(g->transform());
    if (!rt) return;
    rt->UpdateLayout();
    if (auto* group = EnabledOn<LayoutGroup>(g)) group->SetLayout();
    for (int i = 0; i < g->ChildCount(); ++i)
        if (g->Child(i)->ActiveSelf()) LayoutTree(g->Child(i));
}

// Disjoint rects give an empty one, not a negative size: for x ranges 0..10 and 20..30, lo is 20
// and hi is 10, and the second max lifts hi to 20. RenderAll skips graphics with such a clip.
Rect Intersect(const Rect& a, const Rect& b) {
    glm::vec2 lo = glm::max(a.Min(), b.Min()), hi = glm::min(a.Max(), b.Max());
    return Rect::MinMax(lo, glm::max(lo, hi));
}

// Alpha, reach and clip are passed by value, so a group or mask affects its own object and what is
// below it, but not siblings. root is true only for the canvas that starts the walk, which exempts
// it from the disabled-canvas check. clip means something only while clipped is true.
void Collect(GameObject* g, float alpha, bool reach, bool clipped, Rect clip, bool root,
             std::vector<CanvasGraphic>& out) {
    auto* rt = dynamic_cast<RectTransform*>(g->transform());
    if (!rt) return;
    // The inherited state is settled over all components before any graphic is added, so a group
    // or mask applies to graphics on its own object whatever the component order.
    for (auto& c : g->Components()) {
        if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && !root && !canvas->Enabled()) return;
        if (auto* group = dynamic_cast<CanvasGroup*>(c.get()); group && group->Enabled()) {
            // With 0.5 inherited and 0.5 here the result is 0.25; a group that ignores its parents
            // gives 0.5.
            alpha = group->ignoreParentGroups ? group->alpha : alpha * group->alpha;
            reach = group->ignoreParentGroups ? group->blocksRaycasts : reach && group->blocksRaycasts;
        }
        if (auto* mask = dynamic_cast<RectMask2D*>(c.get()); mask && mask->Enabled()) {
            clip = clipped ? Intersect(clip, mask->ScreenRect()) : mask->ScreenRect();
            clipped = true;
        }
    }
    for (auto& c : g->Components())
        if (auto* gr = dynamic_cast<Graphic*>(c.get()); gr && gr->IsActiveAndEnabled())
            out.push_back({gr, rt, alpha, reach && gr->raycastTarget, clipped, clip});
    for (int i = 0; i < g->ChildCount(); ++i)
        if (g->Child(i)->ActiveSelf()) Collect(g->Child(i), alpha, reach, clipped, clip, false, out);
}

} // namespace

void Canvas::Reflect(TypeBuilder<Canvas>& b) {
    b.Field("sortingOrder", &Canvas::sortingOrder);
}

void CanvasScaler::Reflect(TypeBuilder<CanvasScaler>& b) {
    b.Field("uiScaleMode", &CanvasScaler::uiScaleMode);
    b.Field("scaleFactor", &CanvasScaler::scaleFactor);
    b.Field("referenceResolution", &CanvasScaler::referenceResolution);
    b.Field("screenMatchMode", &CanvasScaler::screenMatchMode);
    b.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

float CanvasScaler::ScaleFactorFor(glm::vec2 screen) const {
    if (uiScaleMode != ScaleMode::ScaleWithScreenSize) return scaleFactor;
    // Keeps zero out of the division and the logarithms below; a screen without area gets scale 1.
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screen.x <= 0.0f ||
        screen.y <= 0.0f)
        return 1.0f;
    glm::vec2 ratio = screen / referenceResolution;
    // A 1600x600 screen against an 800x600 reference has ratios 2 and 1: Expand gives 1, Shrink
    // gives 2, and matching at 0.5 gives 2 to the power 0.5, about 1.41.
    switch (screenMatchMode) {
    case ScreenMatchMode::Expand:
        return std::min(ratio.x, ratio.y);
    case ScreenMatchMode::Shrink:
        return std::max(ratio.x, ratio.y);
    default: {
        // On a log scale, so that a screen twice as wide and half as tall as the reference keeps scale 1 at
        // 0.5.
        float t = Clamp01(matchWidthOrHeight);
        return std::exp2(LerpUnclamped(std::log2(ratio.x), std::log2(ratio.y), t));
    }
    }
}

// ---- canvases --------------------------------------------------------------------------------------------

void Canvas::OnCreate() {
    RectTransform::Ensure(gameObject());
}

void Canvas::OnEnable() {
    EnabledCanvases().push_back(this);
}

void Canvas::OnDisable() {
    std::erase(EnabledCanvases(), this);
}

bool Canvas::IsRootCanvas() const {
    for (GameObject* g = gameObject()->Parent(); g; g = g->Parent())
        if (EnabledOn<Canvas>(g)) return false;
    return true;
}

Canvas* Canvas::RootCanvas() const {
    auto* root = const_cast<Canvas*>(this);
    // Each enabled canvas on the way up replaces the last, so the topmost wins; disabled ones in
    // between are passed over.
    for (GameObject* g = gameObject()->Parent(); g; g = g->Parent())
        if (Canvas* c = EnabledOn<Canvas>(g)) root = c;
    return root;
}

float Canvas::ScaleFactor() const {
    // FitScreen writes the scale on root canvases only, so a nested canvas has to ask its root.
    // Before the first layout this is the default 1.
    return RootCanvas()->_scaleFactor;
}

void Canvas::RootCanvases(std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : EnabledCanvases())
        if (c->IsActiveAndEnabled() && c->IsRootCanvas()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
}

void Canvas::FitScreen() {
    RectTransform* rt = RectTransform::Ensure(gameObject());
    glm::vec2 screen(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
    auto* scaler = EnabledOn<CanvasScaler>(gameObject());
    float s = scaler ? scaler->ScaleFactorFor(screen) : 1.0f;
    // Written as a negation so that NaN is caught as well; the screen size is divided by s below.
    if (!(s > 0.0f) || !std::isfinite(s)) s = 1.0f;
    _scaleFactor = s;
    // Set only when changed: a write marks the whole tree's world matrices stale.
    if (rt->LocalRotation() != QUAT_IDENTITY) rt->SetLocalRotation(QUAT_IDENTITY);
    if (rt->LocalScale() != glm::vec3(s, s, 1.0f)) rt->SetLocalScale({s, s, 1.0f});
    // With both anchors on one point, the size delta is the rect's whole size: a 1600x1200 screen
    // at scale 2 gives 800x600 units, which the local scale turns back into pixels.
    rt->SetAnchorMin({0.0f, 0.0f});
    rt->SetAnchorMax({0.0f, 0.0f});
    rt->SetPivot({0.0f, 0.0f});
    rt->SetAnchoredPosition({0.0f, 0.0f});
    rt->SetSizeDelta(screen / s);
}

void Canvas::UpdateLayouts() {
    static std::vector<Canvas*> roots; // kept, so that a warm frame allocates nothing
    RootCanvases(roots);
    for (Canvas* c : roots) {
        c->FitScreen();
        LayoutTree(c->gameObject());
    }
}

void Canvas::CollectGraphics(std::vector<CanvasGraphic>& out) const {
    Collect(gameObject(), 1.0f, true, false, Rect(), true, out);
}

void Canvas::RenderAll() {
    UpdateLayouts();
    // Kept between frames so that drawing allocates nothing once warm.
    static std::vector<Canvas*> roots;
    static std::vector<CanvasGraphic> items;
    static UiMesh mesh;
    RootCanvases(roots);
    if (roots.empty() || Screen::Width() <= 0 || Screen::Height() <= 0) return;
    UiRenderer& r = UiRenderer::Get();
    if (!r.Begin(Screen::Width(), Screen::Height())) return;
    for (Canvas* c : roots) {
        items.clear();
        c->CollectGraphics(items);
        for (const CanvasGraphic& it : items) {
            if (it.alpha <= 0.0f || (it.clipped && (it.clip.width <= 0.0f || it.clip.height <= 0.0f)))
                continue;
            mesh.Clear();
            const UiTexture* tex = it.graphic->PopulateMesh(mesh, c->_scaleFactor);
            if (mesh.indices.empty()) continue;
            // The mesh is refilled for each graphic, so the group alpha can be multiplied into its
            // vertices without piling up.
            if (it.alpha < 1.0f)
                for (UiVertex& v : mesh.vertices) v.color.a *= it.alpha;
            r.Draw(mesh, it.rect->LocalToWorldMatrix(), tex, it.clipped ? &it.clip : nullptr);
        }
    }
    r.End();
}

} // namespace engine
