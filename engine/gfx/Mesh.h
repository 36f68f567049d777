#pragma once
// Meshes: vertex arrays (positions, normals, uvs, colours) and triangles, kept on the CPU and sent to the
// GPU on the first draw after a change. Procedural generators make the shapes the game draws.
//
// Winding: a front face is clockwise as seen from the side its normal points to (left-handed world), so
// for a triangle (a, b, c) the normal points along cross(b - a, c - a). Generated shapes are centred on the
// origin, in metres, with outward normals.

#include "engine/core/Reflect.h"
#include "engine/gfx/GlHandle.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// An axis-aligned box.
struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f}; // half the size along each axis

    glm::vec3 Min() const { return center - extents; }
    glm::vec3 Max() const { return center + extents; }
    glm::vec3 Size() const { return extents * 2.0f; }
    static Bounds MinMax(glm::vec3 min, glm::vec3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
    bool Contains(glm::vec3 p) const;
    // The box around this box moved by m.
    Bounds Transformed(const glm::mat4& m) const;
};

enum class MeshKind { None = 0, Grid = 1, Sphere = 2, Disc = 3, Ring = 4, Box = 5, Cylinder = 6, Cone = 7 };

// A generated mesh as a designer describes it (on a MeshRenderer, as the record "mesh").
struct MeshShape {
    MeshKind kind = MeshKind::None;
    glm::vec3 size{1.0f};      // Grid: x and z extent; Box: edge lengths
    float radius = 0.5f;       // Sphere, Disc, Ring (outer), Cylinder, Cone (base)
    float innerRadius = 0.25f; // Ring
    float height = 1.0f;       // Cylinder, Cone
    int divX = 1, divZ = 1;    // Grid: cells along x and z
    int segments = 32;         // around the circle (>= 3)
    int rings = 16;            // Sphere: bands from pole to pole (>= 2)

    bool operator==(const MeshShape&) const = default;
    static void Reflect(TypeBuilder<MeshShape>& b);
};

class Mesh {
public:
    Mesh() = default;
    Mesh(Mesh&&) noexcept = default;
    Mesh& operator=(Mesh&&) noexcept = default;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::string name;

    // Setting vertices recomputes the bounds. Normals, uvs and colours are optional (empty: the shader
    // reads (0, 1, 0), (0, 0) and white); when given they have one entry per vertex.
    void SetVertices(std::vector<glm::vec3> v);
    void SetNormals(std::vector<glm::vec3> n);
    void SetUVs(std::vector<glm::vec2> uv);
    void SetColors(std::vector<glm::vec4> c);
    // Three vertex indices per triangle.
    void SetTriangles(std::vector<uint32_t> indices);

    const std::vector<glm::vec3>& Vertices() const { return _vertices; }
    const std::vector<glm::vec3>& Normals() const { return _normals; }
    const std::vector<glm::vec2>& UVs() const { return _uvs; }
    const std::vector<glm::vec4>& Colors() const { return _colors; }
    const std::vector<uint32_t>& Triangles() const { return _indices; }
    int VertexCount() const { return static_cast<int>(_vertices.size()); }
    int TriangleCount() const { return static_cast<int>(_indices.size() / 3); }

    const Bounds& GetBounds() const { return _bounds; }
    void RecalculateBounds();
    // Smooth normals: each vertex gets the area-weighted mean of the faces around it.
    void RecalculateNormals();

    // Changes with every edit of the arrays; no two meshes ever share a value (a mesh made in place of a
    // freed one at the same address still differs). Main thread only.
    uint64_t Version() const { return _version; }

    // Sends the arrays to the GPU if they changed since the last upload; Draw does it on its own.
    void Upload() const;
    // Draws the triangles with whatever pass is bound.
    void Draw() const;

    // ---- generators ----------------------------------------------------------------------------------
    // divX x divZ cells in the xz plane over sizeX x sizeZ metres, facing +y: (divX + 1) * (divZ + 1)
    // vertices, uv (0, 0) at (-sizeX / 2, -sizeZ / 2) and (1, 1) at the opposite corner.
    static Mesh Grid(int divX, int divZ, float sizeX, float sizeZ);
    // A uv sphere: segments around y, rings from the top pole (v = 1) to the bottom one (v = 0).
    static Mesh Sphere(float radius = 0.5f, int segments = 32, int rings = 16);
    // Flat shapes in the xz plane facing +y; uv maps the square around the outer circle.
    static Mesh Disc(float radius = 0.5f, int segments = 32);
    static Mesh Ring(float innerRadius = 0.25f, float outerRadius = 0.5f, int segments = 32);
    static Mesh Box(glm::vec3 size = glm::vec3(1.0f));
    // Along y, from -height / 2 to +height / 2, with caps; the cone's apex is on top.
    static Mesh Cylinder(float radius = 0.5f, float height = 1.0f, int segments = 32);
    static Mesh Cone(float radius = 0.5f, float height = 1.0f, int segments = 32);
    // The mesh of a shape (kind None: an empty mesh).
    static Mesh Generate(const MeshShape& shape);
    // The same, shared: each shape is generated once.
    static std::shared_ptr<Mesh> Shared(const MeshShape& shape);
    static void ClearCache();

private:
    std::vector<glm::vec3> _vertices;
    std::vector<glm::vec3> _normals;
    std::vector<glm::vec2> _uvs;
    std::vector<glm::vec4> _colors;
    std::vector<uint32_t> _indices;
    Bounds _bounds;

    // GPU copy: one buffer with the arrays one after another, one index buffer.
    mutable gl::VertexArray _vao;
    mutable gl::Buffer _vbo, _ibo;
    mutable bool _dirty = true;
    uint64_t _version = NextVersion();

    static uint64_t NextVersion();
};

} // namespace engine
