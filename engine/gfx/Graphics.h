#pragma once
// The GL rendering layer of the engine: shaders (Shader.h), materials (Material.h), meshes (Mesh.h),
// textures (Texture.h), render targets (RenderTarget.h), cameras (Camera.h), mesh renderers
// (MeshRenderer.h) and point lights (PointLight.h). This header holds what belongs to none of them:
// capability queries, immediate drawing, full-screen copies, error reporting and shutdown.
//
// Layering: engine/gfx includes engine/core, engine/math and engine/time (through core), libepoxy and stb;
// never game/, never SDL. Everything runs on the main thread with the GL context current.
// GL objects are owned by the C++ objects that made them and freed in their destructors.

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace engine {

class Material;
class MaterialPropertyBlock;
class Mesh;
class PropertySet;
class RenderTarget;
class Shader;
class Texture;
enum class RenderFormat;

class Graphics {
public:
    // ---- capabilities ------------------------------------------------------------------------------------
    // Version of the current context, major * 10 + minor (45 for GL 4.5).
    static int GlVersion();
    static bool IsGles();
    // Whether a render target of that format can be drawn into, and whether blending works on it.
    static bool SupportsRenderFormat(RenderFormat format);
    static bool SupportsBlending(RenderFormat format);

    // ---- drawing -----------------------------------------------------------------------------------------
    // Draws mesh now into the bound target with material (pass -1: every pass of its first sub-shader, in
    // order), block values over the material's. View and projection come from the globals (a camera sets
    // them while it renders).
    static void DrawMesh(const Mesh& mesh, const glm::mat4& objectToWorld, const Material& material,
                         int pass = -1, const MaterialPropertyBlock* block = nullptr);
    // One pass of a given shader with the material's values and keywords (cameras use it for replacement
    // drawing). Draws nothing when the pass cannot be bound.
    static void DrawMeshPass(const Mesh& mesh, const glm::mat4& objectToWorld, const Shader& shader,
                             int subShader, int pass, const Material& material, const PropertySet* block);
    // Draws mesh with whatever pass Material::SetPass bound last, at a new object matrix.
    static void DrawMeshNow(const Mesh& mesh, const glm::mat4& objectToWorld);
    // A full-screen triangle into dst (null: the bound target, at the current viewport) with material's pass
    // (null material: a plain copy), "_MainTex" = src and "_MainTex_TexelSize" = (1/w, 1/h, w, h). The
    // view, projection and object matrices are identity, so vertex positions arrive in clip space.
    static void Blit(const std::shared_ptr<Texture>& src, RenderTarget* dst,
                     const Material* material = nullptr, int pass = 0);

    // ---- errors and lifetime -----------------------------------------------------------------------------
    // Where shader, texture and material errors go (bad content is reported, never fatal). Null restores
    // the default, which writes them to stderr.
    static void SetErrorHandler(std::function<void(const std::string&)> handler);
    static void ReportError(const std::string& message);

    // Frees every cached GL object (shaders, textures, materials, meshes, temporary targets, globals) and
    // stops GL calls from objects released later. Call once, before the GL context is destroyed.
    static void Shutdown();
};

} // namespace engine
