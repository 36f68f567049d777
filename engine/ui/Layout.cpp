/*
 * Sizes and places the children of a row or column. SetLayout gathers the children that take part,
 * settles their sizes and positions along the group, then across it, and only then writes to their
 * rect transforms. Controlled sizes come from LayoutUtility, which may ask a nested group, whose
 * Needed asks LayoutUtility about its own children, so a query can run down the tree. A nested
 * group's SetLayout reads the size its parent's SetLayout may have just written, hence parents go
 * first.
 */
#include "engine/ui/Layout.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

// The && chain registers in order, so LayoutGroup is known before the two types that name it as
// their base.
const bool s_registered = RegisterComponent<LayoutElement>("LayoutElement") &&
                          RegisterComponent<LayoutGroup>("LayoutGroup", false) &&
                          RegisterComponent<HorizontalLayoutGroup, LayoutGroup>("HorizontalLayoutGroup") &&
                          RegisterComponent<VerticalLayoutGroup, LayoutGroup>("VerticalLayoutGroup");

// The first enabled component that is a T or derives from it, so asking for LayoutGroup finds rows
// and columns alike.
template <class T>
T* Enabled(GameObject* g) {
    for (auto& c : g->Components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->Enabled()) return t;
    return nullptr;
}

// With several enabled graphics the largest wish wins; with none the result is 0.
float GraphicPreferred(GameObject* g, int axis) {
    float best = 0.0f;
    for (auto& c : g->Components())
        if (auto* gr = dynamic_cast<Graphic*>(c.get()); gr && gr->Enabled())
            best = std::max(best, axis == 0 ? gr->PreferredWidth() : gr->PreferredHeight());
    return best;
}

} // namespace

void RectOffset::Reflect(TypeBuilder<RectOffset>& b) {
    b.Field("left", &RectOffset::left);
    b.Field("right", &RectOffset::right);
    b.Field("top", &RectOffset::top);
    b.Field("bottom", &RectOffset::bottom);
}

void LayoutElement::Reflect(TypeBuilder<LayoutElement>& b) {
    b.Field("ignoreLayout", &LayoutElement::ignoreLayout);
    b.Field("minWidth", &LayoutElement::minWidth);
    b.Field("minHeight", &LayoutElement::minHeight);
    b.Field("preferredWidth", &LayoutElement::preferredWidth);
    b.Field("preferredHeight", &LayoutElement::preferredHeight);
}

// _vertical is not a field here: the subclass constructor fixes the direction.
void LayoutGroup::Reflect(TypeBuilder<LayoutGroup>& b) {
    b.Field("padding", &LayoutGroup::padding);
    b.Field("spacing", &LayoutGroup::spacing);
    b.Field("childAlignment", &LayoutGroup::childAlignment);
    b.Field("childControlWidth", &LayoutGroup::childControlWidth);
    b.Field("childControlHeight", &LayoutGroup::childControlHeight);
    b.Field("childForceExpandWidth", &LayoutGroup::childForceExpandWidth);
    b.Field("childForceExpandHeight", &LayoutGroup::childForceExpandHeight);
}

// ---- sizes asked of children -----------------------------------------------------------------------------

float LayoutUtility::MinSize(RectTransform* rt, int axis) {
    GameObject* g = rt->gameObject();
    if (auto* le = Enabled<LayoutElement>(g)) {
        float v = axis == 0 ? le->minWidth : le->minHeight;
        // Zero counts as given; only a negative value falls through to the object's own group.
        if (v >= 0.0f) return v;
    }
    if (auto* group = Enabled<LayoutGroup>(g)) return group->MinSize(axis);
    return 0.0f;
}

float LayoutUtility::PreferredSize(RectTransform* rt, int axis) {
    GameObject* g = rt->gameObject();
    float pref = -1.0f;
    if (auto* le = Enabled<LayoutElement>(g)) pref = axis == 0 ? le->preferredWidth : le->preferredHeight;
    if (pref < 0.0f) {
        if (auto* group = Enabled<LayoutGroup>(g))
            pref = group->PreferredSize(axis);
        else
            pref = GraphicPreferred(g, axis);
    }
    // The min also lifts an explicit preferred size: preferred 40 with min 60 gives 60.
    return std::max(pref, MinSize(rt, axis));
}

bool LayoutUtility::TakesPart(RectTransform* rt) {
    GameObject* g = rt->gameObject();
    if (!g->ActiveSelf()) return false;
    auto* le = Enabled<LayoutElement>(g);
    return !(le && le->ignoreLayout);
}

// ---- groups ----------------------------------------------------------------------------------------------

namespace {

// Keeps child order, which becomes the order along the group. Children without a RectTransform are
// skipped.
void Children(GameObject* g, std::vector<RectTransform*>& out) {
    for (int i = 0; i < g->ChildCount(); ++i)
        if (auto* rt = dynamic_cast<RectTransform*>(g->Child(i)->transform());
            rt && LayoutUtility::TakesPart(rt))
            out.push_back(rt);
}

} // namespace

void LayoutGroup::OnCreate() {
    RectTransform::Ensure(gameObject());
}

