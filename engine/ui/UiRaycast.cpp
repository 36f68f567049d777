/*
 * Collects the graphics under a screen point by walking root canvases and their graphics in
 * reverse draw order, so hits come out front to back. Layouts are refreshed first because the hit
 * tests read the rects.
 */
#include "engine/ui/UiRaycast.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void UiRaycast::RaycastAll(glm::vec2 screenPoint, std::vector<RaycastResult>& results) {
    results.clear();
    Canvas::UpdateLayouts();
    std::vector<Canvas*> roots;
    Canvas::RootCanvases(roots);
    std::vector<CanvasGraphic> items;
    for (auto c = roots.rbegin(); c != roots.rend(); ++c) {
        items.clear();
        (*c)->CollectGraphics(items);
        // Testing before the decrement lets the unsigned index reach 0 without wrapping.
        for (size_t i = items.size(); i-- > 0;) {
            const CanvasGraphic& it = items[i];
            if (!it.raycastable || !it.rect->ContainsScreenPoint(screenPoint)) continue;
            if (it.clipped && !it.clip.Contains(screenPoint)) continue;
            if (!it.graphic->IsRaycastLocationValid(screenPoint)) continue;
            RaycastResult r;
            r.gameObject = it.graphic->gameObject();
            r.graphic = it.graphic;
            r.canvas = *c;
            r.screenPosition = screenPoint;
            r.sortingOrder = (*c)->sortingOrder;
            // The draw index, not the hit order: of five items, the last drawn is tested first and
            // has depth 4.
            r.depth = static_cast<int>(i);
            results.push_back(r);
        }
    }
}

} // namespace engine
