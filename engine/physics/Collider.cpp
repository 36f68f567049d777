/*
 * Turns collider components into Bullet shapes and ties their enabled state to the physics world.
 * Joining or leaving marks the object's body for rebuilding, and the next Physics::Step then calls
 * MakeShape on each collider of that body. MakeShape ignores center, which Physics applies as an
 * offset inside a compound shape.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace engine {

using detail::Num;

namespace {

// The && chain registers the base before the two types that name it, and a false result skips the
// rest.
const bool s_registered = RegisterComponent<Collider>("Collider", false) &&
                          RegisterComponent<SphereCollider, Collider>("SphereCollider") &&
                          RegisterComponent<BoxCollider, Collider>("BoxCollider");

// A designer length that must be positive: bad ones are described and replaced by the smallest size.
float Checked(float v, const char* what, std::vector<std::string>& errors) {
    // NaN already fails v > 0, so isfinite is there to reject +infinity.
    if (v > 0.0f && std::isfinite(v)) return v;
    errors.push_back(std::string(what) + " " + Num(v) + " is not a positive number; using " +
                     Num(Physics::MIN_SIZE));
    return Physics::MIN_SIZE;
}

} // namespace

void Collider::Reflect(TypeBuilder<Collider>& b) {
    b.Field("center", &Collider::center);
}

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& b) {
    b.Field("radius", &SphereCollider::radius);
}

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& b) {
    b.Field("size", &BoxCollider::size);
}

Rigidbody* Collider::AttachedRigidbody() const {
    return gameObject() ? gameObject()->GetComponent<Rigidbody>() : nullptr;
}

void Collider::OnEnable() {
    Physics::Join(*this);
}

// Does nothing without a body, as after Physics::Reset; the last component to leave destroys the
// body.
void Collider::OnDisable() {
    Physics::Leave(*this);
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(glm::vec3 scale, float& extent,
                                                            std::vector<std::string>& errors) const {
    // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 2, 3) gives 1.5.
    float r = Checked(radius, "radius", errors) * std::max({scale.x, scale.y, scale.z});
    extent = std::max(r, Physics::MIN_SIZE); // a zero scale still leaves a usable shape
    return std::make_unique<btSphereShape>(extent);
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(glm::vec3 scale, float& extent,
                                                         std::vector<std::string>& errors) const {
    glm::vec3 half(Checked(size.x, "size.x", errors), Checked(size.y, "size.y", errors),
                   Checked(size.z, "size.z", errors));
    // Clamped after scaling, so a flattened axis keeps MIN_SIZE: size.y 1 at scale.y 0 gives
    // 0.0001.
    half = glm::max(0.5f * half * scale, glm::vec3(Physics::MIN_SIZE));
    // The thinnest axis limits the margin below: a half extent of 0.002 gives 0.0004, and from
    // 0.005 up BOX_MARGIN applies.
    extent = std::min({half.x, half.y, half.z});
    auto box = std::make_unique<btBoxShape>(detail::ToBt(half));
    // Bullet rounds a box's corners by its margin; the default (0.04 m) is larger than a thin plate.
    box->setMargin(std::min(Physics::BOX_MARGIN, 0.2f * extent));
    return box;
}

} // namespace engine
