#pragma once
// Compute shaders: one content file (content/compute/*.compute) holds several named kernels, each compiled
// into its own GL program.
//
//   // kernel Reduce 8 8 1     (the numbers are the local size, used when the source declares none; else 1 1
//   1)
//   ...GLSL compute source...
//   // kernel Clear
//   ...
//   // common                 (text put before every kernel; so is any text above the first kernel line)
//   ...
//
// The loader writes the version line (GL 4.3 core, or GLES 3.1 with default precisions), the common text and
// the kernel's own text with #line directives, so that line numbers in the GL log are the file's, and then
// the local size if the source declares none. Storage blocks are bound by block name, samplers to texture
// units by uniform name. Values set by name reach every kernel that has a uniform of that name.
//
// A file that cannot be read or parsed, or a kernel that fails to compile, is reported with file, kernel and
// GL log (Error(), and stderr); dispatching a kernel that did not compile does nothing. Dispatch leaves its
// program current, its samplers bound on texture units 0.. and its buffers on their storage bindings; draws
// bind their own state. Layering: engine/gfx includes engine/core and engine/math; never game/.

#include <epoxy/gl.h>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ComputeBuffer;

class ComputeShader {
public:
    // The shader at path (under content/), shared by every caller of that path. Never null: when the file
    // cannot be read the shader has no kernels and Error() says why. Needs a current GL context.
    static std::shared_ptr<ComputeShader> Load(const std::string& path);
    // Builds a shader from file text, uncached; label names it in errors.
    static std::shared_ptr<ComputeShader> FromSource(std::string_view source, const std::string& label);
    // Forgets loaded shaders (before the GL context goes, or after files changed on disk).
    static void ClearCache();

    ~ComputeShader();
    ComputeShader(const ComputeShader&) = delete;
    ComputeShader& operator=(const ComputeShader&) = delete;

    const std::string& Label() const { return _label; }
    // Every load and compile error, one after the other; empty when all kernels compiled.
    const std::string& Error() const { return _error; }
    bool Ok() const { return _error.empty(); }

    int KernelCount() const;
    const std::string& KernelName(int kernel) const;
    // The kernel's index, or -1. Every method taking a kernel accepts -1 and then does nothing.
    int FindKernel(std::string_view name) const;
    // Compiled and linked on this context.
    bool IsSupported(int kernel) const;
    // The local size; never 0, so that dividing work by it is safe even for a kernel that failed.
    void GetKernelThreadGroupSizes(int kernel, unsigned& x, unsigned& y, unsigned& z) const;

    // Names the kernel does not use are ignored. The buffer or texture must outlive the dispatches using it.
    void SetBuffer(int kernel, std::string_view blockName, const ComputeBuffer& buffer);
    void SetTexture(int kernel, std::string_view samplerName, GLuint texture);
    void SetInt(std::string_view name, int value);
    void SetFloat(std::string_view name, float value);
    // Sets as many components as the uniform has (a vec2 takes x and y).
    void SetVector(std::string_view name, const glm::vec4& value);

    // Runs groups of the local size, then makes the writes visible to later kernels, GetData and read-backs.
    // False when nothing ran: the kernel failed, a group count is 0, or a block or sampler has nothing set.
    bool Dispatch(int kernel, int groupsX, int groupsY, int groupsZ);

private:
    struct Kernel;
    ComputeShader();
    void Build(std::string_view source);
    void Compile(Kernel& kernel, const std::string& source);
    void Introspect(Kernel& kernel);
    void AddError(const std::string& message, bool print = true);
    void ReportOnce(const Kernel& kernel, const std::string& message);
    void SetValue(std::string_view name, const glm::vec4& f, const glm::ivec4& i);
    const Kernel* At(int kernel) const;
    Kernel* At(int kernel);

    std::string _label;
    std::string _error;
    std::vector<Kernel> _kernels;
    std::vector<std::string> _reported; // run-time errors already printed, so a frame loop does not flood
};

} // namespace engine
