/*
 * Builds a texture with a framebuffer around it, reads its pixels back, and lends targets from a
 * static pool. The constructor does all the GL creation and sets _created only once the
 * framebuffer is complete; DiscardContents and the read-back test that flag first. Both ReadPixels
 * overloads end in ReadRgba, the byte one by way of the float one. GetTemporary marks a pool entry
 * as in use and ReleaseTemporary clears the mark; the pool holds its own reference until
 * ClearTemporaryPool drops it.
 */
#include "engine/gfx/RenderTarget.h"

#include "engine/core/Check.h"
#include "engine/gfx/Graphics.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {

namespace {

struct GlFormat {
    GLint internal;
    GLenum format;
    GLenum type;
};

// Format and type must suit the internal format even though the constructor uploads no pixels,
// because glTexImage2D checks the combination.
GlFormat GlFormatOf(RenderFormat f) {
    switch (f) {
    case RenderFormat::RFloat:
        return {GL_R32F, GL_RED, GL_FLOAT};
    case RenderFormat::RHalf:
        return {GL_R16F, GL_RED, GL_HALF_FLOAT};
    case RenderFormat::RG8:
        return {GL_RG8, GL_RG, GL_UNSIGNED_BYTE};
    case RenderFormat::RGBA8:
        return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    }
    return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

bool IsFloat(RenderFormat f) {
    return f == RenderFormat::RFloat || f == RenderFormat::RHalf;
}

const char* FormatName(RenderFormat f) {
    switch (f) {
    case RenderFormat::RFloat:
        return "RFloat";
    case RenderFormat::RHalf:
        return "RHalf";
    case RenderFormat::RG8:
        return "RG8";
    case RenderFormat::RGBA8:
        return "RGBA8";
    }
    return "?";
}

// Keeps the caller's framebuffer bindings across a helper that needs its own.
struct FramebufferScope {
    // Draw and read bindings are saved apart: binding GL_FRAMEBUFFER replaces both, and the caller
    // may have had two different ones.
    GLint draw = 0, read = 0;
    FramebufferScope() {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    }
    ~FramebufferScope() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    }
};

struct PoolEntry {
    std::shared_ptr<RenderTarget> target;
    bool inUse = false;
};

std::vector<PoolEntry>& Pool() {
    static std::vector<PoolEntry> pool;
    return pool;
}

} // namespace

RenderTarget::RenderTarget(const RenderTargetDesc& desc) : _desc(desc) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    assert(desc.width > 0 && desc.height > 0 && desc.width <= maxSize && desc.height <= maxSize &&
           "a render target is 1 x 1 pixels up to GL's maximum texture size");
    assert((desc.depthBits == 0 || desc.depthBits == 16 || desc.depthBits == 24) &&
           "depthBits of a render target is 0, 16 or 24");
    // With asserts compiled out, a bad size is clamped: width 0 becomes 1, and 9000 under a limit
    // of 8192 becomes 8192. The inner max keeps the upper bound at 1 or more, which std::clamp
    // needs.
    _desc.width = std::clamp(desc.width, 1, std::max(maxSize, 1));
    _desc.height = std::clamp(desc.height, 1, std::max(maxSize, 1));
    _width = _desc.width;
    _height = _desc.height;
    _filter = desc.filter;
    _wrap = desc.wrap;

    GLuint id = 0;
    // Made before the format check, so that Bind on an uncreated target binds this incomplete
    // framebuffer and not number 0, and draws do not end up in the window.
    glGenFramebuffers(1, &id);
    _fbo.Reset(id);
    std::string label = "render target '" + desc.name + "' (" + FormatName(desc.format) + ")";
    if (!Graphics::SupportsRenderFormat(desc.format)) {
        Graphics::ReportError(label + ": this GL cannot draw into the format");
        return;
    }

    GlFormat f = GlFormatOf(desc.format);
    glGenTextures(1, &id);
    _texture.Reset(id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, f.internal, _width, _height, 0, f.format, f.type, nullptr);
    ApplySampling();

    // From here on each way out, the incomplete one too, puts the caller's framebuffers back.
    FramebufferScope keep;
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo.Get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id, 0);
    if (_desc.depthBits > 0) {
        glGenRenderbuffers(1, &id);
        _depth.Reset(id);
        glBindRenderbuffer(GL_RENDERBUFFER, id);
        glRenderbufferStorage(GL_RENDERBUFFER,
                              _desc.depthBits > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, _width,
                              _height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, id);
    }
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Graphics::ReportError(label + ": framebuffer incomplete (status " + std::to_string(status) + ")");
        return;
    }
    _created = true;

    // Clearing depth obeys the depth write mask, so a caller that had switched it off would leave
    // the depth buffer undefined. The mask is forced on for the clear and then put back.
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glDepthMask(GL_TRUE);
    const float zero[4] = {0, 0, 0, 0}, farDepth = 1.0f;
    glClearBufferfv(GL_COLOR, 0, zero);
    if (_desc.depthBits > 0) glClearBufferfv(GL_DEPTH, 0, &farDepth);
    glDepthMask(depthMask);
}

