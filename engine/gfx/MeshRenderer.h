#pragma once
// Mesh renderers: draw a mesh with a material at their object's transform, in every camera whose culling
// mask has the object's layer. The mesh is generated from a shape or set in code; the material is read
// from a .mat file or set in code; a property block overrides material values for this renderer only.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/ShaderProperties.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Material;

class MeshRenderer final : public Component {
public:
    MeshShape mesh;    // designer: a generated mesh (kind None: the one given to SetMesh)
    AssetRef material; // designer: a .mat file under content/ (empty: the one given to SetMaterial)

    ~MeshRenderer() override;

    // What is drawn. A mesh or material set in code wins over the designer fields; null gives them back.
    const std::shared_ptr<Mesh>& GetMesh();
    void SetMesh(std::shared_ptr<Mesh> m);
    const std::shared_ptr<Material>& GetMaterial();
    void SetMaterial(std::shared_ptr<Material> m);

    void SetPropertyBlock(const MaterialPropertyBlock& block) { _block = block; }
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = _block; }
    // Null when the block is empty.
    const MaterialPropertyBlock* PropertyBlock() const { return _block.Empty() ? nullptr : &_block; }

    // The mesh's bounds moved by the object's transform (empty at the object's position without a mesh).
    Bounds WorldBounds();

    void OnEnable() override;
    void OnDisable() override;
    // Enabled renderers on active objects, in the order they were enabled.
    static const std::vector<MeshRenderer*>& Enabled();

    static void Reflect(TypeBuilder<MeshRenderer>& b);

private:
    std::shared_ptr<Mesh> _mesh;
    MeshShape _meshShape; // the shape _mesh was made from
    bool _meshFromCode = false;
    std::shared_ptr<Material> _material;
    std::string _materialPath; // the file _material was read from
    bool _materialFromCode = false;
    MaterialPropertyBlock _block;
};

} // namespace engine
