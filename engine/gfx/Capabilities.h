#pragma once
// What the current GL context can do for compute and read-back. Every query needs a current context; without
// one the version reads 0 and nothing is supported. The game picks its fallbacks from these answers.
// Layering: engine/gfx includes engine/core and engine/math; never game/.

namespace engine {

class Capabilities {
public:
    // major * 10 + minor of the current context (45 for GL 4.5, 31 for GLES 3.1); 0 without a context.
    static int GlVersion();
    static bool IsGles();
    // GL 4.3 or GLES 3.1 (or the compute and storage-buffer extensions), unless forced off.
    static bool SupportsComputeShaders();
    // Fences and buffer mapping (GL 3.2, GLES 3.0, or ARB_sync on GL 3.0 and later).
    static bool SupportsAsyncReadback();
    // Makes SupportsComputeShaders answer false, so that tests can run the fallbacks.
    static void ForceNoCompute(bool off);
    static bool ComputeForcedOff();
    // The GL renderer string ("llvmpipe (LLVM 15.0.7, 256 bits)"); empty without a context.
    static const char* Renderer();
    // A rasteriser on the CPU (Mesa's llvmpipe, softpipe or swrast): every vertex costs CPU time.
    static bool IsSoftwareRenderer();
};

} // namespace engine
