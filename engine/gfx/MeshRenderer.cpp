/*
 * Keeps one list of the enabled mesh renderers and works out what each one draws, from its
 * designer fields or from objects set in code. GetMesh and GetMaterial do this lazily, comparing
 * the fields with what they last used, so an edit takes effect on the next call. The list holds
 * plain pointers, so OnDisable and the destructor both take the renderer out.
 */
#include "engine/gfx/MeshRenderer.h"

#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"

#include <algorithm>

namespace engine {

namespace {
const bool s_registered = RegisterComponent<MeshRenderer>("MeshRenderer");
// Content writes these by name.
const bool s_enumNames = RegisterEnum<MeshKind>({{"None", MeshKind::None},
                                                 {"Grid", MeshKind::Grid},
                                                 {"Sphere", MeshKind::Sphere},
                                                 {"Disc", MeshKind::Disc},
                                                 {"Ring", MeshKind::Ring},
                                                 {"Box", MeshKind::Box},
                                                 {"Cylinder", MeshKind::Cylinder},
                                                 {"Cone", MeshKind::Cone}});

std::vector<MeshRenderer*>& List() {
    // Being a local static, the list is built on first use, whatever the order of static
    // initialisation.
    static std::vector<MeshRenderer*> renderers;
    return renderers;
}

void Unlist(MeshRenderer* r) {
    List().erase(std::remove(List().begin(), List().end(), r), List().end());
}
} // namespace

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& b) {
    b.Field("mesh", &MeshRenderer::mesh);
    b.Field("material", &MeshRenderer::material);
}

MeshRenderer::~MeshRenderer() {
    Unlist(this);
}

void MeshRenderer::OnEnable() {
    if (std::find(List().begin(), List().end(), this) == List().end()) List().push_back(this);
}

void MeshRenderer::OnDisable() {
    Unlist(this);
}

const std::vector<MeshRenderer*>& MeshRenderer::Enabled() {
    return List();
}

const std::shared_ptr<Mesh>& MeshRenderer::GetMesh() {
    // Compares by value, so changing a shape field, such as segments from 32 to 16, brings in
    // another shared mesh on the next call.
    if (!_meshFromCode && (!_mesh || !(_meshShape == mesh))) {
        _meshShape = mesh;
        _mesh = mesh.kind == MeshKind::None ? nullptr : Mesh::Shared(mesh);
    }
    return _mesh;
}

void MeshRenderer::SetMesh(std::shared_ptr<Mesh> m) {
    _meshFromCode = m != nullptr;
    _mesh = std::move(m);
}

const std::shared_ptr<Material>& MeshRenderer::GetMaterial() {
    if (!_materialFromCode && _materialPath != material.path) {
        // Read once per path: a file that fails is reported once, not every frame.
        _materialPath = material.path;
        _material = _materialPath.empty() ? nullptr : Material::Load(_materialPath);
    }
    return _material;
}

void MeshRenderer::SetMaterial(std::shared_ptr<Material> m) {
    _materialFromCode = m != nullptr;
    _material = std::move(m);
    // Forgetting the path makes the next GetMaterial read the designer's file again; otherwise it
    // would look already loaded and the material would stay null.
    if (!_materialFromCode) _materialPath.clear();
}

Bounds MeshRenderer::WorldBounds() {
    const glm::mat4& m = transform()->LocalToWorldMatrix();
    // GetMesh also brings _mesh up to date, which the return below relies on.
    if (!GetMesh()) return {glm::vec3(m[3]), glm::vec3(0.0f)};
    return _mesh->GetBounds().Transformed(m);
}

} // namespace engine
