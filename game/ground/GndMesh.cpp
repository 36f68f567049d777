/*
 * Builds the ground patch as a flat grid plus four skirt strips, and switches between two mesh
 * objects by quality. Build lays down the surface vertices first and appends the strips after
 * them, so the strips' indices are offset by the vertex count so far. OnCreate caches the result
 * by Divisions, and patches with the same value share one mesh.
 */
#include "game/ground/GndMesh.h"

#include "engine/core/GameObject.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshRenderer.h"
#include "game/ground/GndMeshSelector.h"

#include <algorithm>
#include <map>

using namespace engine;

namespace {
const bool s_registered =
    RegisterComponent<GndMesh>("GndMesh") && RegisterComponent<GndMeshSelector>("GndMeshSelector");
}

// Exactly one of the two is active afterwards if both are assigned; an unassigned one is skipped.
void GndMeshSelector::SetMeshHQ(bool value) {
    if (GameObject* hq = MeshHQ.Get()) hq->SetActive(value);
    if (GameObject* lq = MeshLQ.Get()) lq->SetActive(!value);
}

Mesh GndMesh::Build(int divisions) {
    const int n = std::clamp(divisions, 1, 1024);
    const int row = n + 1;
    std::vector<glm::vec3> pos;
    std::vector<glm::vec2> uv;
    std::vector<glm::vec4> col;
    std::vector<uint32_t> tri;
    // Four edges with two vertices per point add 8 * row. With n = 256 that makes 66049 + 2056 =
    // 68105 vertices, more than 16-bit indices can address.
    pos.reserve(static_cast<size_t>(row * row + 8 * row));
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) {
            float fx = static_cast<float>(x) / n, fz = static_cast<float>(z) / n;
            pos.emplace_back(fx - 0.5f, 0.0f, fz - 0.5f);
            uv.emplace_back(fx, fz);
            col.emplace_back(1.0f, 1.0f, 1.0f, 0.0f);
        }
    // Clockwise seen from above (+y): this engine's front faces.
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            uint32_t a = static_cast<uint32_t>(z * row + x), b = a + 1, c = a + static_cast<uint32_t>(row),
                     d = c + 1;
            // With n = 128 the first cell has a = 0, b = 1, c = 129 and d = 130, giving the
            // triangles 0, 129, 1 and 1, 129, 130.
            tri.insert(tri.end(), {a, c, b, b, c, d});
        }
    // The skirt: per edge, a strip of top-edge and foot vertices of its own (so its normals face outward).
    auto edge = [&](auto pointAt) {
        uint32_t base = static_cast<uint32_t>(pos.size());
        for (int i = 0; i <= n; ++i) {
            glm::vec3 p = pointAt(static_cast<float>(i) / n);
            glm::vec2 t(p.x + 0.5f, p.z + 0.5f);
            pos.push_back(p);
            uv.push_back(t);
            col.emplace_back(1.0f, 1.0f, 1.0f, 0.5f);
            // The foot starts at the same place as the top edge; only its alpha of 1 differs, and
            // the shader does the lowering.
            pos.push_back(p);
            uv.push_back(t);
            col.emplace_back(1.0f, 1.0f, 1.0f, 1.0f);
        }
        for (int i = 0; i < n; ++i) {
            uint32_t top0 = base + static_cast<uint32_t>(2 * i), foot0 = top0 + 1, top1 = top0 + 2,
                     foot1 = top0 + 3;
            // Drawn from both sides (the ground shader does not cull), so winding is not critical here.
            tri.insert(tri.end(), {top0, top1, foot0, foot0, top1, foot1});
        }
    };
    // The edges run round the square, each starting at the corner where the previous one ended.
    // Corner vertices are not shared between strips.
    edge([](float t) { return glm::vec3(t - 0.5f, 0.0f, -0.5f); });
    edge([](float t) { return glm::vec3(0.5f, 0.0f, t - 0.5f); });
    edge([](float t) { return glm::vec3(0.5f - t, 0.0f, 0.5f); });
    edge([](float t) { return glm::vec3(-0.5f, 0.0f, 0.5f - t); });
    Mesh m;
    m.name = "Ground" + std::to_string(n);
    m.SetVertices(std::move(pos));
    m.SetUVs(std::move(uv));
    m.SetColors(std::move(col));
    m.SetTriangles(std::move(tri));
    return m;
}

void GndMesh::OnCreate() {
    // One mesh per density, shared by every patch that asks for it.
    static std::map<int, std::shared_ptr<Mesh>> s_meshes;
    // The first request for a density creates an empty entry, which the next line fills.
    auto& m = s_meshes[Divisions];
    if (!m) m = std::make_shared<Mesh>(Build(Divisions));
    if (auto* r = gameObject()->GetComponent<MeshRenderer>()) r->SetMesh(m);
}
