/*
 * Draws meshes with materials and keeps the few objects that full-screen copies need. DrawMesh and
 * Blit both end in DrawMeshPass, which fills the object matrices, binds one pass through
 * Shader::BindPass and draws the mesh if that worked. Blit builds its triangle and copy material
 * on first use and keeps them in function-local statics until Shutdown. The statics are reused
 * from draw to draw without locks, so calls must come from one thread. Shutdown has to run while
 * the GL context is still current, because it frees GL objects.
 */
#include "engine/gfx/Graphics.h"

#include "engine/gfx/GlHandle.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"

#include <cassert>
#include <cstdio>
#include <epoxy/gl.h>

namespace engine {

namespace {

// Function-local, so that it exists before its first use whatever the order of static
// initialisation.
std::function<void(const std::string&)>& ErrorHandler() {
    static std::function<void(const std::string&)> h;
    return h;
}

// The plain copy that Blit draws when it is given no material.
constexpr const char* COPY_SHADER = R"(// shader Hidden/Copy
// pass Copy
// ztest Always ; zwrite off ; cull Off
// vertex
in vec3 position;
in vec2 uv;
out vec2 v_uv;
void main() {
    v_uv = uv;
    gl_Position = vec4(position.xy, 0.0, 1.0);
}
// fragment
uniform sampler2D _MainTex;
in vec2 v_uv;
out vec4 o_color;
void main() { o_color = texture(_MainTex, v_uv); }
)";

struct Internals {
    std::unique_ptr<Mesh> fullScreen;
    std::unique_ptr<Material> copy;
};
Internals& Internal() {
    static Internals s;
    return s;
}

// One triangle that covers clip space, clockwise on screen; uv 0..1 over the visible part.
const Mesh& FullScreenTriangle() {
    std::unique_ptr<Mesh>& m = Internal().fullScreen;
    if (!m) {
        m = std::make_unique<Mesh>();
        m->name = "FullScreenTriangle";
        // Clip x and y from -1 to 1 cover half of each leg of length 4, and uv runs 0..2 along a
        // leg, so at x = 1 it is (1 + 1) / 4 * 2 = 1.
        m->SetVertices({{-1, -1, 0}, {-1, 3, 0}, {3, -1, 0}});
        m->SetUVs({{0, 0}, {0, 2}, {2, 0}});
        m->SetTriangles({0, 1, 2});
    }
    return *m;
}

// One set reused by every DrawMeshPass call; each call overwrites both matrices before it binds.
PropertySet& DrawValues() {
    static PropertySet s;
    return s;
}

} // namespace

int Graphics::GlVersion() {
    return epoxy_gl_version();
}

bool Graphics::IsGles() {
    return !epoxy_is_desktop_gl();
}

bool Graphics::SupportsRenderFormat(RenderFormat format) {
    switch (format) {
    case RenderFormat::RG8:
    case RenderFormat::RGBA8:
        return true;
    case RenderFormat::RFloat:
        return !IsGles() || epoxy_has_gl_extension("GL_EXT_color_buffer_float");
    case RenderFormat::RHalf:
        return !IsGles() || epoxy_has_gl_extension("GL_EXT_color_buffer_float") ||
               epoxy_has_gl_extension("GL_EXT_color_buffer_half_float");
    }
    return false;
}

bool Graphics::SupportsBlending(RenderFormat format) {
    if (!SupportsRenderFormat(format)) return false;
    // GLES blends 16-bit floats wherever it renders them; 32-bit ones only with the extension.
    if (format == RenderFormat::RFloat && IsGles()) return epoxy_has_gl_extension("GL_EXT_float_blend");
    return true;
}

void Graphics::DrawMeshPass(const Mesh& mesh, const glm::mat4& objectToWorld, const Shader& shader,
                            int subShader, int pass, const Material& material, const PropertySet* block) {
    PropertySet& draw = DrawValues();
    static const int o2w = PropertyToID("_ObjectToWorld"), w2o = PropertyToID("_WorldToObject");
    draw.SetMatrix(o2w, objectToWorld);
    draw.SetMatrix(w2o, glm::inverse(objectToWorld));
    PropertySources src{block, &material, &draw};
    if (shader.BindPass(subShader, pass, src, material.Keywords())) mesh.Draw();
}

void Graphics::DrawMesh(const Mesh& mesh, const glm::mat4& objectToWorld, const Material& material, int pass,
                        const MaterialPropertyBlock* block) {
    const Shader* shader = material.GetShader().get();
    if (!shader) return;
    // With pass -1 and three passes this runs 0 to 2; a shader without passes gives last = -1 and
    // the loop does not run.
    int first = pass < 0 ? 0 : pass, last = pass < 0 ? shader->PassCount(0) - 1 : pass;
    for (int p = first; p <= last; ++p) DrawMeshPass(mesh, objectToWorld, *shader, 0, p, material, block);
}

void Graphics::DrawMeshNow(const Mesh& mesh, const glm::mat4& objectToWorld) {
    Shader::SetObjectMatrix(objectToWorld);
    mesh.Draw();
}

void Graphics::Blit(const std::shared_ptr<Texture>& src, RenderTarget* dst, const Material* material,
                    int pass) {
    assert((!dst || src.get() != dst) && "Blit cannot read the target it draws into");
    if (!material) {
        std::unique_ptr<Material>& copy = Internal().copy;
        if (!copy) copy = std::make_unique<Material>(Shader::FromSource(COPY_SHADER, "Hidden/Copy"));
        material = copy.get();
        // The copy shader has one pass, so the caller's index, meant for its own material, does
        // not apply.
        pass = 0;
    }
    // Tested before Bind, so a material without a shader leaves the bound target as it was.
    if (!material->GetShader()) return;
    if (dst) dst->Bind();
    static MaterialPropertyBlock values;
    static const int mainTex = PropertyToID("_MainTex"), texel = PropertyToID("_MainTex_TexelSize");
    static const int v = PropertyToID("_MatrixV"), p = PropertyToID("_MatrixP"),
                     vp = PropertyToID("_MatrixVP");
    values.SetTexture(mainTex, src);
    values.SetVector(texel, src ? src->TexelSize() : glm::vec4(1.0f));
    // Given as block values so that a camera's global matrices do not reach the draw.
    for (int id : {v, p, vp}) values.SetMatrix(id, glm::mat4(1.0f));
    DrawMeshPass(FullScreenTriangle(), glm::mat4(1.0f), *material->GetShader(), 0, pass, *material, &values);
    values.SetTexture(mainTex, nullptr); // do not keep src alive
}

void Graphics::SetErrorHandler(std::function<void(const std::string&)> handler) {
    ErrorHandler() = std::move(handler);
}

void Graphics::ReportError(const std::string& message) {
    if (ErrorHandler())
        ErrorHandler()(message);
    else
        std::fprintf(stderr, "gfx: %s\n", message.c_str());
}

void Graphics::Shutdown() {
    Internal().fullScreen.reset();
    Internal().copy.reset();
    Material::ClearCache();
    Shader::ClearCache();
    Shader::ResetGlobals();
    Texture2D::ClearCache();
    Mesh::ClearCache();
    RenderTarget::ClearTemporaryPool(true);
    // Must stay last: once the flag is false, Handle::Reset forgets its object without deleting
    // it, so anything cleared after this line would not be freed through GL.
    gl::SetContextAlive(false);
}

} // namespace engine
