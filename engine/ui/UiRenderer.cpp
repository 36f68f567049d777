/*
 * Batches UI meshes and draws them with one built-in shader, leaving the tracked GL state as it
 * found it. Begin saves that state, builds the GPU objects on first use and sets up blending and
 * the viewport; Draw transforms vertices on the CPU and appends them to the current batch; End
 * flushes what is left and restores the state. A batch lasts as long as texture and clip stay the
 * same, so draw order is kept and a change of either costs a draw call.
 */
#include "engine/ui/UiRenderer.h"

#include "engine/gfx/GlHandle.h"
#include "engine/gfx/Shader.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTexture.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <epoxy/gl.h>
#include <vector>

namespace engine {

namespace {

// Built in; the shader loader puts the version line of the running context in front of each stage.
const char* const UI_SHADER = R"(// shader Hidden/UI
// pass Main
// vertex
layout(location = 0) in vec2 a_position;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform vec2 u_screen;  // pixels
uniform vec2 u_texSize; // texels
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv / u_texSize;
    v_color = a_color;
    gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
// fragment
uniform sampler2D u_texture;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() {
    vec4 c = texture(u_texture, v_uv) * v_color;
    o_color = vec4(c.rgb * c.a, c.a);
}
)";

// GL state the renderer changes, as it was at Begin.
struct SavedState {
    GLint program = 0, vao = 0, arrayBuffer = 0, texture = 0, activeTexture = GL_TEXTURE0;
    GLint viewport[4] = {};
    GLint blendSrcRgb = GL_ONE, blendDstRgb = GL_ZERO, blendSrcAlpha = GL_ONE, blendDstAlpha = GL_ZERO;
    GLboolean blend = GL_FALSE, depthTest = GL_FALSE, cull = GL_FALSE, scissor = GL_FALSE,
              depthMask = GL_TRUE;

    // The 2D texture binding belongs to a texture unit, so the active unit is read first and unit
    // 0 is then selected, the one unit the renderer binds to.
    void Save() {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha);
        blend = glIsEnabled(GL_BLEND);
        depthTest = glIsEnabled(GL_DEPTH_TEST);
        cull = glIsEnabled(GL_CULL_FACE);
        scissor = glIsEnabled(GL_SCISSOR_TEST);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    }
    static void Set(GLenum cap, GLboolean on) {
        if (on)
            glEnable(cap);
        else
            glDisable(cap);
    }
    // Unit 0 gets its texture back before the caller's active unit is selected again; in the other
    // order the texture would land on the wrong unit.
    void Restore() const {
        glUseProgram(static_cast<GLuint>(program));
        glBindVertexArray(static_cast<GLuint>(vao));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        glActiveTexture(static_cast<GLenum>(activeTexture));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glBlendFuncSeparate(static_cast<GLenum>(blendSrcRgb), static_cast<GLenum>(blendDstRgb),
                            static_cast<GLenum>(blendSrcAlpha), static_cast<GLenum>(blendDstAlpha));
        Set(GL_BLEND, blend);
        Set(GL_DEPTH_TEST, depthTest);
        Set(GL_CULL_FACE, cull);
        Set(GL_SCISSOR_TEST, scissor);
        glDepthMask(depthMask);
    }
};

} // namespace

struct UiRenderer::Impl {
    std::shared_ptr<Shader> shader;
    GLuint program = 0; // owned by the shader
    gl::VertexArray vao;
    gl::Buffer vbo, ibo;
    GLint uScreen = -1, uTexSize = -1, uTexture = -1;
    std::unique_ptr<UiTexture> white;
    std::string error;
    bool failed = false; // the shader did not build; not tried again until ReleaseGpu

    bool drawing = false; // between a successful Begin and its End
    glm::vec2 screen{1.0f};
    SavedState saved;
    // Null stands for the white texture, which leaves the vertex colour unchanged.
    const UiTexture* batchTexture = nullptr;
    bool batchClipped = false;
    // Meaningful only while batchClipped is true.
    Rect batchClip;
    // Cleared after each flush but kept allocated, so later batches reuse the memory.
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    int drawCalls = 0;

