/*
 * Holds mesh data on the CPU, copies it to GL buffers when drawn, and generates basic shapes. The
 * setters store an array, mark the mesh dirty and give it a new version; Draw calls Upload, which
 * refills the buffers only after a change. The generators load their arrays through the same
 * setters, so generating a shape needs no GL context. Generate corrects a MeshShape and picks the
 * generator, and Shared keeps one mesh per shape until ClearCache. Generated triangles are wound
 * so that cross(b - a, c - a) points outward.
 */
#include "engine/gfx/Mesh.h"

#include "engine/gfx/Graphics.h"
#include "engine/gfx/Shader.h"
#include "engine/math/Math.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace engine {

uint64_t Mesh::NextVersion() {
    // One counter for all meshes, starting at 1, so a number given to one mesh is never given to
    // another by a setter.
    static uint64_t s_next = 0;
    return ++s_next;
}

bool Bounds::Contains(glm::vec3 p) const {
    glm::vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

Bounds Bounds::Transformed(const glm::mat4& m) const {
    glm::vec3 c = glm::vec3(m * glm::vec4(center, 1.0f));
    glm::mat3 a(m);
    glm::vec3 e(0.0f);
    // Each column is where one box axis ends up, so the sum of their absolute values, scaled by
    // the extents, is the half size of the new axis-aligned box. Extents (1, 2, 3) turned 90
    // degrees about z become (2, 1, 3). Under other angles the box encloses the turned one and is
    // larger.
    for (int col = 0; col < 3; ++col) e += glm::abs(a[col]) * extents[col];
    return {c, e};
}

void MeshShape::Reflect(TypeBuilder<MeshShape>& b) {
    b.Field("kind", &MeshShape::kind);
    b.Field("size", &MeshShape::size);
    b.Field("radius", &MeshShape::radius);
    b.Field("innerRadius", &MeshShape::innerRadius);
    b.Field("height", &MeshShape::height);
    b.Field("divX", &MeshShape::divX);
    b.Field("divZ", &MeshShape::divZ);
    b.Field("segments", &MeshShape::segments);
    b.Field("rings", &MeshShape::rings);
}

// ---- arrays -----------------------------------------------------------------------------------------------

void Mesh::SetVertices(std::vector<glm::vec3> v) {
    _vertices = std::move(v);
    // After the move, since the bounds are computed from _vertices. Counts are not compared with
    // the other arrays here, so these can be set in any order before the next Upload.
    RecalculateBounds();
    _dirty = true;
    _version = NextVersion();
}
void Mesh::SetNormals(std::vector<glm::vec3> n) {
    _normals = std::move(n);
    _dirty = true;
    _version = NextVersion();
}
void Mesh::SetUVs(std::vector<glm::vec2> uv) {
    _uvs = std::move(uv);
    _dirty = true;
    _version = NextVersion();
}
void Mesh::SetColors(std::vector<glm::vec4> c) {
    _colors = std::move(c);
    _dirty = true;
    _version = NextVersion();
}
void Mesh::SetTriangles(std::vector<uint32_t> indices) {
    assert(indices.size() % 3 == 0 && "triangles take three indices each");
    _indices = std::move(indices);
    _dirty = true;
    _version = NextVersion();
}

void Mesh::RecalculateBounds() {
    // The scan below starts from the first vertex, so an empty mesh gets default bounds instead.
    if (_vertices.empty()) {
        _bounds = {};
        return;
    }
    glm::vec3 lo = _vertices[0], hi = _vertices[0];
    for (const glm::vec3& p : _vertices) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    _bounds = Bounds::MinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    std::vector<glm::vec3> n(_vertices.size(), glm::vec3(0.0f));
    for (size_t t = 0; t + 2 < _indices.size(); t += 3) {
        uint32_t a = _indices[t], b = _indices[t + 1], c = _indices[t + 2];
        // The cross product is as long as twice the triangle's area, so at a shared vertex large
        // faces weigh more than small ones. Indices must be below the vertex count.
        glm::vec3 face = glm::cross(_vertices[b] - _vertices[a], _vertices[c] - _vertices[a]);
        n[a] += face;
        n[b] += face;
        n[c] += face;
    }
    for (glm::vec3& v : n) {
        float len = glm::length(v);
        // Vertices in no triangle, or whose faces cancel out, have no direction and get +y;
        // without indices that is every vertex.
        v = len > 0.0f ? v / len : glm::vec3(0, 1, 0);
    }
    SetNormals(std::move(n));
}

// ---- GPU --------------------------------------------------------------------------------------------------

void Mesh::Upload() const {
    if (!_dirty && _vao) return;
    size_t nv = _vertices.size();
    assert((_normals.empty() || _normals.size() == nv) && (_uvs.empty() || _uvs.size() == nv) &&
           (_colors.empty() || _colors.size() == nv) && "normals, uvs and colours have one entry per vertex");
    if (!_vao) {
        GLuint id = 0;
        glGenVertexArrays(1, &id);
        _vao.Reset(id);
        glGenBuffers(1, &id);
        _vbo.Reset(id);
        glGenBuffers(1, &id);
        _ibo.Reset(id);
    }
    auto bytes = [](const auto& v) { return v.size() * sizeof(v[0]); };
    // The arrays lie one after another in one buffer. For 4 vertices with normals and uvs that is
    // 48 + 48 + 32 = 128 bytes, with the uvs starting at byte 96.
    size_t total = bytes(_vertices) + bytes(_normals) + bytes(_uvs) + bytes(_colors);
    glBindVertexArray(_vao.Get());
    glBindBuffer(GL_ARRAY_BUFFER, _vbo.Get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total), nullptr, GL_STATIC_DRAW);
    size_t offset = 0;
    auto attribute = [&](GLuint index, GLint components, const auto& v) {
        if (v.empty() || v.size() != nv) {
            // The vertex array remembers attributes enabled by earlier uploads, so one that has
            // since lost its data must be turned off, or draws would still read from its old
            // offset.
            glDisableVertexAttribArray(index);
            return;
        }
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes(v)),
                        v.data());
        // Records the buffer bound to GL_ARRAY_BUFFER now; stride 0 means tightly packed, and the
        // last argument is a byte offset, not an address.
        glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, 0,
                              reinterpret_cast<const void*>(offset));
        glEnableVertexAttribArray(index);
        offset += bytes(v);
    };
    attribute(Shader::ATTRIB_POSITION, 3, _vertices);
    attribute(Shader::ATTRIB_NORMAL, 3, _normals);
    attribute(Shader::ATTRIB_UV, 2, _uvs);
    attribute(Shader::ATTRIB_COLOR, 4, _colors);
    // The index buffer binding is stored in the vertex array, so it must happen while that is
    // bound; Draw relies on it and binds no index buffer itself.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo.Get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes(_indices)), _indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    _dirty = false;
}

