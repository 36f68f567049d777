/*
 * Keeps one static list of the enabled lights: OnEnable adds a light, OnDisable and the destructor
 * take it out, and Enabled returns the list itself.
 */
#include "engine/gfx/PointLight.h"

#include <algorithm>

namespace engine {

namespace {
const bool s_registered = RegisterComponent<PointLight>("PointLight");

std::vector<PointLight*>& List() {
    static std::vector<PointLight*> lights;
    return lights;
}

// A light that is not listed changes nothing, so OnDisable and the destructor can both call this.
void Unlist(PointLight* l) {
    List().erase(std::remove(List().begin(), List().end(), l), List().end());
}
} // namespace

void PointLight::Reflect(TypeBuilder<PointLight>& b) {
    b.Field("color", &PointLight::color);
    b.Field("intensity", &PointLight::intensity);
    b.Field("range", &PointLight::range);
}

PointLight::~PointLight() {
    Unlist(this);
}

void PointLight::OnEnable() {
    if (std::find(List().begin(), List().end(), this) == List().end()) List().push_back(this);
}

void PointLight::OnDisable() {
    Unlist(this);
}

const std::vector<PointLight*>& PointLight::Enabled() {
    return List();
}

} // namespace engine