float LayoutGroup::Needed(int axis, bool preferred) {
    std::vector<RectTransform*> kids;
    Children(gameObject(), kids);
    bool controlled = axis == 0 ? childControlWidth : childControlHeight;
    // True when the axis asked about is the one the group runs along: height for a column, width
    // for a row.
    bool along = (axis == 1) == _vertical;
    float total = 0.0f;
    for (RectTransform* k : kids) {
        float s = !controlled ? k->Size()[axis]
                  : preferred ? LayoutUtility::PreferredSize(k, axis)
                              : LayoutUtility::MinSize(k, axis);
        // Along the group sizes add up; across it the largest counts. Children of 30 and 50 with
        // spacing 10 and padding 5 + 5 need 100 along, but 60 across.
        total = along ? total + s : std::max(total, s);
    }
    if (along && kids.size() > 1) total += spacing * static_cast<float>(kids.size() - 1);
    float pad = axis == 0 ? static_cast<float>(padding.left + padding.right)
                          : static_cast<float>(padding.top + padding.bottom);
    return total + pad;
}

float LayoutGroup::MinSize(int axis) {
    return Needed(axis, false);
}

float LayoutGroup::PreferredSize(int axis) {
    return Needed(axis, true);
}

void LayoutGroup::SetLayout() {
    auto* self = dynamic_cast<RectTransform*>(transform());
    if (!self) return;
    std::vector<RectTransform*> kids;
    Children(gameObject(), kids);
    // From here n is at least 1, which n - 1 and the division by n below rely on.
    if (kids.empty()) return;
    size_t n = kids.size();
    glm::vec2 size = self->Size();
    // Layout space: x from the left edge, y down from the top edge.
    glm::vec2 start(static_cast<float>(padding.left), static_cast<float>(padding.top));
    glm::vec2 inner(size.x - static_cast<float>(padding.left + padding.right),
                    size.y - static_cast<float>(padding.top + padding.bottom));
    glm::vec2 at = AnchorFraction(childAlignment);
    glm::vec2 align(at.x, 1.0f - at.y); // in layout space
    int main = _vertical ? 1 : 0, cross = 1 - main;
    bool control[2] = {childControlWidth, childControlHeight};
    bool expand[2] = {childForceExpandWidth, childForceExpandHeight};

    std::vector<glm::vec2> pos(n), sz(n);
    // Along the group.
    std::vector<float> slot(n);
    float gaps = spacing * static_cast<float>(n - 1);
    if (control[main]) {
        float sumMin = 0.0f, sumPref = 0.0f;
        std::vector<float> mins(n), prefs(n);
        for (size_t i = 0; i < n; ++i) {
            mins[i] = LayoutUtility::MinSize(kids[i], main);
            prefs[i] = LayoutUtility::PreferredSize(kids[i], main);
            sumMin += mins[i];
            sumPref += prefs[i];
        }
        float t = 1.0f;
        // Finds how far between min and preferred everyone can go. Mins 20 and 40, preferred 60
        // and 80, gaps 10 and room 110 give t = (110 - 10 - 60) / 80 = 0.5, so slots of 40 and 60.
        // When even the mins do not fit, t stops at 0 and the children overflow. The second test
        // avoids dividing by zero.
        if (sumPref + gaps > inner[main] && sumPref > sumMin)
            t = std::clamp((inner[main] - gaps - sumMin) / (sumPref - sumMin), 0.0f, 1.0f);
        for (size_t i = 0; i < n; ++i) slot[i] = mins[i] + (prefs[i] - mins[i]) * t;
    } else {
        for (size_t i = 0; i < n; ++i) slot[i] = kids[i]->Size()[main];
    }
    // A slot is the room set aside for a child, sz the child's own size; they part ways only when
    // force expand widens the slot of an uncontrolled child.
    for (size_t i = 0; i < n; ++i) sz[i][main] = slot[i];
    float used = gaps;
    for (float s : slot) used += s;
    // Two uncontrolled children of 40 in a room of 200 without spacing get slots of 100 each, keep
    // their 40, and are aligned inside their slots.
    if (expand[main] && used < inner[main]) {
        float share = (inner[main] - used) / static_cast<float>(n);
        for (size_t i = 0; i < n; ++i) {
            slot[i] += share;
            if (control[main]) sz[i][main] = slot[i];
        }
        used = inner[main];
    }
    // The leftover is negative when the children overflow, so centred content sticks out equally
    // at both ends.
    float cursor = start[main] + (inner[main] - used) * align[main];
    for (size_t i = 0; i < n; ++i) {
        pos[i][main] = cursor + (slot[i] - sz[i][main]) * align[main];
        cursor += slot[i] + spacing;
    }
    // Across the group.
    for (size_t i = 0; i < n; ++i) {
        float s = kids[i]->Size()[cross];
        if (control[cross]) {
            float mn = LayoutUtility::MinSize(kids[i], cross);
            // The min wins over the room: with room 100, preferred 150 and min 120 the child gets
            // 120 and overflows.
            s = expand[cross]
                    ? std::max(mn, inner[cross])
                    : std::max(mn, std::min(inner[cross], LayoutUtility::PreferredSize(kids[i], cross)));
        }
        sz[i][cross] = s;
        pos[i][cross] = start[cross] + (inner[cross] - s) * align[cross];
    }
    // Anchored at the group's upper left corner.
    for (size_t i = 0; i < n; ++i) {
        RectTransform* k = kids[i];
        glm::vec2 pv = k->Pivot();
        k->SetAnchorMin({0.0f, 1.0f});
        k->SetAnchorMax({0.0f, 1.0f});
        k->SetSizeDelta(sz[i]);
        // The position is that of the pivot, whose y fraction counts from the bottom, while layout
        // y runs down; hence 1 - pv.y and the minus sign. A 100 by 40 child at (10, 20) with a
        // centred pivot goes to (60, -40).
        k->SetAnchoredPosition({pos[i].x + pv.x * sz[i].x, -(pos[i].y + (1.0f - pv.y) * sz[i].y)});
    }
}

} // namespace engine
