#pragma once
// Builds the ground patch's mesh for the renderer on its object: a grid of Divisions x Divisions cells over
// the ground square (game x and z from -0.5 to 0.5), and a skirt along its four edges that the ground shader
// hangs below the surface so that the patch reads as a soft slab. A vertex's colour alpha tells the shader
// what it is: 0 surface, 0.5 the skirt's top edge, 1 the skirt's foot.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

#include <memory>

namespace engine {
class Mesh;
}

class GndMesh : public engine::Component {
public:
    int Divisions = 128; // cells along each side (256 for the dense mesh)

    void OnCreate() override;
    static engine::Mesh Build(int divisions);

    static void Reflect(engine::TypeBuilder<GndMesh>& b) { b.Field("Divisions", &GndMesh::Divisions); }
};
