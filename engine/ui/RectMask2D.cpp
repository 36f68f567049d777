/*
 * Turns the masked object's world corners into a screen-space clip box by folding them with a
 * running minimum and maximum, so a rotated rect yields its enclosing upright box.
 */
#include "engine/ui/RectMask2D.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {

namespace {
const bool s_registered = RegisterComponent<RectMask2D>("RectMask2D");
}

void RectMask2D::Reflect(TypeBuilder<RectMask2D>&) {}

Rect RectMask2D::ScreenRect() const {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    // An object with a plain Transform has no corners and gives a default Rect.
    if (!rt) return {};
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (const glm::vec3& c : rt->WorldCorners()) {
        lo = glm::min(lo, glm::vec2(c));
        hi = glm::max(hi, glm::vec2(c));
    }
    return Rect::MinMax(lo, hi);
}

} // namespace engine