void Mesh::Draw() const {
    if (_vertices.empty()) return;
    // Comes before the bind below, because Upload ends with no vertex array bound.
    Upload();
    // Attributes a mesh lacks read these constant values (context state, not part of the vertex array).
    if (_normals.size() != _vertices.size()) glVertexAttrib3f(Shader::ATTRIB_NORMAL, 0.0f, 1.0f, 0.0f);
    if (_uvs.size() != _vertices.size()) glVertexAttrib2f(Shader::ATTRIB_UV, 0.0f, 0.0f);
    if (_colors.size() != _vertices.size()) glVertexAttrib4f(Shader::ATTRIB_COLOR, 1.0f, 1.0f, 1.0f, 1.0f);
    glBindVertexArray(_vao.Get());
    // Without indices every three vertices in a row form a triangle; with them the null pointer
    // means offset 0 in the index buffer.
    if (_indices.empty())
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_vertices.size()));
    else
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(_indices.size()), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

// ---- generators -------------------------------------------------------------------------------------------

namespace {

// Collects vertices and triangles for the generators.
struct Builder {
    // pos, nrm and uv grow together through Add, so one index is valid in all three.
    std::vector<glm::vec3> pos, nrm;
    std::vector<glm::vec2> uv;
    std::vector<uint32_t> idx;

