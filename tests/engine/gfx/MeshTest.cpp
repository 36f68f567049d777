/*
 * Checks the geometry that the Mesh generators produce: vertex and triangle counts, bounds,
 * normals, uvs and winding. The tests build meshes in memory and read back their arrays, and the
 * shape tests hand the result to one helper that looks for a triangle facing against its normals.
 * The last test also routes errors through the global handler of Graphics, which it has to put
 * back before it ends.
 */
#include "engine/gfx/Mesh.h"

#include "engine/gfx/Graphics.h"
#include "engine/math/Math.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// Every triangle with area winds front-facing (clockwise seen from outside): its face normal,
// cross(b - a, c - a), agrees with the vertex normals. Returns the index of the first bad one, or -1.
int FirstBackwardTriangle(const Mesh& m) {
    const auto& v = m.Vertices();
    const auto& n = m.Normals();
    const auto& t = m.Triangles();
    // Writing the bound as i + 2 < size keeps the unsigned arithmetic from wrapping on an empty
    // list, which size - 2 would do.
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        glm::vec3 face = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
        // The cross product's length is twice the triangle's area. A collapsed triangle has no
        // direction to judge, and its dot product near 0 would count as backward below.
        if (glm::length(face) < 1e-9f) continue;
        // Summing the three corner normals judges a smooth surface by its average direction. A
        // face exactly at right angles to that sum also counts as bad.
        if (glm::dot(face, n[t[i]] + n[t[i + 1]] + n[t[i + 2]]) <= 0.0f) return static_cast<int>(i / 3);
    }
    return -1;
}

} // namespace

TEST(Mesh, GridHasOneVertexPerCellCornerAndSpansItsSize) {
    struct Case {
        int divX, divZ;
        float sizeX, sizeZ;
    };
    // The last case has 257 * 257 = 66049 vertices, more than 16-bit indices can address, while
    // 129 * 129 = 16641 still fits. The winding check then reads through those large indices.
    for (const Case& c : {Case{1, 1, 2, 2}, Case{3, 2, 6, 1}, Case{128, 128, 10, 10}, Case{256, 256, 4, 8}}) {
        SCOPED_TRACE(testing::Message() << c.divX << "x" << c.divZ);
        Mesh g = Mesh::Grid(c.divX, c.divZ, c.sizeX, c.sizeZ);
        EXPECT_EQ(g.VertexCount(), (c.divX + 1) * (c.divZ + 1));
        EXPECT_EQ(g.TriangleCount(), 2 * c.divX * c.divZ);
        EXPECT_EQ(g.Normals().size(), g.Vertices().size());
        EXPECT_EQ(g.UVs().size(), g.Vertices().size());
        EXPECT_EQ(g.GetBounds().center, glm::vec3(0.0f));
        EXPECT_EQ(g.GetBounds().Size(), glm::vec3(c.sizeX, 0.0f, c.sizeZ));
        // uv (0, 0) at the -x -z corner, (1, 1) at the +x +z one.
        EXPECT_EQ(g.Vertices().front(), glm::vec3(-c.sizeX / 2, 0, -c.sizeZ / 2));
        EXPECT_EQ(g.UVs().front(), glm::vec2(0, 0));
        EXPECT_EQ(g.Vertices().back(), glm::vec3(c.sizeX / 2, 0, c.sizeZ / 2));
        EXPECT_EQ(g.UVs().back(), glm::vec2(1, 1));
        EXPECT_EQ(FirstBackwardTriangle(g), -1);
    }
}

TEST(Mesh, SphereNormalsPointOutFromTheCentreAtUnitLength) {
    // 12 segments and 8 rings give 13 columns by 9 rows, 117 vertices: the first column is
    // repeated at the seam so that u can run the full width.
    Mesh s = Mesh::Sphere(0.75f, 12, 8);
    EXPECT_EQ(s.VertexCount(), 13 * 9);
    // The pole bands are single triangles per segment.
    EXPECT_EQ(s.TriangleCount(), 12 * 8 * 2 - 2 * 12);
    for (size_t i = 0; i < s.Vertices().size(); ++i) {
        glm::vec3 p = s.Vertices()[i], n = s.Normals()[i];
        EXPECT_NEAR(glm::length(p), 0.75f, 1e-5f);
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
        // For unit vectors a dot product of 1 means the same direction, so a normal pointing
        // inward would give -1 here.
        EXPECT_NEAR(glm::dot(n, p / 0.75f), 1.0f, 1e-5f) << "vertex " << i;
    }
    EXPECT_EQ(s.UVs().front().y, 1.0f); // top pole
    EXPECT_NEAR(s.GetBounds().Size().x, 1.5f, 1e-5f);
}

