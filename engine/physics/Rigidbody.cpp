/*
 * Carries game calls to the Bullet body that the physics world keeps for this component. OnEnable
 * joins the world and OnDisable leaves it; the calls in between start with Ready, which brings the
 * body up to date with the designer fields. Velocity, force and torque changes are dropped unless
 * the body is dynamic. They go straight into Bullet, except angular acceleration, which waits in
 * PhysicsBody for the next step, as the two Move calls do.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Check.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsBody.h"

#include <cassert>

namespace engine {

using detail::BodyKind;
using detail::PhysicsBody;
using detail::ToBt;
using detail::ToGlm;

namespace {
const bool s_registered = RegisterComponent<Rigidbody>("Rigidbody");
// Content writes these by name.
const bool s_enumNames =
    RegisterFlags<RigidbodyConstraints>({{"None", RigidbodyConstraints::None},
                                         {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
                                         {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
                                         {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
                                         {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
                                         {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
                                         {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
                                         {"FreezePosition", RigidbodyConstraints::FreezePosition},
                                         {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
                                         {"FreezeAll", RigidbodyConstraints::FreezeAll}});
} // namespace

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& b) {
    b.Field("mass", &Rigidbody::mass);
    b.Field("drag", &Rigidbody::drag);
    b.Field("angularDrag", &Rigidbody::angularDrag);
    b.Field("useGravity", &Rigidbody::useGravity);
    b.Field("isKinematic", &Rigidbody::isKinematic);
    b.Field("constraints", &Rigidbody::constraints);
}

void Rigidbody::OnEnable() {
    Physics::Join(*this);
}

void Rigidbody::OnDisable() {
    Physics::Leave(*this);
}

// Refreshing comes before the pointer is handed out, so callers test the current kind: after
// isKinematic = true, a SetVelocity in the same frame already finds a kinematic body and does
// nothing.
PhysicsBody* Rigidbody::Ready() const {
    if (!_body) return nullptr;
    Physics::Refresh(*_body);
    return _body;
}

glm::vec3 Rigidbody::Velocity() const {
    PhysicsBody* b = Ready();
    return b ? ToGlm(b->bt->getLinearVelocity()) : glm::vec3(0.0f);
}

void Rigidbody::SetVelocity(glm::vec3 v) {
    PhysicsBody* b = Ready();
    if (b && b->kind == BodyKind::Dynamic) b->bt->setLinearVelocity(ToBt(v));
}

glm::vec3 Rigidbody::AngularVelocity() const {
    PhysicsBody* b = Ready();
    return b ? ToGlm(b->bt->getAngularVelocity()) : glm::vec3(0.0f);
}

void Rigidbody::SetAngularVelocity(glm::vec3 w) {
    PhysicsBody* b = Ready();
    if (b && b->kind == BodyKind::Dynamic) b->bt->setAngularVelocity(ToBt(w));
}

void Rigidbody::AddForce(glm::vec3 force, ForceMode mode) {
    PhysicsBody* b = Ready();
    if (!b || b->kind != BodyKind::Dynamic) return;
    btRigidBody& bt = *b->bt;
    switch (mode) {
    case ForceMode::Force:
        bt.applyCentralForce(ToBt(force));
        return;
    case ForceMode::Acceleration:
        // Bullet divides by the mass it was given, so the multiplier is appliedMass: at 2 kg, 3
        // m/s² becomes 6 N and comes out as 3 m/s² again.
        bt.applyCentralForce(ToBt(force * b->appliedMass));
        return;
    case ForceMode::Impulse:
        bt.applyCentralImpulse(ToBt(force));
        return;
    case ForceMode::VelocityChange:
        // setLinearVelocity does not apply the linear factor, unlike the force and impulse calls,
        // so it is multiplied in here: adding (1, 5, 0) with factor (1, 0, 1) changes the velocity
        // by (1, 0, 0).
        bt.setLinearVelocity(bt.getLinearVelocity() + ToBt(force) * bt.getLinearFactor());
        return;
    }
    // Each case returns, so only a number cast to ForceMode that matches no enumerator, such as 3,
    // gets here.
    DD_CHECK_FAILED("AddForce was given a ForceMode that does not exist");
}

void Rigidbody::AddTorque(glm::vec3 torque, ForceMode mode) {
    PhysicsBody* b = Ready();
    if (!b || b->kind != BodyKind::Dynamic) return;
    btRigidBody& bt = *b->bt;
    switch (mode) {
    case ForceMode::Force:
        bt.applyTorque(ToBt(torque));
        return;
    // Requests add up: two calls of 1 rad/s² before a step leave 2 pending.
    case ForceMode::Acceleration:
        // Needs the step's length: added to the angular velocity as the step begins.
        b->angularAcceleration += torque;
        return;
    case ForceMode::Impulse:
        bt.applyTorqueImpulse(ToBt(torque));
        return;
    case ForceMode::VelocityChange:
        // The angular factor is applied by hand for the same reason as the linear one in AddForce.
        bt.setAngularVelocity(bt.getAngularVelocity() + ToBt(torque) * bt.getAngularFactor());
        return;
    }
    DD_CHECK_FAILED("AddTorque was given a ForceMode that does not exist");
}

void Rigidbody::MovePosition(glm::vec3 position) {
    // A second call before the step replaces the first. Position and rotation are stored apart, so
    // asking for one leaves the other without a request.
    if (PhysicsBody* b = Ready()) b->movePosition = position;
}

void Rigidbody::MoveRotation(glm::quat rotation) {
    // A rotation needs unit length, so (2, 0, 0, 0) is stored as (1, 0, 0, 0).
    if (PhysicsBody* b = Ready()) b->moveRotation = glm::normalize(rotation);
}

} // namespace engine