    uint32_t Add(glm::vec3 p, glm::vec3 n, glm::vec2 t) {
        pos.push_back(p);
        nrm.push_back(n);
        uv.push_back(t);
        return static_cast<uint32_t>(pos.size() - 1);
    }
    void Tri(uint32_t a, uint32_t b, uint32_t c) { idx.insert(idx.end(), {a, b, c}); }
    // A rectangle facing n, centred at c, half extents along u and v; cross(v, u) must point along n so
    // that the winding comes out front-facing.
    void Face(glm::vec3 c, glm::vec3 u, glm::vec3 v, glm::vec3 n) {
        // Each face has its own four vertices, so neighbouring faces keep separate normals and the
        // edges stay sharp.
        uint32_t p00 = Add(c - u - v, n, {0, 0}), p10 = Add(c + u - v, n, {1, 0});
        uint32_t p01 = Add(c - u + v, n, {0, 1}), p11 = Add(c + u + v, n, {1, 1});
        Tri(p00, p01, p10);
        Tri(p10, p01, p11);
    }
    // A flat circle at height y facing up (+y) or down; uv maps the square around it.
    void Cap(float radius, float y, bool up, int segments) {
        glm::vec3 n(0, up ? 1.0f : -1.0f, 0);
        uint32_t centre = Add({0, y, 0}, n, {0.5f, 0.5f});
        uint32_t first = static_cast<uint32_t>(pos.size());
        // One vertex more than segments: the last repeats the first position, so first + s + 1
        // needs no wrap-around.
        for (int s = 0; s <= segments; ++s) {
            float phi = 2.0f * PI * static_cast<float>(s) / static_cast<float>(segments);
            glm::vec2 d(std::sin(phi), std::cos(phi));
            Add({radius * d.x, y, radius * d.y}, n, {0.5f + 0.5f * d.x, 0.5f + 0.5f * d.y});
        }
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // The rim runs from +z towards +x; seen from below that order is reversed, so the
            // downward cap swaps two corners.
            if (up)
                Tri(centre, first + s, first + s + 1);
            else
                Tri(centre, first + s + 1, first + s);
        }
    }
    Mesh Done(const char* name) {
        Mesh m;
        m.name = name;
        m.SetVertices(std::move(pos));
        m.SetNormals(std::move(nrm));
        m.SetUVs(std::move(uv));
        m.SetTriangles(std::move(idx));
        return m;
    }
};

} // namespace

Mesh Mesh::Grid(int divX, int divZ, float sizeX, float sizeZ) {
    assert(divX >= 1 && "a grid has at least one cell along each axis");
    divX = std::max(divX, 1);
    assert(divZ >= 1 && "a grid has at least one cell along each axis");
    divZ = std::max(divZ, 1);
    size_t nx = static_cast<size_t>(divX) + 1, nz = static_cast<size_t>(divZ) + 1;
    std::vector<glm::vec3> pos(nx * nz), nrm(nx * nz, glm::vec3(0, 1, 0));
    std::vector<glm::vec2> uv(nx * nz);
    for (size_t j = 0; j < nz; ++j) {
        float v = static_cast<float>(j) / static_cast<float>(divZ);
        for (size_t i = 0; i < nx; ++i) {
            float u = static_cast<float>(i) / static_cast<float>(divX);
            pos[j * nx + i] = {(u - 0.5f) * sizeX, 0.0f, (v - 0.5f) * sizeZ};
            uv[j * nx + i] = {u, v};
        }
    }
    // Ground grids reach 256 x 256 cells: indices are written in place, not appended.
    std::vector<uint32_t> idx(static_cast<size_t>(divX) * static_cast<size_t>(divZ) * 6);
    uint32_t* out = idx.data();
    for (uint32_t j = 0; j < static_cast<uint32_t>(divZ); ++j)
        for (uint32_t i = 0; i < static_cast<uint32_t>(divX); ++i, out += 6) {
            // a and b lie on row j, c and d one row further along +z. With 2 x 1 cells nx is 3 and
            // the second cell has a, b, c, d = 1, 2, 4, 5, giving triangles 1 4 2 and 2 4 5.
            uint32_t a = j * static_cast<uint32_t>(nx) + i, b = a + 1;
            uint32_t c = a + static_cast<uint32_t>(nx), d = c + 1;
            out[0] = a, out[1] = c, out[2] = b, out[3] = b, out[4] = c, out[5] = d;
        }
    Mesh m;
    m.name = "Grid";
    m.SetVertices(std::move(pos));
    m.SetNormals(std::move(nrm));
    m.SetUVs(std::move(uv));
    m.SetTriangles(std::move(idx));
    return m;
}