    // Needs the GL context to be current. Zeroing program makes the next Begin build everything
    // again, and clearing failed allows a new try after a failed build. The white texture object
    // stays; ReleaseGpu handles its GPU side through UiTexture.
    void Release() {
        shader.reset();
        program = 0;
        vao.Reset();
        vbo.Reset();
        ibo.Reset();
        failed = false;
        error.clear();
    }

    // A nonzero program marks the whole setup as done, so calls after the first cost almost
    // nothing.
    bool Make() {
        if (program) return true;
        if (failed) return false;
        shader = Shader::FromSource(UI_SHADER, "Hidden/UI");
        program = shader->Ok() ? shader->Program(0, 0) : 0;
        if (!program) {
            error =
                "UI shader: " + (shader->Error().empty() ? std::string("does not build") : shader->Error());
            shader.reset();
            failed = true;
            return false;
        }
        uScreen = shader->UniformLocation(0, 0, "u_screen");
        uTexSize = shader->UniformLocation(0, 0, "u_texSize");
        uTexture = shader->UniformLocation(0, 0, "u_texture");

        GLuint ids[2] = {};
        glGenVertexArrays(1, ids);
        vao.Reset(ids[0]);
        glGenBuffers(2, ids);
        vbo.Reset(ids[0]);
        ibo.Reset(ids[1]);
        // The VAO must be bound before the index buffer and the attributes, since it records both.
        // Each attribute pointer also captures the array buffer bound at the time of its call.
        glBindVertexArray(vao.Get());
        glBindBuffer(GL_ARRAY_BUFFER, vbo.Get());
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo.Get()); // kept by the VAO
        auto stride = static_cast<GLsizei>(sizeof(UiVertex));
        glEnableVertexAttribArray(Shader::ATTRIB_POSITION);
        glVertexAttribPointer(Shader::ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(UiVertex, position)));
        glEnableVertexAttribArray(Shader::ATTRIB_UV);
        glVertexAttribPointer(Shader::ATTRIB_UV, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
        glEnableVertexAttribArray(Shader::ATTRIB_COLOR);
        glVertexAttribPointer(Shader::ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(UiVertex, color)));
        // Survives Release, so a rebuild does not create it again. Its single texel is filled with
        // four bytes of 255, opaque white.
        if (!white) {
            white = std::make_unique<UiTexture>(1, 1, UiTextureFormat::Rgba8);
            for (int i = 0; i < 4; ++i) white->Row(0)[i] = 255;
        }
        return true;
    }

    // Relies on Begin having bound the program, the VAO and the vertex buffer. An empty batch
    // returns early and counts no draw call.
    void Flush() {
        if (indices.empty()) return;
        const UiTexture* tex = batchTexture ? batchTexture : white.get();
        if (batchClipped) {
            glEnable(GL_SCISSOR_TEST);
            // Rounds outward so partly covered pixels are kept: x 10.3 with width 20.4 spans 10 to
            // 31, a scissor 21 wide. Negative sizes are a GL error, hence the clamp to 0.
            auto x0 = static_cast<GLint>(std::floor(batchClip.x)),
                 y0 = static_cast<GLint>(std::floor(batchClip.y));
            auto x1 = static_cast<GLint>(std::ceil(batchClip.x + batchClip.width));
            auto y1 = static_cast<GLint>(std::ceil(batchClip.y + batchClip.height));
            glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex->GlName());
        // Set for each batch because the vertices carry texel coordinates and the texture size
        // changes with the texture.
        glUniform2f(uTexSize, static_cast<float>(tex->Width()), static_cast<float>(tex->Height()));
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)),
                     vertices.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STREAM_DRAW);
        // With an index buffer bound, the null pointer means byte offset 0 in it.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
        ++drawCalls;
        vertices.clear();
        indices.clear();
    }
};

