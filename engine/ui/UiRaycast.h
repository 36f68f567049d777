#pragma once
// Ray casting at a screen point over the canvases' graphics: what a pointer there touches, front to back.
// A graphic is hit when it is a raycast target, no canvas group above it blocks raycasts, and the point lies
// in its rect. What is drawn last is hit first: later root canvases in draw order before earlier ones, and
// within a canvas later graphics in hierarchy order before earlier ones.

#include "engine/core/Object.h"

#include <glm/glm.hpp>
#include <vector>

namespace engine {

class Canvas;
class GameObject;
class Graphic;

struct RaycastResult {
    Ref<GameObject> gameObject; // the object hit (the graphic's)
    Ref<Graphic> graphic;
    Ref<Canvas> canvas; // its root canvas
    glm::vec2 screenPosition{0.0f};
    int sortingOrder = 0; // of the root canvas
    int depth = 0;        // draw index within the root canvas (higher: in front)

    bool IsValid() const { return gameObject.Get() != nullptr; }
    void Clear() { *this = RaycastResult{}; }
};

class UiRaycast {
public:
    // Replaces results with every hit at the point (pixels, origin lower left), front to back. Lays the
    // canvases out first.
    static void RaycastAll(glm::vec2 screenPoint, std::vector<RaycastResult>& results);
};

} // namespace engine