Mesh Mesh::Sphere(float radius, int segments, int rings) {
    assert(segments >= 3 && "a sphere has at least 3 segments");
    segments = std::max(segments, 3);
    assert(rings >= 2 && "a sphere has at least 2 rings");
    // With one ring both tests in the index loop would fail and no triangle would be left.
    rings = std::max(rings, 2);
    Builder b;
    for (int r = 0; r <= rings; ++r) {
        float theta = PI * static_cast<float>(r) / static_cast<float>(rings);
        // The last column repeats the first position with u = 1; sharing the first would squeeze
        // the whole texture backwards into the last segment.
        for (int s = 0; s <= segments; ++s) {
            float phi = 2.0f * PI * static_cast<float>(s) / static_cast<float>(segments);
            glm::vec3 n(std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi));
            b.Add(n * radius, n,
                  {static_cast<float>(s) / static_cast<float>(segments),
                   1.0f - static_cast<float>(r) / static_cast<float>(rings)});
        }
    }
    uint32_t row = static_cast<uint32_t>(segments) + 1;
    for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r)
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            uint32_t a = r * row + s, bb = a + 1, c = a + row, d = c + 1;
            // The bands at the poles are triangles: leave out the half that has no area.
            if (r != 0) b.Tri(a, c, bb);
            if (r != static_cast<uint32_t>(rings) - 1) b.Tri(bb, c, d);
        }
    return b.Done("Sphere");
}

Mesh Mesh::Disc(float radius, int segments) {
    assert(segments >= 3 && "a disc has at least 3 segments");
    segments = std::max(segments, 3);
    Builder b;
    b.Cap(radius, 0.0f, true, segments);
    return b.Done("Disc");
}

Mesh Mesh::Ring(float innerRadius, float outerRadius, int segments) {
    assert(segments >= 3 && "a ring has at least 3 segments");
    segments = std::max(segments, 3);
    assert(innerRadius >= 0.0f && innerRadius < outerRadius &&
           "a ring's inner radius is below its outer one");
    Builder b;
    glm::vec3 up(0, 1, 0);
    // Keeps the uv circle in proportion: the outer edge has uv radius 0.5, so radii 1 and 2 put
    // the inner edge at 0.25.
    float k = 0.5f * innerRadius / outerRadius;
    for (int s = 0; s <= segments; ++s) {
        float phi = 2.0f * PI * static_cast<float>(s) / static_cast<float>(segments);
        glm::vec2 d(std::sin(phi), std::cos(phi));
        b.Add({innerRadius * d.x, 0, innerRadius * d.y}, up, {0.5f + k * d.x, 0.5f + k * d.y});
        b.Add({outerRadius * d.x, 0, outerRadius * d.y}, up, {0.5f + 0.5f * d.x, 0.5f + 0.5f * d.y});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
        uint32_t in0 = 2 * s, out0 = in0 + 1, in1 = in0 + 2, out1 = in0 + 3;
        b.Tri(in0, out0, out1);
        b.Tri(in0, out1, in1);
    }
    return b.Done("Ring");
}

Mesh Mesh::Box(glm::vec3 size) {
    glm::vec3 h = size * 0.5f;
    Builder b;
    // Each face: centre, then u and v with cross(v, u) outward (u = cross(n, v)).
    const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        // v must not be parallel to n, or the cross product would be 0, so faces along y use z.
        glm::vec3 v = n.y != 0.0f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        glm::vec3 u = glm::cross(n, v);
        // Multiplying by h picks the half size along each axis: size (2, 4, 6) and n = +x give
        // centre (1, 0, 0), u = (0, 0, 3) and v = (0, 2, 0).
        b.Face(n * h, u * h, v * h, n);
    }
    return b.Done("Box");
}

Mesh Mesh::Cylinder(float radius, float height, int segments) {
    assert(segments >= 3 && "a cylinder has at least 3 segments");
    segments = std::max(segments, 3);
    Builder b;
    float y = height * 0.5f;
    for (int s = 0; s <= segments; ++s) {
        float t = static_cast<float>(s) / static_cast<float>(segments), phi = 2.0f * PI * t;
        glm::vec3 n(std::sin(phi), 0, std::cos(phi));
        b.Add({radius * n.x, -y, radius * n.z}, n, {t, 0});
        b.Add({radius * n.x, y, radius * n.z}, n, {t, 1});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
        uint32_t bot0 = 2 * s, top0 = bot0 + 1, bot1 = bot0 + 2, top1 = bot0 + 3;
        b.Tri(bot0, bot1, top0);
        b.Tri(bot1, top1, top0);
    }
    // The caps add their own rim vertices, because the normals there point along y and not outward
    // as on the side.
    b.Cap(radius, y, true, segments);
    b.Cap(radius, -y, false, segments);
    return b.Done("Cylinder");
}

