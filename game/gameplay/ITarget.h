#pragma once
// What a region switch can watch: the ball and the thumb. Implemented by components, so a switch can keep a
// handle to one.

#include <glm/glm.hpp>

class ITarget {
public:
    virtual ~ITarget() = default;
    // Whether the target may be tested now (the ball: while it is in play).
    virtual bool CanUseAsTar() const = 0;
    // Its position in game space.
    virtual glm::vec3 GmSpcPos() const = 0;
};