TEST(Mesh, EveryGeneratedShapeWindsFrontFacesOutward) {
    struct Case {
        const char* name;
        Mesh mesh;
        glm::vec3 size;
    };
    // 16 segments put rim vertices on both the x and z axes, so the round shapes reach their full
    // diameter in the bounds. The flat ones have height 0.
    Case cases[] = {
        {"sphere", Mesh::Sphere(0.5f, 16, 8), {1, 1, 1}},
        {"disc", Mesh::Disc(0.5f, 16), {1, 0, 1}},
        {"ring", Mesh::Ring(0.25f, 0.5f, 16), {1, 0, 1}},
        {"box", Mesh::Box({1, 2, 3}), {1, 2, 3}},
        {"cylinder", Mesh::Cylinder(0.5f, 2.0f, 16), {1, 2, 1}},
        {"cone", Mesh::Cone(0.5f, 2.0f, 16), {1, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this an empty mesh would pass, since the winding helper returns -1 when there
        // are no triangles.
        EXPECT_GT(c.mesh.TriangleCount(), 0);
        EXPECT_EQ(FirstBackwardTriangle(c.mesh), -1);
        for (glm::vec3 n : c.mesh.Normals()) EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
        glm::vec3 size = c.mesh.GetBounds().Size();
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(size[k], c.size[k], 1e-5f);
        EXPECT_NEAR(glm::length(c.mesh.GetBounds().center), 0.0f, 1e-5f);
    }
    // Flat shapes face up.
    Mesh disc = Mesh::Disc();
    for (glm::vec3 n : disc.Normals()) EXPECT_EQ(n, glm::vec3(0, 1, 0));
}

TEST(Mesh, BoundsFollowATransformAndNormalsCanBeRecomputed) {
    Mesh box = Mesh::Box({1, 2, 3});
    glm::mat4 m =
        glm::translate(glm::mat4(1.0f), glm::vec3(5, 0, 0)) * glm::mat4_cast(AngleAxisDeg(90, {0, 1, 0}));
    // The matrix turns first and moves second. Half extents (0.5, 1, 1.5) become (1.5, 1, 0.5)
    // around x = 5, so x ends at 6.5: 6.4 lies inside and 6.6 outside.
    Bounds b = box.GetBounds().Transformed(m);
    EXPECT_NEAR(b.center.x, 5.0f, 1e-5f);
    EXPECT_NEAR(b.extents.x, 1.5f, 1e-5f); // x and z swap under a quarter turn about y
    EXPECT_NEAR(b.extents.z, 0.5f, 1e-5f);
    EXPECT_TRUE(b.Contains({6.4f, 0.9f, 0.4f}));
    EXPECT_FALSE(b.Contains({6.6f, 0.0f, 0.0f}));

    Mesh g = Mesh::Grid(4, 4, 1, 1);
    // Dropping the generated normals first makes sure that the values checked below come from the
    // recalculation.
    g.SetNormals({});
    g.RecalculateNormals();
    for (glm::vec3 n : g.Normals()) EXPECT_NEAR(n.y, 1.0f, 1e-6f);
}

TEST(Mesh, DesignerShapeWithImpossibleCountsIsReportedAndStillBuilt) {
    std::vector<std::string> errors;
    // The handler captures a local vector by reference, so it must be removed before this test
    // returns.
    Graphics::SetErrorHandler([&](const std::string& e) { errors.push_back(e); });
    MeshShape shape;
    shape.kind = MeshKind::Sphere;
    shape.segments = 1;
    shape.rings = 0;
    Mesh m = Mesh::Generate(shape);
    Graphics::SetErrorHandler(nullptr);
    EXPECT_EQ(m.VertexCount(), 4 * 3); // raised to 3 segments, 2 rings
    // Both bad counts arrive in a single message. The assertion also guards the errors[0] reads
    // that follow.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("segments 1 (least 3)"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("rings 0 (least 2)"), std::string::npos) << errors[0];
    // A shape left at its defaults generates an empty mesh.
    EXPECT_EQ(Mesh::Generate(MeshShape{}).VertexCount(), 0);
}
