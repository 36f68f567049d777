#pragma once
// Point lights: a colour, an intensity and a range. While a camera renders, the (up to) four enabled
// lights nearest to it are published to every draw:
//   _LightCount      number of lights published, 0..4 (float or int uniform)
//   _LightPos[4]     world position, w = 1
//   _LightColor[4]   rgb = colour * intensity, a = range in metres
// How light falls off over its range is up to each shader.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/math/Color.h"

#include <vector>

namespace engine {

class PointLight final : public Component {
public:
    static constexpr int MAX_LIGHTS = 4;

    Color color = Color::White();
    float intensity = 1.0f; // factor on color, >= 0
    float range = 10.0f;    // metres

    ~PointLight() override;
    void OnEnable() override;
    void OnDisable() override;

    // Enabled lights on active objects, in the order they were enabled.
    static const std::vector<PointLight*>& Enabled();

    static void Reflect(TypeBuilder<PointLight>& b);
};

} // namespace engine
