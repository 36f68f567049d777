#pragma once
// What the play camera can focus on: a point to frame together with the thumb, and optionally a camera
// position of its own. Implemented by components (the focus point, the ball, the goal item); the camera
// keeps only a weak handle, so an implementer must derive from engine::Component.

#include <glm/glm.hpp>

class IFocus {
public:
    virtual ~IFocus() = default;

    // Raise the camera angle when the ground between target and camera would hide the target.
    virtual bool UsePeek() const = 0;
    // Game-space point to focus on; read every frame.
    virtual glm::vec3 FocusPos() = 0;
    // 0..1: how far the look point moves from the thumb toward the target.
    virtual float FocusPower() const = 0;
    // The target prescribes the camera position, UniqueCamPos (game space); read every frame.
    virtual bool UseUniqueCamPos() const = 0;
    virtual glm::vec3 UniqueCamPos() = 0;
};
