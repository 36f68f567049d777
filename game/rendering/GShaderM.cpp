#include "game/rendering/GShaderM.h"

#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"

using namespace engine;

std::shared_ptr<Material> GShaderM::MakeMat(const std::string& shaderPath) {
    if (shaderPath.empty()) return nullptr;
    return MakeMat(Shader::Load(shaderPath));
}

std::shared_ptr<Material> GShaderM::MakeMat(const std::shared_ptr<Shader>& shader) {
    if (!shader || !shader->Ok()) return nullptr;
    return std::make_shared<Material>(shader);
}
