#pragma once
// Render targets: a texture that cameras, full-screen copies and direct draws render into, with an optional
// depth buffer; synchronous read-back of its pixels; and a pool of temporary targets that are handed out
// again once released.

#include "engine/gfx/Texture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class RenderFormat { RFloat = 0, RHalf = 1, RG8 = 2, RGBA8 = 3 };

struct RenderTargetDesc {
    int width = 256;  // pixels, 1..GL's maximum texture size
    int height = 256; // pixels
    RenderFormat format = RenderFormat::RGBA8;
    int depthBits = 0; // 0 (no depth buffer), 16 or 24
    FilterMode filter = FilterMode::Bilinear;
    WrapMode wrap = WrapMode::Clamp;
    std::string name; // for messages; not part of the storage

    // Same size, format, depth and sampling (the name aside): such targets can stand in for each other.
    bool SameStorage(const RenderTargetDesc& o) const {
        return width == o.width && height == o.height && format == o.format && depthBits == o.depthBits &&
               filter == o.filter && wrap == o.wrap;
    }
};

class RenderTarget : public Texture {
public:
    // The target is cleared to zero. A format the GL cannot draw into is reported and leaves the target
    // uncreated (IsCreated() false; drawing into it draws nothing visible, reading gives zeros).
    explicit RenderTarget(const RenderTargetDesc& desc);
    static std::shared_ptr<RenderTarget> Create(const RenderTargetDesc& desc) {
        return std::make_shared<RenderTarget>(desc);
    }

    const RenderTargetDesc& Desc() const { return _desc; }
    const std::string& Name() const { return _desc.name; }
    RenderFormat Format() const { return _desc.format; }
    bool IsCreated() const { return _created; }
    GLuint Framebuffer() const { return _fbo.Get(); }
    // Values per pixel of the format: 1 (RFloat, RHalf), 2 (RG8) or 4 (RGBA8).
    int Channels() const;

    // Later draws go into this target, over its whole area (the viewport is set to it).
    void Bind();
    // Tells GL the contents are no longer needed (saves a copy on tiled GPUs); they are undefined after.
    void DiscardContents();

    // Every pixel, bottom row first, Channels() values each: floats as stored (8-bit formats as 0..1) or
    // bytes (float formats clamped to 0..1 and scaled to 0..255). Binds nothing for good: the previous
    // framebuffer is bound again after.
    void ReadPixels(std::vector<float>& out) const;
    void ReadPixels(std::vector<uint8_t>& out) const;

    // ---- temporary targets -------------------------------------------------------------------------------
    // A target of that description: a released one of the same storage if there is one, else a new one.
    // Its contents are undefined. Give it back with ReleaseTemporary.
    static std::shared_ptr<RenderTarget> GetTemporary(const RenderTargetDesc& desc);
    static void ReleaseTemporary(const std::shared_ptr<RenderTarget>& target);
    // Frees the released targets kept for reuse (scene changes, low memory). With all set, forgets the ones
    // in use too (shutdown).
    static void ClearTemporaryPool(bool all = false);
    // Targets the pool holds, in use or free (tests, statistics).
    static int TemporaryCount();

private:
    void ReadRgba(std::vector<float>& rgba) const;

    RenderTargetDesc _desc;
    gl::Framebuffer _fbo;
    gl::Renderbuffer _depth;
    bool _created = false;
};

} // namespace engine
