#pragma once
// Shader helpers for the game's materials: a material made from a shader file, or none when the file is
// missing or broken (callers then skip their drawing instead of failing).

#include <memory>
#include <string>

namespace engine {
class Material;
class Shader;
} // namespace engine

class GShaderM {
public:
    // A new material of the shader at path (under content/), or null when there is no usable shader.
    static std::shared_ptr<engine::Material> MakeMat(const std::string& shaderPath);
    static std::shared_ptr<engine::Material> MakeMat(const std::shared_ptr<engine::Shader>& shader);
};
