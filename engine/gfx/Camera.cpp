#include "engine/gfx/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include <algorithm>
#include <epoxy/gl.h>

namespace engine {

namespace {
const bool s_registered = RegisterComponent<Camera>("Camera");
}

void Camera::Reflect(TypeBuilder<Camera>& b) {
    b.Field("clearFlags", &Camera::clearFlags);
    b.Field("backgroundColor", &Camera::backgroundColor);
    b.Field("depth", &Camera::depth);
    b.Field("cullingMask", &Camera::cullingMask);
    b.Field("orthographic", &Camera::orthographic);
    b.Field("orthographicSize", &Camera::orthographicSize);
    b.Field("fieldOfView", &Camera::fieldOfView);
    b.Field("nearClip", &Camera::nearClip);
    b.Field("farClip", &Camera::farClip);
}

void Camera::Collect(std::vector<Camera*>& out) {
    out.clear();
    for (Component* c : World::LiveComponents())
        if (auto* cam = dynamic_cast<Camera*>(c)) out.push_back(cam);
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
}

void Camera::Render() {
    GameObject* go = gameObject();
    for (size_t i = 0; i < go->Components().size(); ++i) {
        Component* c = go->Components()[i].get();
        if (c->IsActiveAndEnabled()) c->OnBeforeCull(*this);
    }
    if (clearFlags == CameraClear::Color) {
        glClearColor(backgroundColor.r, backgroundColor.g, backgroundColor.b, backgroundColor.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (clearFlags == CameraClear::DepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    for (size_t i = 0; i < go->Components().size(); ++i) {
        Component* c = go->Components()[i].get();
        if (c->IsActiveAndEnabled()) c->OnAfterRender(*this);
    }
}

} // namespace engine
