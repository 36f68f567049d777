#pragma once
// Rect transforms: the transform of every UI object. A rect is placed inside its parent's rect by anchors (a
// fraction of the parent's rect per corner), an anchored position (of the pivot, from the anchor point) and a
// size delta (added to the size the anchors span). The local position's x and y follow from those and the
// parent's rect; rotation, scale and the local z are the Transform's own.
//
// Units are canvas units (screen pixels divided by the canvas scale factor); y grows upward.
// Moving the transform through the Transform setters (SetLocalPosition, SetPosition, SetParent keeping the
// world pose) moves the anchored position with it. In a template, the x and y of "transform"/"pos" are
// derived values and are replaced by the layout.

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/math/Rect.h"

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <string>

namespace engine {

// Where something sits inside a rect (texts in theirs, layout groups' children in the group's).
enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

// The anchor as fractions of a rect: x 0 left .. 1 right, y 0 bottom .. 1 top.
constexpr glm::vec2 AnchorFraction(TextAnchor a) {
    int v = static_cast<int>(a);
    if (v < 0 || v > 8) v = 0;
    return {static_cast<float>(v % 3) * 0.5f, 1.0f - static_cast<float>(v / 3) * 0.5f};
}

class RectTransform : public Transform {
public:
    // Fractions of the parent's rect, 0..1 (lower left 0, 0).
    glm::vec2 AnchorMin() const { return _anchorMin; }
    void SetAnchorMin(glm::vec2 v);
    glm::vec2 AnchorMax() const { return _anchorMax; }
    void SetAnchorMax(glm::vec2 v);
    // The pivot's offset from the anchor point (the anchors' rect at the pivot's fraction), canvas units.
    glm::vec2 AnchoredPosition() const;
    void SetAnchoredPosition(glm::vec2 v);
    // The size beyond what the anchors span: the whole size when both anchors meet.
    glm::vec2 SizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(glm::vec2 v);
    // The point the rect is placed, rotated and scaled about, as a fraction of the rect (0.5, 0.5 = centre).
    glm::vec2 Pivot() const { return _pivot; }
    void SetPivot(glm::vec2 v);

    // The rect in the parent's space, where it sits before this transform's own rotation and scale.
    engine::Rect Rect() const;
    // The same rect in this transform's own space: the pivot is the origin.
    engine::Rect LocalRect() const;
    glm::vec2 Size() const;
    // Corners in world space (screen pixels under an overlay canvas): lower left, upper left, upper right,
    // lower right.
    std::array<glm::vec3, 4> WorldCorners() const;

    // The screen point (pixels, origin lower left) on this rect's plane, in this transform's own space.
    // False when the plane is edge-on to the screen or collapsed by a zero scale.
    bool ScreenPointToLocalPoint(glm::vec2 screen, glm::vec2& local) const;
    bool ContainsScreenPoint(glm::vec2 screen) const;

    // Recomputes the local position and size from the parent's rect now. Getters do this by themselves when
    // the parent or its rect changed; the canvas runs it over every rect before it lays out and draws.
    void UpdateLayout() const;

    // A new object with a rect transform under parent (null: a root of the active scene).
    static GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // The object's rect transform, put in place of its plain transform when it has none (z, rotation and
    // scale carry over; x and y come from the default anchors).
    static RectTransform* Ensure(GameObject* g);

    // The template's pose is in place: the layout takes over from it.
    void OnAfterLoad() override;

    static void Reflect(TypeBuilder<RectTransform>& b);

private:
    RectTransform* ParentRect() const;
    void Apply();

    glm::vec2 _anchorMin{0.5f};
    glm::vec2 _anchorMax{0.5f};
    glm::vec2 _anchoredPosition{0.0f};
    glm::vec2 _sizeDelta{100.0f};
    glm::vec2 _pivot{0.5f};

    // What the last layout produced, to see changes made from outside.
    glm::vec2 _size{0.0f};
    glm::vec2 _appliedPos{0.0f}; // local x, y written by the layout
    glm::vec2 _appliedPivot{0.5f};
    const RectTransform* _seenParent = nullptr;
    uint32_t _seenParentVersion = 0;
    uint32_t _version = 1; // changes whenever this rect's size or pivot does
    bool _laidOut = false;
};

} // namespace engine
