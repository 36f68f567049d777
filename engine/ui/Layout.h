#pragma once
// Simple layout: a horizontal or vertical group places its active children in a row or a column inside its
// rect, with padding and spacing, aligned as childAlignment says, and sizes them when it controls their
// size. A LayoutElement on a child gives its min and preferred sizes or takes it out of the layout.
// Groups run in the canvas's layout pass, parents before children, before the canvas draws or is hit.
//
// Sizes along an axis a group controls: each child gets its preferred size; when they do not all fit, they
// shrink toward their min sizes; with force expand the room left over is shared out equally. Across the
// group, a controlled child fills the room (force expand) or takes its preferred size, never less than its
// min. A child whose size is not controlled keeps it. Sizes are canvas units.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Insets from a rect's edges, canvas units.
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    static void Reflect(TypeBuilder<RectOffset>& b);
};

class LayoutElement : public Component {
public:
    bool ignoreLayout = false; // the groups above leave this object alone
    // Negative: not given (the object's graphic or group decides).
    float minWidth = -1.0f, minHeight = -1.0f;
    float preferredWidth = -1.0f, preferredHeight = -1.0f;

    static void Reflect(TypeBuilder<LayoutElement>& b);
};

// Sizes an object asks of a layout group: its LayoutElement's, else its own layout group's, else its
// graphic's. axis: 0 width, 1 height.
class LayoutUtility {
public:
    static float MinSize(RectTransform* rt, int axis);
    // At least the min size.
    static float PreferredSize(RectTransform* rt, int axis);
    // Whether a group places this object (active, not ignoring layout).
    static bool TakesPart(RectTransform* rt);
};

class LayoutGroup : public Component {
public:
    RectOffset padding;
    float spacing = 0.0f; // between neighbours
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    // Places the children in this group's rect now (the canvas's layout pass calls it).
    void SetLayout();
    // What the children need along an axis, padding and spacing included.
    float MinSize(int axis);
    float PreferredSize(int axis);

    void OnCreate() override;

    static void Reflect(TypeBuilder<LayoutGroup>& b);

protected:
    explicit LayoutGroup(bool vertical) : _vertical(vertical) {}

private:
    float Needed(int axis, bool preferred);
    bool _vertical;
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    HorizontalLayoutGroup() : LayoutGroup(false) {}
};

class VerticalLayoutGroup : public LayoutGroup {
public:
    VerticalLayoutGroup() : LayoutGroup(true) {}
};

} // namespace engine
