#pragma once
// Procedural sprites of the game's look, drawn once per shape and shared: rounded rectangles (sliced, so a
// panel of any size keeps its corners), their soft shadows, discs and rings. The shape's sprite is set on
// the Image of the same object when the component is created.
// Layering: game/ui builds on the engine.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>

namespace engine {
struct Sprite;
}

class UIShape : public engine::Component {
public:
    enum class ShapeKind : int32_t { RoundRect = 0, Circle = 1, Ring = 2 };

    ShapeKind Kind = ShapeKind::RoundRect;
    float Radius = 24.0f;    // corner (or disc) radius, canvas units, 1..256
    float Softness = 0.0f;   // 0: a crisp edge; above: a shadow blurred over this many units
    float Thickness = 0.25f; // rings: the band's width as a fraction of the radius, 0..1
    // Rounded rects: drawn at the rect's own size (for filled bars, whose fill cuts the whole sprite) in
    // place of a sliced sprite; the image's type is left as authored.
    bool FitRect = false;

    // White coverage (straight alpha) of a shape; the image's colour tints it.
    static std::shared_ptr<engine::Sprite> MakeSprite(ShapeKind kind, float radius, float softness,
                                                      float thickness, glm::vec2 size = glm::vec2(0.0f));
    // The border a sliced image keeps at its size for this shape (canvas units, all four sides).
    float SliceBorder() const;

    void OnCreate() override;
    static void Reflect(engine::TypeBuilder<UIShape>& b);
};
