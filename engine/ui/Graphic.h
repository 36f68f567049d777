#pragma once
// Graphics: the drawn parts of a canvas (images, texts). Each one fills a mesh in its rect transform's own
// space every time its canvas is drawn; the canvas transforms and batches the meshes.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/math/Color.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace engine {

class Canvas;
class RectTransform;
class UiTexture;

struct UiVertex {
    glm::vec2 position{0.0f}; // the graphic's own space, canvas units
    glm::vec2 uv{0.0f};       // texels of the graphic's texture (0, 0 = its lower left corner)
    Color color;              // straight (not premultiplied) alpha
};

// Triangles of one graphic.
struct UiMesh {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    void AddVertex(glm::vec2 position, glm::vec2 uv, const Color& color) {
        vertices.push_back({position, uv, color});
    }
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
    // Corners lo..hi with texels uvLo..uvHi; two triangles.
    void AddQuad(glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo, glm::vec2 uvHi, const Color& color);
    // Area covered by the triangles (for checks; overlapping triangles count twice).
    float Area() const;
};

class Graphic : public Component {
public:
    Color color;               // multiplied with the texture
    bool raycastTarget = true; // whether pointers can hit it

    RectTransform* rectTransform() const;
    // The nearest enabled canvas above (or on) this object, null when there is none.
    Canvas* canvas() const;

    // Fills mesh (cleared by the caller) in the rect transform's own space and returns the texture its
    // texels refer to (null: plain white). pixelScale is the canvas's screen pixels per canvas unit, for
    // graphics that rasterise (texts).
    virtual const UiTexture* PopulateMesh(UiMesh& mesh, float pixelScale) = 0;

    // Whether a pointer at this screen point (pixels) inside the rect really touches the graphic: shapes
    // that are not rectangles, or graphics that are never hit, say so here.
    virtual bool IsRaycastLocationValid(glm::vec2 screenPoint) const {
        (void)screenPoint;
        return true;
    }

    // Sizes the graphic would like, canvas units (layout groups ask when no LayoutElement says).
    virtual float PreferredWidth() { return 0.0f; }
    virtual float PreferredHeight() { return 0.0f; }

    void OnCreate() override;

    static void Reflect(TypeBuilder<Graphic>& b);
};

} // namespace engine
