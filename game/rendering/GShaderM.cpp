/*
 * Answers questions about the device from the GL capabilities, switches shader keywords globally
 * or on one material, and builds materials, giving null in place of a material around an unusable
 * shader.
 */
#include "game/rendering/GShaderM.h"

#include "engine/gfx/Capabilities.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"

using namespace engine;

bool GShaderM::isGLES2() {
    // The > 0 test keeps a version of 0 from counting as old: on GLES, 20 gives true while 0 and
    // 30 give false.
    return s_forceGLES2 ||
           (Capabilities::IsGles() && Capabilities::GlVersion() > 0 && Capabilities::GlVersion() < 30);
}

void GShaderM::SetShaderKeyword(std::string_view keyFalse, std::string_view keyTrue, bool flag) {
    std::string_view on = flag ? keyTrue : keyFalse, off = flag ? keyFalse : keyTrue;
    // Disabling comes first, so a pair with the same name on both sides ends up enabled.
    if (!off.empty()) Shader::DisableKeyword(off);
    if (!on.empty()) Shader::EnableKeyword(on);
}

void GShaderM::SetMatKeyword(Material& mat, std::string_view keyFalse, std::string_view keyTrue, bool flag) {
    std::string_view on = flag ? keyTrue : keyFalse, off = flag ? keyFalse : keyTrue;
    if (!off.empty()) mat.DisableKeyword(off);
    if (!on.empty()) mat.EnableKeyword(on);
}

void GShaderM::SetMatKeyword(Material& mat, std::string_view key, bool flag) {
    if (flag)
        mat.EnableKeyword(key);
    else
        mat.DisableKeyword(key);
}

bool GShaderM::CanUse(RenderFormat format) {
    return Graphics::SupportsRenderFormat(format);
}

bool GShaderM::CanUseBlend(RenderFormat format) {
    return Graphics::SupportsBlending(format);
}

std::shared_ptr<Material> GShaderM::MakeMat(const std::string& shaderPath) {
    if (shaderPath.empty()) return nullptr;
    return MakeMat(Shader::Load(shaderPath));
}

std::shared_ptr<Material> GShaderM::MakeMat(const std::shared_ptr<Shader>& shader) {
    // The path overload ends here too, so a null shader and one that is not Ok are turned away in
    // one place.
    if (!shader || !shader->Ok()) return nullptr;
    return std::make_shared<Material>(shader);
}
