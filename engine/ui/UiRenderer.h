#pragma once
// The UI's own GL batch renderer: textured, coloured triangles in screen pixels, batched while the texture
// stays the same. Its shader is built in (the subset common to GL 3.3 core and GLES 3.0, with the version
// line of the running context). Vertex colours and textures carry straight alpha; the shader premultiplies,
// and blending is (one, one minus source alpha), so the target's alpha composes correctly too.
// No depth test, no culling; state it changes is put back at End.

#include "engine/math/Rect.h"

#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace engine {

struct UiMesh;
class UiTexture;

class UiRenderer {
public:
    static UiRenderer& Get();
    ~UiRenderer();

    // Starts drawing over the bound framebuffer, width x height pixels (the viewport is set to it). False
    // when the shader cannot be built (Error says why): then nothing was started and End is not called.
    bool Begin(int width, int height);
    // Adds a mesh made in a graphic's own space; localToWorld takes it to screen pixels. texture null:
    // plain white. clip (screen pixels) limits where it is drawn; null: nowhere.
    void Draw(const UiMesh& mesh, const glm::mat4& localToWorld, const UiTexture* texture,
              const Rect* clip = nullptr);
    // Draws what is batched and restores the GL state.
    void End();

    // Draw calls made since the last Begin.
    int DrawCalls() const;
    const std::string& Error() const;

    // Frees the renderer's GL objects and every UI texture's (they are made again on the next use). The
    // shell calls it before its GL context goes away.
    static void ReleaseGpu();

private:
    UiRenderer();
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace engine
