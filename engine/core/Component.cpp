/*
 * Ties a component's flags to the world's enabling and disabling: a change of the enabled flag is
 * passed on only while the component is live, and routines start only while it is hooked on an
 * active object.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"

namespace engine {

Component::~Component() {
    Routines::StopAll(this);
}

Transform* Component::transform() const {
    return _go ? _go->transform() : nullptr;
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // Otherwise only the flag is stored; AddComponent, for one, reads it after OnCreate.
    if (!_go || !_created || _destroyed || !_go->ActiveInHierarchy()) return;
    if (enabled)
        World::EnableComponent(this);
    else
        World::DisableComponent(this);
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && _hooked && _go && _go->ActiveInHierarchy();
}

std::string_view Component::TypeName() const {
    return _type ? std::string_view(_type->name) : "Component";
}

RoutineId Component::StartRoutine(Routine routine) {
    // A routine of a component that is not running would never be stopped by its OnDisable.
    if (!IsActiveAndEnabled()) return 0;
    return Routines::Start(std::move(routine), this);
}

} // namespace engine
