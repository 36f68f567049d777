#pragma once
// Small graphics helpers shared by the rendering code: what kind of device this is, keywords switched in
// pairs, render-target format checks, and materials made from shader files (none when the file is missing
// or broken: callers then skip their drawing instead of failing).
// Layering: game/rendering builds on the engine and game/core.

#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Material;
class Shader;
enum class RenderFormat;
} // namespace engine

class GShaderM {
public:
    // This engine draws through GL only.
    static bool isMetal() { return false; }
    // A GLES context older than 3.0 (no float targets, no FXAA). Tests can pretend to be one.
    static bool isGLES2();
    static void ForceGLES2(bool on) { s_forceGLES2 = on; }

    // Globally enables keyTrue and disables keyFalse when flag, the reverse otherwise. An empty name is
    // skipped.
    static void SetShaderKeyword(std::string_view keyFalse, std::string_view keyTrue, bool flag);
    static void SetMatKeyword(engine::Material& mat, std::string_view keyFalse, std::string_view keyTrue,
                              bool flag);
    static void SetMatKeyword(engine::Material& mat, std::string_view key, bool flag);

    // The device can draw into / blend on a render target of that format.
    static bool CanUse(engine::RenderFormat format);
    static bool CanUseBlend(engine::RenderFormat format);

    // A new material of the shader at path (under content/), or null when there is no usable shader.
    static std::shared_ptr<engine::Material> MakeMat(const std::string& shaderPath);
    static std::shared_ptr<engine::Material> MakeMat(const std::shared_ptr<engine::Shader>& shader);

private:
    static inline bool s_forceGLES2 = false;
};
