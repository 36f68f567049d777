#pragma once
// The physics world's settings carried by a scene: applied when the component is enabled (a scene's
// values win from its load on). Without one the world keeps its defaults.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

#include <glm/glm.hpp>

namespace engine {

class PhysicsSettings : public Component {
public:
    glm::vec3 gravity{0.0f, -9.81f, 0.0f}; // metres per second squared

    void OnEnable() override;

    static void Reflect(TypeBuilder<PhysicsSettings>& b);
};

} // namespace engine
