/*
 * Answers questions about the current GL context by probing the driver afresh on each call; the
 * one stored state is the switch that forces compute off. HasContext guards the other probes, so
 * without a context the version is 0 and the support queries answer false.
 */
#include "engine/gfx/Capabilities.h"

#include <epoxy/gl.h>
#include <string_view>

namespace engine {

namespace {
bool s_noCompute = false;

bool HasContext() {
    return glGetString(GL_VERSION) != nullptr;
}
} // namespace

int Capabilities::GlVersion() {
    return HasContext() ? epoxy_gl_version() : 0;
}

const char* Capabilities::Renderer() {
    if (!HasContext()) return "";
    const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return r ? r : "";
}

bool Capabilities::IsSoftwareRenderer() {
    std::string_view r = Renderer();
    return r.find("llvmpipe") != r.npos || r.find("softpipe") != r.npos || r.find("swrast") != r.npos;
}

bool Capabilities::IsGles() {
    return HasContext() && !epoxy_is_desktop_gl();
}

// The forced-off switch is tested first, so it wins over any context. Versions are major * 10 +
// minor: GLES 3.1 gives 31 and passes, GL 4.3 gives 43 and passes, and 42 passes only with all
// three extensions.
bool Capabilities::SupportsComputeShaders() {
    if (s_noCompute) return false;
    const int version = GlVersion();
    if (version == 0) return false;
    if (IsGles()) return version >= 31;
    if (version >= 43) return true;
    // glProgramUniform (4.1) and glMemoryBarrier (4.2) are needed beside the extensions.
    return version >= 42 && epoxy_has_gl_extension("GL_ARB_compute_shader") &&
           epoxy_has_gl_extension("GL_ARB_shader_storage_buffer_object") &&
           epoxy_has_gl_extension("GL_ARB_program_interface_query");
}

bool Capabilities::SupportsAsyncReadback() {
    const int version = GlVersion();
    if (version == 0) return false;
    if (IsGles()) return version >= 30;
    return version >= 32 || (version >= 30 && epoxy_has_gl_extension("GL_ARB_sync"));
}

void Capabilities::ForceNoCompute(bool off) {
    s_noCompute = off;
}

bool Capabilities::ComputeForcedOff() {
    return s_noCompute;
}

} // namespace engine
