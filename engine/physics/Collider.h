#pragma once
// Collision shapes of a scene object: a sphere and a box, in the object's local space and scaled by its
// world scale. The component's enabled flag switches the shape's collisions; a collider without a
// Rigidbody on its object is static (moving its transform re-poses it at the next step).
//
// The designer fields are plain: a change rebuilds the body at the next Step.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

class btCollisionShape;

namespace engine {

namespace detail {
struct PhysicsBody;
}
class Rigidbody;

class Collider : public Component {
public:
    glm::vec3 center{0.0f}; // metres, local space of the object

    // The Rigidbody of this object, or null (static).
    Rigidbody* AttachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

    // Used by the physics world. The shape's own dimensions (sphere: radius in x; box: size), compared
    // between steps to see a change.
    virtual glm::vec3 Dims() const = 0;
    // A Bullet shape for a world scale (absolute values); extent receives its smallest half extent in
    // metres. Bad dimensions are raised to a usable size and described in errors.
    virtual std::unique_ptr<btCollisionShape> MakeShape(glm::vec3 scale, float& extent,
                                                        std::vector<std::string>& errors) const = 0;

    static void Reflect(TypeBuilder<Collider>& b);

private:
    friend class Physics;
    detail::PhysicsBody* _body = nullptr; // owned by the physics world; set while enabled
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f; // metres, > 0; scaled by the largest axis of the object's scale

    glm::vec3 Dims() const override { return {radius, 0.0f, 0.0f}; }
    std::unique_ptr<btCollisionShape> MakeShape(glm::vec3 scale, float& extent,
                                                std::vector<std::string>& errors) const override;

    static void Reflect(TypeBuilder<SphereCollider>& b);
};

class BoxCollider : public Collider {
public:
    glm::vec3 size{1.0f}; // metres, each > 0: full edge lengths

    glm::vec3 Dims() const override { return size; }
    std::unique_ptr<btCollisionShape> MakeShape(glm::vec3 scale, float& extent,
                                                std::vector<std::string>& errors) const override;

    static void Reflect(TypeBuilder<BoxCollider>& b);
};

} // namespace engine