UiRenderer::UiRenderer() : _impl(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, as unique_ptr needs to delete it.
UiRenderer::~UiRenderer() = default;

// Never freed: its GL objects must not be deleted after the context is gone at exit (ReleaseGpu frees them
// while it exists).
UiRenderer& UiRenderer::Get() {
    static auto* r = new UiRenderer();
    return *r;
}

// On false the caller's GL state is already restored and no drawing has started, so End must not
// follow. The draw call count restarts here and stays readable after End.
bool UiRenderer::Begin(int width, int height) {
    Impl& m = *_impl;
    assert(!m.drawing && "UiRenderer::Begin called twice without End");
    m.drawCalls = 0;
    // Saved first: building the shader may bind its program.
    m.saved.Save();
    if (!m.Make()) {
        m.saved.Restore();
        return false;
    }
    m.drawing = true;
    m.screen = {static_cast<float>(width), static_cast<float>(height)};
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // The shader outputs colour already multiplied by alpha, so the source factor is ONE: white at
    // alpha 0.5 over black gives 0.5 + 0 * 0.5 = 0.5.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m.program);
    glUniform2f(m.uScreen, m.screen.x, m.screen.y);
    // Sampler unit 0 matches the unit Flush binds the texture to.
    glUniform1i(m.uTexture, 0);
    glBindVertexArray(m.vao.Get());
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo.Get());
    m.batchTexture = nullptr;
    m.batchClipped = false;
    return true;
}

// Only queues geometry; GL drawing happens in a later Flush. The texture is kept by pointer and
// must live until then, while the clip rect and the vertices are copied.
void UiRenderer::Draw(const UiMesh& mesh, const glm::mat4& localToWorld, const UiTexture* texture,
                      const Rect* clip) {
    Impl& m = *_impl;
    assert(m.drawing && "UiRenderer::Draw called outside Begin and End");
    if (!m.drawing || mesh.indices.empty()) return;
    const bool clipped = clip != nullptr;
    // Clips are compared by value, so two masks with equal rects share a batch. The old batch is
    // flushed before its texture and clip are replaced, since Flush reads them.
    if (texture != m.batchTexture || clipped != m.batchClipped || (clipped && !(*clip == m.batchClip))) {
        m.Flush();
        m.batchTexture = texture;
        m.batchClipped = clipped;
        if (clipped) m.batchClip = *clip;
    }
    // Taken before the vertices are added: with 4 already queued, mesh indices 0, 1, 2 become 4,
    // 5, 6.
    auto base = static_cast<uint32_t>(m.vertices.size());
    for (const UiVertex& v : mesh.vertices) {
        // Only x and y are kept, with no division by w, so the matrix must be affine; depth plays
        // no part and overlap follows draw order.
        glm::vec4 w = localToWorld * glm::vec4(v.position, 0.0f, 1.0f);
        m.vertices.push_back({glm::vec2(w), v.uv, v.color});
    }
    for (uint32_t i : mesh.indices) m.indices.push_back(base + i);
}

void UiRenderer::End() {
    Impl& m = *_impl;
    assert(m.drawing && "UiRenderer::End called without Begin");
    if (!m.drawing) return;
    // The last batch has to go out while the renderer's program and buffers are still bound.
    m.Flush();
    m.saved.Restore();
    m.drawing = false;
}

int UiRenderer::DrawCalls() const {
    return _impl->drawCalls;
}

// Empty unless the shader failed to build; the message stays until ReleaseGpu.
const std::string& UiRenderer::Error() const {
    return _impl->error;
}

// Call with the context current and outside Begin and End. The renderer stays usable, as the next
// Begin rebuilds its objects.
void UiRenderer::ReleaseGpu() {
    Get()._impl->Release();
    UiTexture::ReleaseAllGpu();
}

} // namespace engine
