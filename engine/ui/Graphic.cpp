/*
 * Appends quads to a mesh and measures its triangles, and links a graphic to its object's rect
 * transform and canvas, both looked up afresh on each call.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace engine {

namespace {
const bool s_registered = RegisterComponent<Graphic>("Graphic", false);
} // namespace

void UiMesh::AddQuad(glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo, glm::vec2 uvHi, const Color& color) {
    // Indices count from the start of the whole mesh, so the base is taken before the corners go
    // in: with 8 vertices present, the triangles are 8, 9, 10 and 8, 10, 11.
    auto base = static_cast<uint32_t>(vertices.size());
    AddVertex(lo, uvLo, color);
    AddVertex({lo.x, hi.y}, {uvLo.x, uvHi.y}, color);
    AddVertex(hi, uvHi, color);
    AddVertex({hi.x, lo.y}, {uvHi.x, uvLo.y}, color);
    AddTriangle(base, base + 1, base + 2);
    AddTriangle(base, base + 2, base + 3);
}

float UiMesh::Area() const {
    float area = 0.0f;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        glm::vec2 a = vertices[indices[i]].position, b = vertices[indices[i + 1]].position,
                  c = vertices[indices[i + 2]].position;
        // The cross product's sign follows the winding; abs keeps opposite windings from
        // cancelling out.
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

void Graphic::Reflect(TypeBuilder<Graphic>& b) {
    b.Field("color", &Graphic::color);
    b.Field("raycastTarget", &Graphic::raycastTarget);
}

void Graphic::OnCreate() {
    RectTransform::Ensure(gameObject());
}

RectTransform* Graphic::rectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}

Canvas* Graphic::canvas() const {
    // A disabled canvas is passed over and the walk goes on upward.
    for (GameObject* g = gameObject(); g; g = g->Parent())
        if (Canvas* c = g->GetComponent<Canvas>(); c && c->Enabled()) return c;
    return nullptr;
}

} // namespace engine
