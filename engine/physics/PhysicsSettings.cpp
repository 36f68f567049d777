/*
 * Passes the component's gravity to the physics world in OnEnable; nothing here forwards a later
 * edit of the field.
 */
#include "engine/physics/PhysicsSettings.h"

#include "engine/physics/Physics.h"

namespace engine {

namespace {
const bool s_registered = RegisterComponent<PhysicsSettings>("PhysicsSettings");
}

void PhysicsSettings::Reflect(TypeBuilder<PhysicsSettings>& b) {
    b.Field("gravity", &PhysicsSettings::gravity);
}

void PhysicsSettings::OnEnable() {
    Physics::SetGravity(gravity);
}

} // namespace engine