int RenderTarget::Channels() const {
    switch (_desc.format) {
    case RenderFormat::RFloat:
    case RenderFormat::RHalf:
        return 1;
    case RenderFormat::RG8:
        return 2;
    case RenderFormat::RGBA8:
        return 4;
    }
    return 4;
}

void RenderTarget::Bind() {
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo.Get());
    glViewport(0, 0, _width, _height);
}

void RenderTarget::DiscardContents() {
    if (!_created) return;
    // glInvalidateFramebuffer came with GLES 3.0 and desktop GL 4.3; older desktop versions need
    // the extension. Elsewhere the contents are simply kept.
    bool available = Graphics::IsGles()
                         ? Graphics::GlVersion() >= 30
                         : Graphics::GlVersion() >= 43 || epoxy_has_gl_extension("GL_ARB_invalidate_subdata");
    if (!available) return;
    FramebufferScope keep;
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo.Get());
    const GLenum attachments[2] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
    // Without a depth buffer the count of 1 leaves the second attachment out of the list.
    glInvalidateFramebuffer(GL_FRAMEBUFFER, _depth ? 2 : 1, attachments);
}

void RenderTarget::ReadRgba(std::vector<float>& rgba) const {
    size_t n = static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4;
    // Sized and zeroed before the check, so an uncreated target still yields a full-size image of
    // zeros.
    rgba.assign(n, 0.0f);
    if (!_created) return;
    FramebufferScope keep;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo.Get());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // RGBA is the one layout every GL reads back: floats from float targets, bytes from the others.
    if (IsFloat(_desc.format)) {
        glReadPixels(0, 0, _width, _height, GL_RGBA, GL_FLOAT, rgba.data());
        return;
    }
    std::vector<uint8_t> bytes(n);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    for (size_t i = 0; i < n; ++i) rgba[i] = bytes[i] / 255.0f;
}

void RenderTarget::ReadPixels(std::vector<float>& out) const {
    std::vector<float> rgba;
    ReadRgba(rgba);
    size_t c = static_cast<size_t>(Channels()), pixels = rgba.size() / 4;
    out.resize(pixels * c);
    // Keeps the first c of each pixel's four values. For RG8 (c = 2), pixel 3 goes from rgba[12]
    // and rgba[13] to out[6] and out[7].
    for (size_t i = 0; i < pixels; ++i)
        for (size_t k = 0; k < c; ++k) out[i * c + k] = rgba[i * 4 + k];
}

void RenderTarget::ReadPixels(std::vector<uint8_t>& out) const {
    std::vector<float> values;
    ReadPixels(values);
    out.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        out[i] = static_cast<uint8_t>(std::lround(std::clamp(values[i], 0.0f, 1.0f) * 255.0f));
}

// Searches the pool in order and takes the first free match. A reused target keeps its old pixels
// and only its name changes, so that messages speak of the current user.
std::shared_ptr<RenderTarget> RenderTarget::GetTemporary(const RenderTargetDesc& desc) {
    for (PoolEntry& e : Pool())
        if (!e.inUse && e.target->_desc.SameStorage(desc)) {
            e.inUse = true;
            e.target->_desc.name = desc.name;
            return e.target;
        }
    Pool().push_back({std::make_shared<RenderTarget>(desc), true});
    return Pool().back().target;
}

// Finds the entry by pointer, not by description. The target stays in the pool for the next
// GetTemporary; null is ignored.
void RenderTarget::ReleaseTemporary(const std::shared_ptr<RenderTarget>& target) {
    if (!target) return;
    for (PoolEntry& e : Pool())
        if (e.target == target) {
            DD_CHECK(e.inUse, "a temporary render target was released twice");
            e.inUse = false;
            return;
        }
    DD_CHECK_FAILED("ReleaseTemporary takes targets that GetTemporary handed out");
}

// Only the pool's references go: a target someone still holds lives on until that holder lets go.
// After a call with all set, handing such a target to ReleaseTemporary fails its check.
void RenderTarget::ClearTemporaryPool(bool all) {
    auto& pool = Pool();
    pool.erase(
        std::remove_if(pool.begin(), pool.end(), [all](const PoolEntry& e) { return all || !e.inUse; }),
        pool.end());
}

int RenderTarget::TemporaryCount() {
    return static_cast<int>(Pool().size());
}

} // namespace engine
