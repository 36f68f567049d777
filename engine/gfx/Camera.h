#pragma once
// Cameras: each draws the layers of its mask into its target (the screen by default), in order of depth.
// Before it culls and after it renders, the components on the camera's object are told.
// Layering: engine/gfx includes engine/core and engine/math; never game/.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/math/Color.h"

#include <cstdint>
#include <vector>

namespace engine {

enum class CameraClear { Color = 0, DepthOnly = 1, Nothing = 2 };

class Camera : public Component {
public:
    CameraClear clearFlags = CameraClear::Color;
    Color backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    float depth = 0.0f;   // lower draws first
    int cullingMask = -1; // layers drawn, one bit a layer (-1: all)
    bool orthographic = false;
    float orthographicSize = 5.0f; // half the view height, metres
    float fieldOfView = 60.0f;     // vertical, degrees
    float nearClip = 0.3f;         // metres
    float farClip = 1000.0f;

    // Enabled cameras on active objects, sorted by depth (stable for equal depths).
    static void Collect(std::vector<Camera*>& out);
    // Clears the bound target as the flags say, telling the object's components before and after.
    void Render();

    static void Reflect(TypeBuilder<Camera>& b);
};

} // namespace engine
