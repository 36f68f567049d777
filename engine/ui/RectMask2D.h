#pragma once
// Clipping for scroll views: graphics on this object and below it are drawn, and hit by pointers, only
// inside this rect's bounds on screen (the axis-aligned box around its corners). Masks nest: a graphic
// below two masks is clipped to both.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/math/Rect.h"

namespace engine {

class RectMask2D : public Component {
public:
    // The clip rect in screen pixels, origin lower left.
    Rect ScreenRect() const;

    static void Reflect(TypeBuilder<RectMask2D>& b);
};

} // namespace engine
