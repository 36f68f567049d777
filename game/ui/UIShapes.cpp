/*
 * Draws shapes into white RGBA sprites by measuring each texel's signed distance to the edge and
 * turning it into alpha. On creation the component asks MakeSprite for its shape and hands the
 * result to the Image beside it. A static cache, keyed by rounded-down parameters, shares sprites
 * and holds them until the program ends. MakeSprite and SliceBorder must agree on clamps and
 * padding, or slicing would cut into the corners.
 */
#include "game/ui/UIShapes.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTexture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

using namespace engine;

namespace {
const bool s_registered = RegisterComponent<UIShape>("UIShape");
// Content writes shapes by name.
const bool s_enumNames = RegisterEnum<UIShape::ShapeKind>({{"RoundRect", UIShape::ShapeKind::RoundRect},
                                                           {"Circle", UIShape::ShapeKind::Circle},
                                                           {"Ring", UIShape::ShapeKind::Ring}});

// Texels of flat middle between the corners of a rounded rect's sprite.
constexpr int FLAT = 4;

float Smoothstep(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
} // namespace

void UIShape::Reflect(TypeBuilder<UIShape>& b) {
    b.Field("Kind", &UIShape::Kind);
    b.Field("Radius", &UIShape::Radius);
    b.Field("Softness", &UIShape::Softness);
    b.Field("Thickness", &UIShape::Thickness);
    b.Field("FitRect", &UIShape::FitRect);
}

std::shared_ptr<Sprite> UIShape::MakeSprite(ShapeKind kind, float radius, float softness, float thickness,
                                            glm::vec2 size) {
    radius = std::clamp(radius, 1.0f, 256.0f);
    softness = std::clamp(softness, 0.0f, 128.0f);
    thickness = std::clamp(thickness, 0.01f, 1.0f);
    // A fitted rect's flat middle spans what its size leaves beside the corners (at most 2048 texels).
    glm::ivec2 flat(kind == ShapeKind::RoundRect ? FLAT : 0);
    if (kind == ShapeKind::RoundRect && size.x > 0.0f && size.y > 0.0f) {
        // A 100 x 40 rect with radius 24 gets radius 20 and a flat middle of 60 x 0, so the
        // corners meet on the short side.
        radius = std::min(radius, std::min(size.x, size.y) * 0.5f);
        flat = glm::clamp(glm::ivec2(glm::round(size - glm::vec2(2.0f * radius))), glm::ivec2(0),
                          glm::ivec2(2048));
        softness = 0.0f;
    }
    using Key = std::tuple<int, int, int, int, int, int>;
    static std::map<Key, std::shared_ptr<Sprite>> cache;
    // Fractions are cut to quarter texels and thousandths, so radii 10.1 and 10.2 both give 40 and
    // can share whichever sprite was drawn first.
    const Key key{static_cast<int>(kind),
                  static_cast<int>(radius * 4),
                  static_cast<int>(softness * 4),
                  static_cast<int>(thickness * 1000),
                  flat.x,
                  flat.y};
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    const bool fitted = size.x > 0.0f && size.y > 0.0f && kind == ShapeKind::RoundRect;
    // Leaves room for the edge to fade to zero before the sprite ends; a fitted shape instead
    // reaches the sprite's border.
    const float pad = fitted ? 0.0f : softness + 1.0f;
    const int corners = static_cast<int>(std::ceil(2.0f * (radius + pad)));
    const int w = corners + flat.x, h = corners + flat.y;
    const glm::vec2 c(static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f);
    const glm::vec2 inner = glm::vec2(flat) * 0.5f; // half the flat middle
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const glm::vec2 p = glm::vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) - c;
            // Signed distance to the shape's edge, texels, negative inside.
            float d;
            if (kind == ShapeKind::RoundRect) {
                glm::vec2 q = glm::abs(p) - inner;
                // Outside the flat middle the first term is the distance to it, inside the second
                // is the negative depth; taking off the radius rounds the corners.
                d = glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
            } else if (kind == ShapeKind::Circle) {
                d = glm::length(p) - radius;
            } else {
                // Radius 24 and thickness 0.25 give a band of 6 about a midline at 21, so it spans
                // 18 to 24.
                const float band = radius * thickness;
                d = std::abs(glm::length(p) - (radius - band * 0.5f)) - band * 0.5f;
            }
            // With softness 8, alpha is full from 4 texels inside the edge and gone 8 outside. A
            // crisp edge falls across one texel, with 0.5 at distance zero.
            const float a = softness > 0.0f ? 1.0f - Smoothstep(-softness * 0.5f, softness, d)
                                            : std::clamp(0.5f - d, 0.0f, 1.0f);
            uint8_t* px =
                &rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            px[0] = px[1] = px[2] = 255;
            px[3] = static_cast<uint8_t>(std::lround(a * 255.0f));
        }
    auto sprite = Sprite::FromRgba(rgba.data(), w, h);
    cache[key] = sprite;
    return sprite;
}

float UIShape::SliceBorder() const {
    // Radius 24 without softness gives 25, and 25 + 4 + 25 is the 54 texels MakeSprite draws.
    return std::ceil(std::clamp(Radius, 1.0f, 256.0f) + std::clamp(Softness, 0.0f, 128.0f) + 1.0f);
}

void UIShape::OnCreate() {
    Image* img = gameObject()->GetComponent<Image>();
    if (!img) return;
    if (FitRect && Kind == ShapeKind::RoundRect) {
        // The size is read once, here; a later resize does not redraw the sprite.
        img->SetSprite(MakeSprite(Kind, Radius, 0.0f, Thickness, img->rectTransform()->Size()));
        return;
    }
    img->SetSprite(MakeSprite(Kind, Radius, Softness, Thickness));
    if (Kind == ShapeKind::RoundRect) {
        img->type = ImageType::Sliced;
        const float b = SliceBorder();
        img->border = glm::vec4(b);
    }
}