Mesh Mesh::Cone(float radius, float height, int segments) {
    assert(segments >= 3 && "a cone has at least 3 segments");
    segments = std::max(segments, 3);
    Builder b;
    float y = height * 0.5f;
    auto slant = [&](float phi) {
        // Perpendicular to the side line, which drops by height while going out by radius: radius
        // 3 and height 4 give (0, 0.6, 0.8) at phi = 0.
        return glm::normalize(glm::vec3(height * std::sin(phi), radius, height * std::cos(phi)));
    };
    for (int s = 0; s <= segments; ++s) {
        float t = static_cast<float>(s) / static_cast<float>(segments), phi = 2.0f * PI * t;
        // Added first, so that s and s + 1 below are the indices of these base vertices.
        b.Add({radius * std::sin(phi), -y, radius * std::cos(phi)}, slant(phi), {t, 0});
    }
    // One apex vertex per segment, so that each side face gets its own normal at the tip.
    for (int s = 0; s < segments; ++s) {
        float t = (static_cast<float>(s) + 0.5f) / static_cast<float>(segments);
        uint32_t apex = b.Add({0, y, 0}, slant(2.0f * PI * t), {t, 1});
        b.Tri(static_cast<uint32_t>(s), static_cast<uint32_t>(s) + 1, apex);
    }
    b.Cap(radius, -y, false, segments);
    return b.Done("Cone");
}

Mesh Mesh::Generate(const MeshShape& shape) {
    // Shapes come from designer data: out-of-range counts are reported and raised to the least that works.
    MeshShape s = shape;
    std::string problems;
    auto atLeast = [&](int& v, int min, const char* what) {
        if (v >= min) return;
        problems += std::string(problems.empty() ? "" : ", ") + what + " " + std::to_string(v) + " (least " +
                    std::to_string(min) + ")";
        v = min;
    };
    atLeast(s.divX, 1, "divX");
    atLeast(s.divZ, 1, "divZ");
    atLeast(s.segments, 3, "segments");
    atLeast(s.rings, 2, "rings");
    if (s.kind == MeshKind::Ring && !(s.innerRadius >= 0.0f && s.innerRadius < s.radius)) {
        problems += std::string(problems.empty() ? "" : ", ") + "innerRadius not in [0, radius)";
        // With radius 2, an innerRadius of 3 becomes 1 and one of -1 becomes 0.
        s.innerRadius = std::clamp(s.innerRadius, 0.0f, s.radius * 0.5f);
    }
    if (!problems.empty()) Graphics::ReportError("mesh shape: " + problems);
    switch (s.kind) {
    case MeshKind::None:
        break;
    case MeshKind::Grid:
        return Grid(s.divX, s.divZ, s.size.x, s.size.z);
    case MeshKind::Sphere:
        return Sphere(s.radius, s.segments, s.rings);
    case MeshKind::Disc:
        return Disc(s.radius, s.segments);
    case MeshKind::Ring:
        return Ring(s.innerRadius, s.radius, s.segments);
    case MeshKind::Box:
        return Box(s.size);
    case MeshKind::Cylinder:
        return Cylinder(s.radius, s.height, s.segments);
    case MeshKind::Cone:
        return Cone(s.radius, s.height, s.segments);
    }
    return Mesh();
}

namespace {
std::vector<std::pair<MeshShape, std::shared_ptr<Mesh>>>& SharedMeshes() {
    static std::vector<std::pair<MeshShape, std::shared_ptr<Mesh>>> meshes;
    return meshes;
}
} // namespace

// Callers with equal shapes share one mesh, so a change made through one pointer is seen by all.
std::shared_ptr<Mesh> Mesh::Shared(const MeshShape& shape) {
    for (auto& [s, m] : SharedMeshes())
        if (s == shape) return m;
    auto m = std::make_shared<Mesh>(Generate(shape));
    // Stored under the shape as asked for, before Generate's corrections, so a shape with bad
    // counts is reported once and found here the next time.
    SharedMeshes().emplace_back(shape, m);
    return m;
}

void Mesh::ClearCache() {
    SharedMeshes().clear();
}

} // namespace engine
