#pragma once
// A small ray of light standing on the ground below the thumb: two upright beams that face the camera,
// flicker in height, and fade in from black when the level starts.

#include "engine/core/Reflect.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/math/Color.h"

class PThumRay : public engine::Component {
public:
    engine::Ref<engine::MeshRenderer> Ray0;
    engine::Ref<engine::MeshRenderer> Ray1;
    engine::Color ColPerfect{1.0f, 0.95f, 0.8f, 0.55f};
    float DurPerfect = 1.0f; // seconds of fade-in

    // Back to black, then fading in over DurPerfect.
    void ClearOnce();
    // Stands at pos (game space), upright, turned toward the camera, with a flicker in height.
    void UpdatePos(glm::vec3 pos);

    void Start() override { ClearOnce(); }
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<PThumRay>& b);

private:
    void SetColor(const engine::Color& c);
};
