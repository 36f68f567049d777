#include "engine/ui/Image.h"

#include "engine/math/Math.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTexture.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

const bool s_registered = RegisterComponent<Image, Graphic>("Image");
// Content writes these by name.
const bool s_enumNames =
    RegisterEnum<ImageType>(
        {{"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced}, {"Filled", ImageType::Filled}}) &&
    RegisterEnum<FillMethod>({{"Horizontal", FillMethod::Horizontal},
                              {"Vertical", FillMethod::Vertical},
                              {"Radial90", FillMethod::Radial90},
                              {"Radial180", FillMethod::Radial180},
                              {"Radial360", FillMethod::Radial360}});

// Texel coordinates are a linear map of the rect's points onto the sprite's texels.
struct UvMap {
    Rect rect, texels;
    glm::vec2 operator()(glm::vec2 p) const {
        glm::vec2 f((p.x - rect.x) / rect.width, (p.y - rect.y) / rect.height);
        return texels.Min() + f * texels.Size();
    }
};

void AddMappedQuad(UiMesh& m, glm::vec2 lo, glm::vec2 hi, const UvMap& uv, const Color& c) {
    if (hi.x <= lo.x || hi.y <= lo.y) return;
    m.AddQuad(lo, hi, uv(lo), uv(hi), c);
}

// Direction of an angle in degrees, exact on the axes (so that a ray along an edge stays on it).
glm::vec2 Direction(float degrees) {
    float r = degrees * DEG2RAD;
    glm::vec2 d(std::cos(r), std::sin(r));
    if (std::abs(d.x) < 1e-6f) d.x = 0.0f;
    if (std::abs(d.y) < 1e-6f) d.y = 0.0f;
    return d;
}

// Where a ray from c (inside the rect or on its edge) leaves the rect.
glm::vec2 Exit(const Rect& r, glm::vec2 c, glm::vec2 d) {
    float t = INF;
    if (d.x > 0.0f) t = std::min(t, (r.x + r.width - c.x) / d.x);
    if (d.x < 0.0f) t = std::min(t, (r.x - c.x) / d.x);
    if (d.y > 0.0f) t = std::min(t, (r.y + r.height - c.y) / d.y);
    if (d.y < 0.0f) t = std::min(t, (r.y - c.y) / d.y);
    return c + d * t;
}

// The part of the rect swept from startDeg by sweepDeg (negative: clockwise) about c: a fan from c through
// the corners that fall inside the sweep. Angles are measured with the rect stretched to a unit square, so
// that half a sweep over a quarter always ends on the rect's diagonal, whatever its shape; c is given in
// that square too.
void AddRadial(UiMesh& m, const Rect& r, glm::vec2 c, float startDeg, float sweepDeg, const UvMap& uv,
               const Color& color) {
    float span = std::abs(sweepDeg);
    if (span <= 0.0f) return;
    const Rect unit(0.0f, 0.0f, 1.0f, 1.0f);
    float sign = sweepDeg < 0.0f ? -1.0f : 1.0f;
    std::vector<std::pair<float, glm::vec2>> corners;
    for (glm::vec2 k : {glm::vec2(0, 0), glm::vec2(0, 1), glm::vec2(1, 1), glm::vec2(1, 0)}) {
        glm::vec2 v = k - c;
        if (glm::dot(v, v) < 1e-10f) continue;
        float rel = Repeat(sign * (std::atan2(v.y, v.x) * RAD2DEG - startDeg), 360.0f);
        if (rel > 1e-4f && rel < span - 1e-4f) corners.emplace_back(rel, k);
    }
    std::sort(corners.begin(), corners.end(), [](auto& a, auto& b) { return a.first < b.first; });
    auto base = static_cast<uint32_t>(m.vertices.size());
    auto add = [&](glm::vec2 q) {
        glm::vec2 p = r.Min() + q * r.Size();
        m.AddVertex(p, uv(p), color);
    };
    add(c);
    add(Exit(unit, c, Direction(startDeg)));
    for (auto& k : corners) add(k.second);
    add(Exit(unit, c, Direction(startDeg + sweepDeg)));
    auto last = static_cast<uint32_t>(m.vertices.size()) - 1;
    for (uint32_t i = base + 1; i < last; ++i) m.AddTriangle(base, i, i + 1);
}

void AddFilled(UiMesh& m, const Image& img, const Rect& r, const UvMap& uv, const Color& color) {
    float amount = Clamp01(img.fillAmount);
    if (amount <= 0.0f) return;
    glm::vec2 lo = r.Min(), hi = r.Max();
    int origin = img.fillOrigin & 3;
    float turn = img.fillClockwise ? -1.0f : 1.0f;
    switch (img.fillMethod) {
    case FillMethod::Horizontal:
        if (origin % 2 == 0)
            hi.x = lo.x + r.width * amount;
        else
            lo.x = hi.x - r.width * amount;
        AddMappedQuad(m, lo, hi, uv, color);
        return;
    case FillMethod::Vertical:
        if (origin % 2 == 0)
            hi.y = lo.y + r.height * amount;
        else
            lo.y = hi.y - r.height * amount;
        AddMappedQuad(m, lo, hi, uv, color);
        return;
    case FillMethod::Radial90: {
        // The corner (in the unit square), and the direction from it into the rect.
        const glm::vec2 at[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        const float inward[4] = {45.0f, -45.0f, 225.0f, 135.0f};
        AddRadial(m, r, at[origin], inward[origin] - turn * 45.0f, turn * 90.0f * amount, uv, color);
        return;
    }
    case FillMethod::Radial180: {
        const glm::vec2 at[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        const float inward[4] = {90.0f, 0.0f, 270.0f, 180.0f};
        AddRadial(m, r, at[origin], inward[origin] - turn * 90.0f, turn * 180.0f * amount, uv, color);
        return;
    }
    case FillMethod::Radial360: {
        const float start[4] = {270.0f, 0.0f, 90.0f, 180.0f};
        AddRadial(m, r, {0.5f, 0.5f}, start[origin], turn * 360.0f * amount, uv, color);
        return;
    }
    }
    AddMappedQuad(m, lo, hi, uv, color);
}

void AddSliced(UiMesh& m, const Image& img, const Rect& r, const Rect& texels, const Color& color) {
    // Borders shrink together when the rect is narrower than they are.
    glm::vec4 b = glm::max(img.border, glm::vec4(0.0f));
    float sx = b.x + b.z > r.width ? r.width / (b.x + b.z) : 1.0f;
    float sy = b.y + b.w > r.height ? r.height / (b.y + b.w) : 1.0f;
    const float xs[4] = {r.x, r.x + b.x * sx, r.x + r.width - b.z * sx, r.x + r.width};
    const float ys[4] = {r.y, r.y + b.y * sy, r.y + r.height - b.w * sy, r.y + r.height};
    glm::vec2 t0 = texels.Min(), t1 = texels.Max();
    const float us[4] = {t0.x, t0.x + b.x, t1.x - b.z, t1.x};
    const float vs[4] = {t0.y, t0.y + b.y, t1.y - b.w, t1.y};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !img.fillCenter) continue;
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            m.AddQuad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, color);
        }
}

} // namespace

void Image::Reflect(TypeBuilder<Image>& b) {
    b.Field("sprite", &Image::sprite);
    // "type" names the component in a template, so the image type goes by another key.
    b.Field("imageType", &Image::type);
    b.Field("border", &Image::border);
    b.Field("fillCenter", &Image::fillCenter);
    b.Field("fillMethod", &Image::fillMethod);
    b.Field("fillAmount", &Image::fillAmount);
    b.Field("fillOrigin", &Image::fillOrigin);
    b.Field("fillClockwise", &Image::fillClockwise);
}

const Sprite* Image::CurrentSprite() {
    if (_override) return _override.get();
    if (sprite.Empty()) {
        _loaded.reset();
        _loadedPath.clear();
        _error.clear();
        return nullptr;
    }
    if (sprite.path != _loadedPath) {
        _loadedPath = sprite.path;
        _loaded = Sprite::Load(sprite.path, &_error);
    }
    return _loaded.get();
}

const UiTexture* Image::PopulateMesh(UiMesh& mesh, float) {
    RectTransform* rt = rectTransform();
    if (!rt) return nullptr;
    Rect r = rt->LocalRect();
    if (r.width <= 0.0f || r.height <= 0.0f) return nullptr;
    const Sprite* s = CurrentSprite();
    // Without a sprite the texture is one white texel.
    Rect texels = s ? s->rect : Rect(0.0f, 0.0f, 1.0f, 1.0f);
    UvMap uv{r, texels};
    switch (type) {
    case ImageType::Sliced:
        AddSliced(mesh, *this, r, texels, color);
        break;
    case ImageType::Filled:
        AddFilled(mesh, *this, r, uv, color);
        break;
    default:
        AddMappedQuad(mesh, r.Min(), r.Max(), uv, color);
        break;
    }
    return s ? s->texture.get() : nullptr;
}

float Image::PreferredWidth() {
    const Sprite* s = CurrentSprite();
    return s ? s->rect.width : 0.0f;
}

float Image::PreferredHeight() {
    const Sprite* s = CurrentSprite();
    return s ? s->rect.height : 0.0f;
}

} // namespace engine
